#include "render/anitexture.h"

qxlist ani_texture_control_list = nullptr;

void start_ani_texture_control() {
    ani_texture_control_list = nullptr;
    create_qxproc_generic_nostack(PID_ANIMATE_TEXTURES, PRIORITY_ANIMATE_TEXTURES,
                                  p_animate_textures, 0, nullptr);
}

void stop_ani_texture_control() {
    destroy_qxprocs_pid(PID_ANIMATE_TEXTURES);
}

f32 p_animate_textures() {
    return 1.0f;
}
