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


qxproc* start_bone_hierarchy_proc() {
    bone_hierarchy_qxobj_list = nullptr;
    return create_qxproc_generic_nostack(PID_BONE_HIERARCHY, PRIORITY_BONE_HIERARCHY,
                                         p_bone_hierarchy, 0, nullptr);
}

f32 p_bone_hierarchy() {
    return 1.0f;
}
