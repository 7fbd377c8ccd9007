#pragma once
// The ROM font's machinery: our own bitmap font for Latin-1 codes 32 to 255, drawn on a
// 6 x 12 design grid and doubled into 12 x 24 cells of I4 sheets (the sheets' texel layout is
// the graphics processor's tiled, big-endian one, 8 x 8 texels per 32-byte tile).
#include "platform/os/OSTypes.h"

namespace os::romfont {

inline constexpr u32 kFirstChar = 32;
inline constexpr u32 kLastChar = 255;
inline constexpr u32 kInvalidChar = 127; // shown for codes 127..159, which have no glyph
inline constexpr u32 kCellWidth = 12;
inline constexpr u32 kCellHeight = 24;
inline constexpr u32 kAscent = 18;
inline constexpr u32 kDescent = 6;
inline constexpr u32 kLeading = 24;
inline constexpr u32 kSheetColumns = 16;
inline constexpr u32 kSheetRows = 7;
inline constexpr u32 kSheetWidth = kSheetColumns * kCellWidth;  // 192
inline constexpr u32 kSheetHeight = kSheetRows * kCellHeight;   // 168
inline constexpr u32 kSheetSize = kSheetWidth * kSheetHeight / 2;
inline constexpr u32 kCellsPerSheet = kSheetColumns * kSheetRows;
inline constexpr u32 kSheetCount = (kLastChar - kFirstChar + 1 + kCellsPerSheet - 1) / kCellsPerSheet;

// The design bitmap of a code: 12 rows of 6 bits (bit 5 = leftmost column). False for codes
// without a glyph of their own (below 32; 127..159 draw the invalid-character box).
bool glyph_rows(u32 code, u8 rows[12]);
// Advance in pixels, gap included; 0 for codes below 32.
u32 glyph_width(u32 code);
// Writes every sheet (kSheetCount x kSheetSize bytes) to dst.
void build_sheets(u8* dst);

} // namespace os::romfont
