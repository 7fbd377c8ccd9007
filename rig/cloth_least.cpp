#include "rig/cloth_least.h"

void start_cloth_bones(qxobj*) {}
void obj_translate_cloth(qxobj*, const RwV3d*) {}
