#pragma once
// The graphics-processor side of the text layer: the vertex format and stages of glyph quads,
// building a string's display list and replaying it.
#include "render/pfxfont.h"

void nativefont_begin_render();
void nativefont_end_render();
// Replays the string's display list at (x, 480 - y) in the 2D projection, in its colour.
void nativefont_string_render(pfxfont_string* string, s32 x, s32 y);
// Sends the text's glyph quads straight to the graphics processor; the caller sets position,
// states and texture.
void nativefont_render_string_direct(const pfxfont_record* font, const char* text);
// The glyph quads of the text, relative to the position matrix (see render_string).
void render_string(const pfxfont_record* font, const char* text);
// Bytes to reserve for the text's display list.
u32 nativefont_estimate_geometry_size(const char* text);
// Records the string's display list into its block; 0 when it could not be built.
u32 nativefont_instance_geometry(pfxfont_string* string, const pfxfont_record* font,
                                 const char* text);
void nativefont_string_cleanup();
s32 nativefont_system_init();
