#include "render/pfxfont.h"

s32 pfxfont_get_width(const pfxfont_metrics* metrics, const char* text) {
    if (!metrics || !text) return 0;
    s32 widest = 0, line = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == 10) {
            line = 0;
        } else if (*c >= 32) {
            line += metrics->glyphs[*c - 32].width;
        }
        if (line > widest) widest = line;
    }
    return widest;
}

s32 pfxfont_get_height(const pfxfont_metrics* metrics, const char* text) {
    if (!metrics || !text || !*text) return 0;
    s32 breaks = 0;
    for (const char* c = text; *c; ++c)
        if (*c == 10) ++breaks;
    const s32 h = s32(metrics->line_height);
    return h + breaks * (h + 1);
}

void pfxfont_init_metrics(pfxfont_metrics* metrics) {
    u32 sum = 0, count = 0;
    for (const pfxfont_glyph& g : metrics->glyphs) {
        if (g.width) {
            sum += g.width;
            ++count;
        }
    }
    metrics->average_advance = count ? f32(sum) / f32(count) : 0.0f;
}
