// An empty folder library still needs one object.
