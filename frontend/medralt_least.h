#pragma once
// The content gallery's pages until the gallery is built: plain screens naming themselves.
#include "platform/os/OSTypes.h"

f32 p_gallery_character_items();
f32 p_gallery_endings_items();
f32 p_gallery_background_items();
f32 p_gallery_development_items();
f32 p_gallery_extra_items();
