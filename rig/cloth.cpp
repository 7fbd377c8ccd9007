#include "rig/cloth.h"

#include "rig/weapon.h"

qxlist cloth_qxobj_list = nullptr;

qxproc* start_cloth_proc() {
    cloth_qxobj_list = nullptr;
    const u8 flags = 0;
    qxproc* p = get_qxproc_nostack(&flags);
    return p ? create_qxproc(PRIORITY_CLOTH, p, PID_CLOTH, p_cloth, nullptr) : nullptr;
}

f32 p_cloth() {
    update_weapon_trails();
    return 1.0f;
}
