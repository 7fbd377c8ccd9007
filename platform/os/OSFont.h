#pragma once
// The console's ROM font: a Latin-1 ("ANSI") font of our own covering codes 32 to 255. The
// caller gives OSInitFont a buffer of OS_FONT_SIZE_ANSI bytes; the font (this header, then its
// texture sheets) is built there, and the glyph look-ups use the font initialised last.
// Positions and sizes are in pixels of the font's own size.
#include "platform/os/OSTypes.h"

inline constexpr u16 OS_FONT_ENCODE_ANSI = 0;
inline constexpr u16 OS_FONT_ENCODE_SJIS = 1;
// Bytes the caller provides for OSInitFont, by encoding.
inline constexpr u32 OS_FONT_SIZE_ANSI = 0x20120;
inline constexpr u32 OS_FONT_SIZE_SJIS = 0x120F00;

struct OSFontHeader {
    u16 encode;
    u16 first_char, last_char, invalid_char;
    u16 ascent, descent, leading;
    u16 cell_width, cell_height;
    u16 sheet_format;               // GX texel format of the sheets
    u16 sheet_columns, sheet_rows;  // cells across and down a sheet
    u16 sheet_width, sheet_height;  // texels
    u16 sheet_count;
    u32 sheet_size;                 // bytes of one sheet
    u32 sheet_offset;               // the first sheet, from the header's start; 32-byte aligned
    u8 width[256];                  // advance of each code
};

// The encoding of the console's font (ANSI here).
u16 OSGetFontEncode();
// Builds the font into font_data (OS_FONT_SIZE_ANSI bytes). FALSE without a buffer.
BOOL OSInitFont(OSFontHeader* font_data);
// The first character of text: its sheet, the top-left texel (s, t) of its cell and its
// advance. Codes without a glyph give the invalid character; control codes a blank of width 0.
// Returns the text after the character.
const char* OSGetFontTexture(const char* text, void** image, s32* s, s32* t, s32* width);
const char* OSGetFontWidth(const char* text, s32* width);
