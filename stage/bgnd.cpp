#include "stage/bgnd.h"

s32 current_bgnd = NO_BGND;
qxitem portal_direct_light_obj_item = {};
qxitem portal_char_direct_light_obj_item = {};
void* portal_direct_light_ptr = nullptr;
void* portal_char_direct_light_ptr = nullptr;
u32 bgnd_flags = 0;
qxobj* bgnd_sky_obj = nullptr;
f32 bgnd_sky_clip_distance = 0.0f;
qxobj* yrvanent_bgnd_amb_light = nullptr;
