#include "stage/cam_least.h"

#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwFrame.h"
#include "render/display.h"
#include "stage/cam.h"

qxproc* camera_proc = nullptr;
u32 force_midpoint_calculation_update = 0;
u32 intro_finished = 0;

namespace {

// Looking along +z at the fight line from 4.6 units off, a little above head height.
void hold_fight_view() {
    if (!Camera) return;
    RwFrame* f = RwCameraGetFrame(Camera);
    RwMatrix* m = RwFrameGetMatrix(f);
    m->right = {-1.0f, 0.0f, 0.0f};
    m->up = {0.0f, 0.9950f, 0.0998f};
    m->at = {0.0f, -0.0998f, 0.9950f};
    m->pos = {0.0f, 1.75f, -4.6f};
    RwFrameUpdateObjects(f);
}

} // namespace

s32 init_camera() {
    if (Camera) return 0;
    Camera = CameraCreate(screen_width, screen_height, 1);
    if (!Camera) return 0;
    RwCameraSetNearClipPlane(Camera, 0.25f);
    RwCameraSetFarClipPlane(Camera, 125.0f);
    if (World) RpWorldAddCamera(World, Camera);
    hold_fight_view();
    camera_proc = create_qxproc_generic_bigstack(PID_CAMERA, PRIORITY_CAMERA, p_camera_proc,
                                                 sizeof(qxpdata_generic), nullptr);
    return 1;
}

void turn_camera_on() {
    if (!Camera) return;
    if (World && !RwCameraGetWorld(Camera)) RpWorldAddCamera(World, Camera);
    turn_display_on();
}

f32 p_camera_proc() {
    force_midpoint_calculation_update = 0;
    hold_fight_view();
    return 1.0f;
}

f32 p_intro_camera() {
    intro_finished = 1;
    for (;;) qxproc_sleep(60.0f);
}

f32 p_attract_camera() {
    return p_camera_proc();
}

void skip_camera_intro() {
    intro_finished = 1;
}

u32 intro_done() {
    return intro_finished;
}

void reset_camera_paths() {}

u32 end_round_camera_done() {
    return 1;
}
