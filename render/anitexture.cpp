/*
 * Keeps the shared list of flipbook controls and the process that updates each of them once per
 * tick.
 */
#include "render/anitexture.h"

#include "render/ani_texture.h"

qxlist ani_texture_control_list = nullptr;

namespace {
s32 update_control(qxhdr* control, u32) {
    update_atc_block(reinterpret_cast<ani_texture_control*>(control));
    return 1;
}
} // namespace

void start_ani_texture_control() {
    ani_texture_control_list = nullptr;
    create_qxproc_generic_nostack(PID_ANIMATE_TEXTURES, PRIORITY_ANIMATE_TEXTURES,
                                  p_animate_textures, 0, nullptr);
}

void stop_ani_texture_control() {
    // Destroying the controls leaves the list head dangling, hence the reset after it.
    destroy_qxptrs(ani_texture_control_list);
    ani_texture_control_list = nullptr;
    destroy_qxprocs_pid(PID_ANIMATE_TEXTURES);
}

f32 p_animate_textures() {
    apply_to_qxlist(update_control, &ani_texture_control_list);
    // Asks to be run again one tick later.
    return 1.0f;
}
