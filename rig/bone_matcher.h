#pragma once
// A bone matcher's record, as far as animation channels set it; the matcher process that makes
// bone B follow bone A is not built yet.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwMatrix.h"

inline constexpr u8 BONE_MATCHER_HOLD = 0x80; // the matcher does nothing

struct bone_matcher {
    qxhdr header;
    u8 flags;
    u8 flags2;
    u32 bone_a;
    RwV3d offset_a; // in bone A's frame
    u32 bone_b;
    RwV3d offset_b; // in bone B's frame
};
