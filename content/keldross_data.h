#pragma once
// The vault's data files "keldrossdata.bin" and its four language variants: the 676 cells of
// content/keldross_cells.def as big-endian records of ten words, then the language's texts.
#include "content/section_writer.h"

#include <string>

namespace content {

inline constexpr u32 kKeldrossCells = 676;
inline constexpr u32 kKeldrossRecordBytes = 40;
inline constexpr u32 kKeldrossMaxPrice = 9999; // the price labels show four digits

// One cell as the table gives it.
struct keldross_cell {
    u32 gold, price, price_kind, picture, category, award_sound, prize_kind, prize_value;
    char text_kind; // 'F' fighter, 'C' costume, 'A' arena, 'M' movie, 'K' coins, 'P' picture
    u32 subject;
};
extern const keldross_cell keldross_cells[kKeldrossCells];

// The short and the long text of a cell in a language (0 English ... 4 Italian).
std::string keldross_short_text(const keldross_cell& c, s32 language);
std::string keldross_long_text(const keldross_cell& c, s32 language);

// The file of a language built from cells (the table above in the game). False, with the reason,
// when a cell cannot be written: a price above 9999, a coin kind outside 0..5, a text offset
// outside the text block.
bool keldross_data_file(const keldross_cell* cells, u32 count, s32 language, bytes* out,
                        std::string* error);

} // namespace content
