#pragma once
// The display: the kit's start-up with the game's plug-ins, the per-screen tear-down, the frame
// render with its layers in a fixed order, the default render states and fog, the billboard
// matrix, the first-pass render, camera snapshots with the fade that dissolves one, and the
// development screenshots.
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"
#include "platform/os/OSTypes.h"

struct screen_obj;

// The frame size in pixels, set by the console set-up.
extern s32 screen_width;
extern s32 screen_height;
// The display handle handed to the kit (none on this machine).
extern void* game_hwnd;

// The one kit world of the current screen; 0 while there is none.
extern RpWorld* World;
// The rotation about the vertical axis that turns billboards toward the camera.
extern RwMatrix camera_facing_matrix_ay;

extern RwRGBA background_color;
extern RwRGBA load_meter_bgnd_color;
// Development switches, set from a debugger: write the next frame to the host as a TGA file;
// print the frame counter on screen.
extern s32 save_screen;
extern s32 show_ticks;
// Number of the next screenshot file (001.tga first); it keeps rising across screens.
extern s32 capture_num;

extern s32 fog_on;
extern s32 fog_type;
extern f32 fog_distance;
extern f32 fog_density;
extern f32 fog_color_real[4];
extern u32 fog_color;

// The screen snapshot and its fade.
struct fading_screen_state {
    RwTexture* snapshot;
    s32 taking; // 1 while the fade's snapshot is rendered: no 2D layers, no show
    f32 alpha;  // 255.0 down to 0
    screen_obj* screen_object;
};
extern fading_screen_state fading_screen;

// One step of the plug-in chain of the start-up, in attachment order. A test may replace an
// attach function to force a failure.
struct display_plugin {
    RwBool (*attach)();
    const char* message; // handed on when the attachment fails
};
inline constexpr s32 DISPLAY_PLUGIN_COUNT = 10;
extern display_plugin display_plugins[DISPLAY_PLUGIN_COUNT];

// Starts the kit and the game's plug-ins: 1, or 0 at the first step that fails.
s32 init_display();
void shut_down_renderware();
// Tears down the per-screen display state: the clean-up list, fonts, the camera, the shadow
// system, the snapshot, the world and its lights.
void display_shutdown();
// Draws one frame; the caller holds the render-pipe mutex.
void Render();
void turn_display_on();
void turn_display_off();
void wait_for_display_to_flush();
void set_background_color(u8 r, u8 g, u8 b, u8 a);
// 1 when the clump went into the world; 0 when either is 0 or the kit refused.
s32 add_clump_to_world(RpWorld* world, RpClump* clump);
// Takes the clump out of the world it is in.
void pull_clump_from_world(RpClump* clump);
// A callback of RpWorldForAllLights: the light leaves the world and is destroyed with its frame.
RpLight* destroy_light(RpLight* light, void* world);

void setup_default_render_state();
// The one route by which game code sets a kit render state; the kit's result.
s32 set_render_state(s32 state, u32 value);
void update_fog_render_states();
void turn_fog_on();
void turn_fog_off();

// Rebuilds camera_facing_matrix_ay from the camera object's heading.
void update_camera_facing_matrix();
// Bracket the frames in which every atomic is drawn, behind a covering fade box.
void start_first_pass_render();
void end_first_pass_render();

// The current scene rendered into a new texture of that size; 0 on failure.
RwTexture* CameraSnapShot(s32 width, s32 height);
// Replaces the fade's snapshot by a new 256 x 256 one and returns it.
RwTexture* TakeCameraSnapShot();
// Destroys the snapshot texture and the screen object that shows it.
void DeleteCameraSnapShot();
// Freezes the current picture and dissolves it over the next ticks.
void start_qxpfx_FadeSnapShot();
f32 p_qxpfx_fadingrun();
inline constexpr u32 PID_FADE_SNAPSHOT = 0x6006;
inline constexpr u32 OID_FADE_SNAPSHOT = 0x6004;

// Development aids.
void print_screen_to_tga();
void debug_print_tick_count(s32 x, s32 y);
