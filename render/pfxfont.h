#pragma once
// Bitmap font metrics and the measuring of texts in them.
#include "platform/os/OSTypes.h"

struct pfxfont_glyph {
    u8 row;
    u8 width; // also the advance; 0: the font has no such glyph
    u16 x;
};

// One record per character code 32..255.
inline constexpr s32 PFXFONT_GLYPHS = 224;

struct pfxfont_metrics {
    f32 average_advance;
    u32 line_height;
    pfxfont_glyph glyphs[PFXFONT_GLYPHS];
};

// The width of the widest line (lines end at code 10); 0 for a null text or null metrics.
s32 pfxfont_get_width(const pfxfont_metrics* metrics, const char* text);
// h + n * (h + 1) with n line breaks; 0 for null metrics or a null or empty text.
s32 pfxfont_get_height(const pfxfont_metrics* metrics, const char* text);
void pfxfont_init_metrics(pfxfont_metrics* metrics);
