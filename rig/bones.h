#pragma once
// The bones table of a game object (only what the object's destruction needs so far).
#include "kernel/qx_struct.h"

struct qxobj;

struct qxbone {
    qxlist pfx_list; // effect records attached to the bone
};

// Destroys every bone's effect list and frees the table; the object's pointer and count stay.
void qxobj_destroy_bones(qxobj* obj);
