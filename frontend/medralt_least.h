#pragma once
// The content gallery until it is built: plain screens naming themselves (the gallery the
// profile gate leads to, and its pages).
#include "platform/os/OSTypes.h"

f32 p_gallery_character_items();
f32 p_gallery_endings_items();
f32 p_gallery_background_items();
f32 p_gallery_development_items();
f32 p_gallery_extra_items();
f32 p_medralt_gallery();
