#pragma once
// The loading picture stored in the program (generated at build time by
// render/tools/make_loading_image.cpp): 256 x 256 palette indices in row order, turned into
// tiles in place at start-up (tile_image). Once the 3D kit runs, the buffer is free for reuse.
#include "platform/os/OSTypes.h"

inline constexpr u32 LOADING_IMAGE_WIDTH = 256;
inline constexpr u32 LOADING_IMAGE_HEIGHT = 256;
inline constexpr u32 LOADING_IMAGE_SIZE = LOADING_IMAGE_WIDTH * LOADING_IMAGE_HEIGHT;
inline constexpr u32 LOADING_PALETTE_ENTRIES = 256;

extern u8 loading_image[LOADING_IMAGE_SIZE];
// Red in bits 0-4, green 5-9, blue 10-14; bit 15 is ignored.
extern u16 loading_palette[LOADING_PALETTE_ENTRIES];
