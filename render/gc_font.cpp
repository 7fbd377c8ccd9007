/*
 * Turns text into textured glyph quads and sends them straight to the graphics processor or
 * records them in a display list for replay. Both ways run through render_string, which lays the
 * quads out around (0, 0) and leaves placing them to the position matrix. Replay belongs between
 * nativefont_begin_render, which sets vertex format, channel, stage and 2D projection, and
 * nativefont_end_render, which restores the projection.
 */
#include "render/gc_font.h"

#include "pfx/texture_anim.h"
#include "platform/gx/GX.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/os/OSCache.h"
#include "render/gc_state.h"

#include <cstdint>
#include <cstring>

namespace {

// Half pixels: the pixel doubled plus one, saturated.
s16 half_pixel(s32 p) {
    // The format has one fraction bit, so 2p + 1 means p + 0.5: pixel 10 is sent as 21, or 10.5.
    const s32 v = 2 * p + 1;
    return s16(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Position in half pixels, f32 texture coordinates, both direct.
void glyph_vertex_format() {
    GXClearVtxDesc();
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 1);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
}

} // namespace

void nativefont_begin_render() {
    glyph_vertex_format();
    // Must come before the channel 0 set-up below, which replaces its vertex-colour source; glyph
    // vertices carry no colour.
    disable_vertex_lights();
    // The string's colour is the material colour of channel 0.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumChans(1);
    apply_single_texture();
    save_projection_matrix();
    set_2d_projection();
}

void nativefont_end_render() {
    restore_projection_matrix();
}

void nativefont_string_render(pfxfont_string* string, s32 x, s32 y) {
    const u8* c = string->colour;
    GXSetChanMatColor(GX_COLOR0A0, GXColor{c[0], c[1], c[2], c[3]});
    set_2d_position(x, 480 - y);
    pfxaux_upload_texture(string->texture);
    if (string->display_list && string->display_list_size)
        GXCallDisplayList(string->display_list, string->display_list_size);
}

void render_string(const pfxfont_record* font, const char* text) {
    if (!font || !text || !font->texture || !font->texture->raster) return;
    const RwRaster* r = font->texture->raster;
    const f32 W = f32(r->width), H = f32(r->height);
    const s32 h = s32(font->metrics.line_height);
    s32 breaks = 0;
    for (const char* p = text; *p; ++p)
        if (*p == 10) ++breaks;
    // Starts high enough for the last line to end at 0. With h = 16 and one break, the lines span
    // -33 to -17 and -16 to 0.
    s32 line = -breaks * (h + 1), pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == 10) {
            pen = 0;
            line += h + 1;
            continue;
        }
        if (*p < 32) continue;
        const pfxfont_glyph& g = font->metrics.glyphs[*p - 32];
        if (!g.width) continue;
        const f32 s0 = (f32(g.x) + 0.5f) / W, s1 = s0 + f32(g.width) / W;
        // With gap rows, one spare texel row precedes each glyph row: for h = 16, row 2 starts at
        // 2 * 16 + 3 = 35.
        const s32 cell = s32(g.row) * h + (font->gap_rows ? s32(g.row) + 1 : 0);
        const f32 t0 = (f32(cell) + 0.5f) / H, t1 = t0 + f32(h - 1) / H;
        const s32 right = pen + g.width;
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition2s16(half_pixel(pen), half_pixel(line - h));
        GXTexCoord2f32(s0, t0);
        GXPosition2s16(half_pixel(pen), half_pixel(line));
        GXTexCoord2f32(s0, t1);
        GXPosition2s16(half_pixel(right), half_pixel(line));
        GXTexCoord2f32(s1, t1);
        GXPosition2s16(half_pixel(right), half_pixel(line - h));
        GXTexCoord2f32(s1, t0);
        GXEnd();
        pen = right;
    }
}

void nativefont_render_string_direct(const pfxfont_record* font, const char* text) {
    render_string(font, text);
}

u32 nativefont_estimate_geometry_size(const char* text) {
    return 64u * u32(text ? std::strlen(text) : 0) + 131u;
}

u32 nativefont_instance_geometry(pfxfont_string* string, const pfxfont_record* font,
                                 const char* text) {
    const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(string->block);
    u8* list = reinterpret_cast<u8*>((block + 32) & ~std::uintptr_t(31));
    // The list starts 1 to 32 bytes into the block, and this capacity is at most block_size - 33,
    // so it stays inside. One character reserves 195 bytes and gets 160. A block_size below 65
    // would wrap around.
    const u32 capacity = ((string->block_size - 65) & ~31u) + 32;
    string->display_list = list;
    DCInvalidateRange(list, capacity);
    // The list is checked against the vertex format it is recorded in.
    glyph_vertex_format();
    GXBeginDisplayList(list, capacity);
    render_string(font, text);
    string->display_list_size = GXEndDisplayList();
    DCFlushRange(list, capacity);
    return string->display_list_size;
}

void nativefont_string_cleanup() {}

s32 nativefont_system_init() {
    return 1;
}
