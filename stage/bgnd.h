#pragma once
// The loaded arena, as far as the screen change resets it.
#include "kernel/qx_struct.h"

inline constexpr s32 NO_BGND = 25;

// The loaded arena's id; NO_BGND when none.
extern s32 current_bgnd;
// The arena's portal lights.
extern qxitem portal_direct_light_obj_item;
extern qxitem portal_char_direct_light_obj_item;
extern void* portal_direct_light_ptr;
extern void* portal_char_direct_light_ptr;
