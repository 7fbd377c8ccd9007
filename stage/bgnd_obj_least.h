#pragma once
// The arena's model object, until the arena loader sets it (0: no arena model).
struct qxobj;
extern qxobj* bgnd_obj;
