#pragma once
// The display's frame size, the game's world, render states and the camera-facing matrix (the
// least the kernel needs until the display is built).
#include "platform/kit3d/RpClump.h"
#include "platform/os/OSTypes.h"

// The frame size in pixels, set by the console set-up.
extern s32 screen_width;
extern s32 screen_height;

// The one kit world of the current screen; 0 while there is none.
extern RpWorld* World;
// The rotation about the vertical axis that turns billboards toward the camera.
extern RwMatrix camera_facing_matrix_ay;

// The one route by which game code sets a kit render state; the kit's result.
s32 set_render_state(s32 state, u32 value);
// Rebuilds camera_facing_matrix_ay from the camera object's heading.
void update_camera_facing_matrix();
// Takes the clump out of the world it is in.
void pull_clump_from_world(RpClump* clump);
