#pragma once
// The pictures of the profile screens: the name-entry section's entries (section 0x178, held in
// slot 17 and found through any slot), placed over what is already on the screen.
#include "frontend/text.h"
#include "render/image.h"

#include "platform/os/OSTypes.h"

inline constexpr s32 PNE_ANY_SLOT = 18;
inline constexpr s32 PNE_SCREEN_WIDTH = 640;

constexpr u32 ne_art(u32 entry) {
    return 0x01780000u | entry;
}

inline const char* general_text(s32 n) {
    return wox_find_text(n, 1);
}

// The entry's picture at (x, y) in front of the screen; 0 when the section lacks it.
inline screen_obj* ne_picture(u32 oid, u32 entry, s32 x, s32 y) {
    screen_obj* obj = load_2d_pfxobj_xy(PNE_ANY_SLOT, oid, ne_art(entry), 0, x, y);
    if (obj) screen_obj_to_front(obj);
    return obj;
}

// The same, right-aligned `margin` pixels from the right edge of the screen.
inline screen_obj* ne_picture_right(u32 oid, u32 entry, s32 margin, s32 y) {
    screen_obj* obj = ne_picture(oid, entry, 0, y);
    if (obj && obj->raster) obj->x = PNE_SCREEN_WIDTH - margin - obj->raster->width;
    return obj;
}

// A full-screen background of two halves (512 and 128 pixels wide) at height y.
inline void ne_halves(u32 oid, u32 left, u32 right, s32 y) {
    ne_picture(oid, left, 0, y);
    ne_picture(oid, right, 512, y);
}
