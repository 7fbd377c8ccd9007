#pragma once
// The display: the kit's start-up with the game's plug-ins, the per-screen tear-down, the frame
// render, the default render states and fog.
//
// The frame render is the least so far: it clears the camera to the background colour and shows
// the frame, with the kit's buffered debug texts drawn on it; nothing of the scene is drawn yet.
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwRenderState.h"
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
// 1 when the clump went into the world; 0 when either is 0 or the kit refused.
s32 add_clump_to_world(RpWorld* world, RpClump* clump);
// Takes the clump out of the world it is in.
void pull_clump_from_world(RpClump* clump);

extern RwRGBA background_color;
extern RwRGBA load_meter_bgnd_color;

extern s32 fog_on;
extern s32 fog_type;
extern f32 fog_distance;
extern f32 fog_density;
extern f32 fog_color_real[4];
extern u32 fog_color;

// Starts the kit and the game's plug-ins: 1, or 0 at the first step that fails.
s32 init_display();
void shut_down_renderware();
// Tears down the per-screen display state: the clean-up list, the camera, the world and its
// lights.
void display_shutdown();
void Render();
void turn_display_on();
void turn_display_off();
void wait_for_display_to_flush();
void set_background_color(u8 r, u8 g, u8 b, u8 a);
void setup_default_render_state();
void update_fog_render_states();
void turn_fog_on();
void turn_fog_off();
