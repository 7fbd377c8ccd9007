#include "rig/bones.h"

qxlist bone_hierarchy_qxobj_list = nullptr;

qxproc* start_bone_hierarchy_proc() {
    bone_hierarchy_qxobj_list = nullptr;
    return create_qxproc_generic_nostack(PID_BONE_HIERARCHY, PRIORITY_BONE_HIERARCHY,
                                         p_bone_hierarchy, 0, nullptr);
}

f32 p_bone_hierarchy() {
    return 1.0f;
}
