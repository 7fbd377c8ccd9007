#pragma once
// The game's fonts, rendered from DejaVu through FreeType: for each of the 14 font records a
// glyph sheet (white glyphs whose coverage is the alpha, rows of line-height cells separated by
// one-pixel gaps) and the metrics that place each character code 32..255 in it. The sheets go on
// the disc at the font table's art entries; the metrics become the program's font records.
#include "platform/os/OSTypes.h"

#include <string>
#include <vector>

namespace content {

struct font_glyph {
    u8 row = 0, width = 0; // width 0: no glyph
    u16 x = 0;
};

struct font_sheet {
    std::string record;  // the program's name of the record
    std::string face;    // the DejaVu file it is rendered from
    u32 line_height = 0; // h, the cell height
    u32 width = 0, height = 0;
    std::vector<u8> rgba; // width x height, rows top first
    font_glyph glyphs[224];
};

// Where a font-table entry's sheet lies on the disc.
struct font_art {
    u32 section_id, entry;
    u32 sheet; // index into font_sheets()
};

// Rendered once; an empty list (and the reason) when FreeType or a face is missing.
const std::vector<font_sheet>& font_sheets(std::string* error = nullptr);
// The 22 entries of the font table, in table order.
const std::vector<font_art>& font_table_art();
// The records as C++ source of render/fonts.h's pfxfont_record.
std::string font_metrics_source(const std::vector<font_sheet>& sheets);

} // namespace content
