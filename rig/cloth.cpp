#include "rig/cloth.h"

qxlist cloth_qxobj_list = nullptr;

qxproc* start_cloth_proc() {
    cloth_qxobj_list = nullptr;
    const u8 flags = 0;
    qxproc* p = get_qxproc_nostack(&flags);
    return p ? create_qxproc(PRIORITY_CLOTH, p, PID_CLOTH, p_cloth, nullptr) : nullptr;
}

f32 p_cloth() {
    return 1.0f;
}
