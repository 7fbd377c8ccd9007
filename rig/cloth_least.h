#pragma once
// The cloth of a new fighter before cloth bones exist: plainly minimal, no object has cloth.
#include "platform/kit3d/RwMatrix.h"

struct qxobj;

void start_cloth_bones(qxobj* obj);
void obj_translate_cloth(qxobj* obj, const RwV3d* displacement);
