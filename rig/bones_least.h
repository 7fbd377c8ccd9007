#pragma once
// The capture of an object's pose, as far as the bones table is built so far (it holds no
// rotations yet, so there is nothing to capture).
struct qxobj;

void store_computed_bones(qxobj* obj);
