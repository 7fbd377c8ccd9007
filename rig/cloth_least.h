#pragma once
// The cloth array of an object before the cloth engine exists, plainly minimal.
struct qxobj;

// Gives the object's cloth bones their cloth records; none are made yet.
void start_cloth_bones(qxobj* obj);
