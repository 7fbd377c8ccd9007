/*
 * Builds the font in the caller's buffer and answers glyph look-ups from it. OSInitFont fills the
 * header, has the sheets drawn behind it and then publishes the buffer through g_font, which both
 * look-ups read. Before that they report a zero width and a null image, yet still advance through
 * the text.
 */
#include "platform/os/OSFont.h"

#include "platform/os/RomFont.h"

#include <cstring>

namespace {

namespace rf = os::romfont;

// Rounds the header size up to a multiple of 32: 296 bytes become 320.
constexpr u32 kSheetOffset = (sizeof(OSFontHeader) + 31) & ~31u;
constexpr u16 kFormatI4 = 0; // GX_TF_I4
static_assert(kSheetOffset + rf::kSheetCount * rf::kSheetSize <= OS_FONT_SIZE_ANSI);

const OSFontHeader* g_font = nullptr;

// The cell shown for a code: control codes show the blank, codes without a glyph the box.
u32 cell_code(u32 code) {
    if (code < rf::kFirstChar) return ' ';
    if (code >= rf::kInvalidChar && code < 0xA0) return rf::kInvalidChar;
    return code;
}

} // namespace

u16 OSGetFontEncode() { return OS_FONT_ENCODE_ANSI; }

BOOL OSInitFont(OSFontHeader* font) {
    if (!font) return FALSE;
    std::memset(font, 0, sizeof *font);
    font->encode = OS_FONT_ENCODE_ANSI;
    font->first_char = rf::kFirstChar;
    font->last_char = rf::kLastChar;
    font->invalid_char = rf::kInvalidChar;
    font->ascent = rf::kAscent;
    font->descent = rf::kDescent;
    font->leading = rf::kLeading;
    font->cell_width = rf::kCellWidth;
    font->cell_height = rf::kCellHeight;
    font->sheet_format = kFormatI4;
    font->sheet_columns = rf::kSheetColumns;
    font->sheet_rows = rf::kSheetRows;
    font->sheet_width = rf::kSheetWidth;
    font->sheet_height = rf::kSheetHeight;
    font->sheet_count = rf::kSheetCount;
    font->sheet_size = rf::kSheetSize;
    font->sheet_offset = kSheetOffset;
    // Widths are indexed by the raw code from 0, so reading one needs no cell mapping.
    for (u32 c = 0; c < 256; ++c) font->width[c] = u8(rf::glyph_width(c));
    rf::build_sheets(reinterpret_cast<u8*>(font) + kSheetOffset);
    // Only the pointer is kept, so the buffer must outlive the look-ups made through it.
    g_font = font;
    return TRUE;
}

const char* OSGetFontTexture(const char* text, void** image, s32* s, s32* t, s32* width) {
    const u32 code = static_cast<unsigned char>(*text);
    // cell_code never returns less than 32, so this cannot wrap. Code 200 gives index 168: sheet
    // 1, cell 56, hence s 96 and t 72.
    const u32 index = cell_code(code) - rf::kFirstChar;
    const u32 cell = index % rf::kCellsPerSheet;
    if (image)
        *image = g_font ? const_cast<u8*>(reinterpret_cast<const u8*>(g_font)) + g_font->sheet_offset +
                              (index / rf::kCellsPerSheet) * g_font->sheet_size
                        : nullptr;
    if (s) *s = s32((cell % rf::kSheetColumns) * rf::kCellWidth);
    if (t) *t = s32((cell / rf::kSheetColumns) * rf::kCellHeight);
    if (width) *width = g_font ? g_font->width[code] : 0;
    // At the terminator the pointer stays put, so repeated calls cannot run past the string.
    return *text ? text + 1 : text;
}

const char* OSGetFontWidth(const char* text, s32* width) {
    const u32 code = static_cast<unsigned char>(*text);
    if (width) *width = g_font ? g_font->width[code] : 0;
    return *text ? text + 1 : text;
}
