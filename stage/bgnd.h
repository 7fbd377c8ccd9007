#pragma once
// The loaded arena, as far as the screen change resets it.
#include "kernel/qx_struct.h"

struct qxobj;

inline constexpr s32 NO_BGND = 25;

// The loaded arena's id; NO_BGND when none.
extern s32 current_bgnd;
// The arena's portal lights.
extern qxitem portal_direct_light_obj_item;
extern qxitem portal_char_direct_light_obj_item;
extern void* portal_direct_light_ptr;
extern void* portal_char_direct_light_ptr;

// The arena's flags: 0x1 the fighters cast shadows, 0x8 the floor reflects.
extern u32 bgnd_flags;
// The arena's sky object (0: none), the far clip plane used while it is drawn, and the carrier of
// the one arena ambient light that lights the sky (0 in other arenas).
extern qxobj* bgnd_sky_obj;
extern f32 bgnd_sky_clip_distance;
extern qxobj* yrvanent_bgnd_amb_light;
