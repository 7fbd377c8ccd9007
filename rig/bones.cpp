#include "rig/bones.h"

#include "kernel/qx_obj.h"

void qxobj_destroy_bones(qxobj* obj) {
    if (!obj->bones) return;
    for (s32 i = 0; i < obj->num_bones; ++i) {
        destroy_qxptrs(obj->bones[i].pfx_list);
        obj->bones[i].pfx_list = nullptr;
    }
    free_mem(obj->bones);
}
