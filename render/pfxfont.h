#pragma once
// Bitmap fonts and strings: the metrics of a font (each character's place and width in its
// texture), the measuring of texts, and a string built once into a display list of glyph quads
// that is replayed every frame.
#include "platform/kit3d/RwTexture.h"
#include "platform/os/OSTypes.h"

struct pfxfont_glyph {
    u8 row;
    u8 width; // also the advance; 0: the font has no such glyph
    u16 x;    // of the glyph's left edge in the texture
};

// One record per character code 32..255.
inline constexpr s32 PFXFONT_GLYPHS = 224;

struct pfxfont_metrics {
    f32 average_advance; // of the glyphs with a nonzero width
    u32 line_height;     // h, the glyph cell's height
    pfxfont_glyph glyphs[PFXFONT_GLYPHS];
};

struct pfxfont_record {
    RwTexture* texture; // 0 until loaded
    u32 texture_art_id; // the art the texture was taken from
    pfxfont_metrics metrics;
    u32 gap_rows; // nonzero: one texel row between the glyph rows
};

inline constexpr u32 PFXFONT_TEXT_MAX = 64;

struct pfxfont_string {
    u32 count;
    u32 length; // 0: nothing to draw
    u32 block_size;
    void* block;
    void* allocation; // what the free hook gets
    RwTexture* texture;
    u8 colour[4];       // r, g, b, a
    void* display_list; // 32-byte aligned, inside the block
    u32 display_list_size;
    char text[PFXFONT_TEXT_MAX]; // the start of the text, kept to read back what is shown
};

using pfxfont_alloc_hook = void* (*)(u32 size);
using pfxfont_free_hook = void (*)(void* block);

void pfxfont_system_init(pfxfont_alloc_hook alloc, pfxfont_free_hook release);
void pfxfont_system_shutdown();

void pfxfont_string_init(pfxfont_string* string);
// Frees what the string held, then builds the text's glyph quads in the font; white opaque.
void pfxfont_string_set(pfxfont_string* string, const pfxfont_record* font, const char* text);
void pfxfont_string_cleanup(pfxfont_string* string);

// The width of the widest line (lines end at code 10); 0 for a null text or null metrics.
s32 pfxfont_get_width(const pfxfont_metrics* metrics, const char* text);
// h + n * (h + 1) with n line breaks; 0 for null metrics or a null or empty text.
s32 pfxfont_get_height(const pfxfont_metrics* metrics, const char* text);
void pfxfont_init_metrics(pfxfont_metrics* metrics);

// The states of text drawing around pfxfont_string_render (which needs both).
void pfxfont_begin_render();
void pfxfont_end_render();
// Draws the string with the bottom-left of its last line at (x, y), screen pixels y up.
void pfxfont_string_render(pfxfont_string* string, f32 x, f32 y);
// The same, for callers that set the states themselves.
void pfxfont_string_render_raw(pfxfont_string* string, f32 x, f32 y);
