#pragma once
// Records of the graphics processor's library. Their fields are this layer's own; callers treat
// texture, lookup-table and light objects as opaque and fill them through the GXInit* calls.
#include "platform/gx/GXEnum.h"

struct GXColor {
    u8 r, g, b, a;
};

struct GXColorS10 {
    s16 r, g, b, a;
};

struct GXTexObj {
    const void* image;
    u16 width, height; // nominal size, as given
    u8 format;         // GXTexFmt or GXCITexFmt
    u8 wrap_s, wrap_t;
    u8 mipmap;
    u8 min_filter, mag_filter;
    u8 edge_lod, bias_clamp, max_aniso;
    u8 is_ci;
    u32 tlut; // GXTlut name for colour-index formats
    f32 min_lod, max_lod, lod_bias;
    void* user_data;
};

struct GXTlutObj {
    const void* table;
    u8 format; // GXTlutFmt
    u16 entries;
};

struct GXLightObj {
    f32 color[4]; // 0..1
    f32 pos[3];
    f32 dir[3];
    f32 a[3]; // angle attenuation
    f32 k[3]; // distance attenuation
};

struct GXFifoObj {
    void* base;
    u32 size;
};

// A video mode: frame-buffer sizes and the video timing the VI layer programs.
struct GXRenderModeObj {
    u32 viTVmode;
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u32 xFBmode; // 0 single field, 1 double field
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};
