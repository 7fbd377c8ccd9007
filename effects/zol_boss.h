#pragma once
// The boss's effects: the eye glow and the floor cracks he keeps all fight (started by the
// fighter's start process), the breath he draws in, and effect ids 22 (ground-pound dust,
// debris and a new crack), 25 (his victim's throw bleed) and 28 (ball smoke).
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 UZGRATH_EYE_GLOW_ID = 0xA028;
inline constexpr u32 UZGRATH_BREATH_ID = 0xA031;
inline constexpr u32 UZGRATH_CRACK_ID = 0xA032;
inline constexpr u32 UZGRATH_THROW_BLEED_ID = 0xA033;
inline constexpr u32 UZGRATH_SMOKE_ID = 0xA036; // the ground-pound dust and the ball smoke
inline constexpr u32 UZGRATH_DEBRIS_ID = 0xA037;
inline constexpr s32 UZGRATH_MAX_CRACKS = 5;

// The eye glow's fade to black: the next glow's channels are 255 - this (0 when negative); it
// rises by one a glow while the fade runs and is 1 again once the colour time is out.
extern s32 uzgrath_eye_step;

// On the active fighter (the boss).
void start_uzgrath_eye_glow();
void start_uzgrath_ground_pound_crack();
void start_uzgrath_breath();
// The running glow takes the colour for ticks (fade non-zero: it fades to black instead, one
// step a glow); nothing without a running glow.
void change_uzgrath_eye_color(RwRGBA colour, s32 fade, f32 ticks);

// Effect ids 22, 25 and 28, in the active fighter's context.
void start_uzgrath_ground_pound();
void start_uzgrath_throw_bleed();
void start_uzgrath_ball_smoke();

f32 pfx_uzgrath_eye_glow();
f32 pfx_uzgrath_ground_pound_crack();
f32 pfx_uzgrath_breath();
f32 pfx_uzgrath_ball_smoke();
f32 pfx_uzgrath_throw_bleed();
f32 pfx_uzgrath_ground_pound_smoke();
f32 pfx_uzgrath_ground_pound_debris();
