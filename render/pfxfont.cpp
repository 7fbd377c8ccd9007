/*
 * Measures text in a bitmap font and keeps a string together with a block of memory for its
 * prebuilt glyph quads. The block comes from the hooks given to pfxfont_system_init, so that call
 * has to come before the first pfxfont_string_set. A string goes through init, set, render and
 * cleanup; layout and drawing are handed to the nativefont functions. The begin and end calls
 * bracket the drawing and share the saved cull mode.
 */
#include "render/pfxfont.h"

#include "pfx/texture_anim.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/gc_font.h"

#include <cstdint>
#include <cstring>

namespace {

pfxfont_alloc_hook g_alloc = nullptr;
pfxfont_free_hook g_free = nullptr;
u32 g_saved_cull = rwCULLMODECULLBACK;

// Render state values travel as void*; going through uintptr_t widens the 32-bit value cleanly
// where pointers are larger.
void* as_value(u32 v) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v));
}

} // namespace

void pfxfont_system_init(pfxfont_alloc_hook alloc, pfxfont_free_hook release) {
    g_alloc = alloc;
    g_free = release;
}

void pfxfont_system_shutdown() {
    g_alloc = nullptr;
    g_free = nullptr;
}

void pfxfont_string_init(pfxfont_string* string) {
    std::memset(string, 0, sizeof(*string));
}

void pfxfont_string_cleanup(pfxfont_string* string) {
    // A zeroed string has no allocation, so cleanup does nothing then and may be repeated. It
    // needs pfxfont_string_init first: a garbage pointer would go to the free hook.
    if (!string->allocation) return;
    if (g_free) g_free(string->allocation);
    string->block_size = 0;
    string->block = nullptr;
    string->allocation = nullptr;
    string->display_list = nullptr;
    string->display_list_size = 0;
}

void pfxfont_string_set(pfxfont_string* string, const pfxfont_record* font, const char* text) {
    pfxfont_string_cleanup(string);
    const u32 n = u32(text ? std::strlen(text) : 0);
    // At most 63 characters and the terminator fit. For a text of 100, kept is 63 while count and
    // length still become 100, as the geometry call gets the whole text.
    const u32 kept = n < PFXFONT_TEXT_MAX ? n : PFXFONT_TEXT_MAX - 1;
    if (kept) std::memcpy(string->text, text, kept);
    string->text[kept] = 0;
    string->colour[0] = string->colour[1] = string->colour[2] = string->colour[3] = 255;
    const u32 size = nativefont_estimate_geometry_size(text);
    void* block = g_alloc ? g_alloc(size) : nullptr;
    if (!block) {
        pfx_halt("String memory allocation failed");
        // Zero length makes the render calls skip the string.
        string->count = string->length = 0;
        string->texture = font ? font->texture : nullptr;
        return;
    }
    string->allocation = string->block = block;
    string->block_size = size;
    string->count = string->length = n;
    string->texture = font ? font->texture : nullptr;
    // A font without its texture is never drawn: there is nothing to place the glyphs by.
    if (n && string->texture && !nativefont_instance_geometry(string, font, text)) {
        pfx_halt("Could not create display list");
        string->display_list_size = 0;
    }
}

s32 pfxfont_get_width(const pfxfont_metrics* metrics, const char* text) {
    if (!metrics || !text) return 0;
    s32 widest = 0, line = 0;
    // Unsigned characters keep codes 128 to 255 positive: 255 reads glyph 223, the last one.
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
    // With a line height of 16, two breaks give 16 + 2 * 17 = 50; a trailing break counts too.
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

void pfxfont_begin_render() {
    nativefont_begin_render();
    // Only the cull mode is remembered; pfxfont_end_render switches depth write and test on
    // whatever they were before.
    RwRenderStateGet(rwRENDERSTATECULLMODE, &g_saved_cull);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, as_value(0));
    RwRenderStateSet(rwRENDERSTATECULLMODE, as_value(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(1));
}

void pfxfont_end_render() {
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(1));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, as_value(1));
    RwRenderStateSet(rwRENDERSTATECULLMODE, as_value(g_saved_cull));
    nativefont_end_render();
}

void pfxfont_string_render(pfxfont_string* string, f32 x, f32 y) {
    if (string->length) nativefont_string_render(string, s32(x), s32(y));
}

void pfxfont_string_render_raw(pfxfont_string* string, f32 x, f32 y) {
    if (string->length) nativefont_string_render(string, s32(x), s32(y));
}
