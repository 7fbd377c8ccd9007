#pragma once
// The vault's data: 676 cells in 26 rows of 26 (cell n = row x 26 + column), each a prize with
// its price, picture and texts, read from the language's data file while the vault or the
// content gallery is up, and the lookups by cell number both screens use.
#include "platform/os/OSTypes.h"

inline constexpr s32 KELDROSS_ROWS = 26;
inline constexpr s32 KELDROSS_COLUMNS = 26;
inline constexpr s32 KELDROSS_CELLS = KELDROSS_ROWS * KELDROSS_COLUMNS;
inline constexpr u32 KELDROSS_RECORD_BYTES = 40;
inline constexpr u32 KELDROSS_RECORDS_BYTES = KELDROSS_CELLS * KELDROSS_RECORD_BYTES; // 27040
inline constexpr u32 KELDROSS_THUMBS_SECTION = 0x3E9;
inline constexpr u32 KELDROSS_PICTURE_SECTION_BASE = 1002; // section of picture p: p + 1002

// Prize kinds.
inline constexpr u32 PRIZE_NONE = 0;
inline constexpr u32 PRIZE_FIGHTER = 1;
inline constexpr u32 PRIZE_COSTUME = 2;
inline constexpr u32 PRIZE_ARENA = 3;
inline constexpr u32 PRIZE_MOVIE = 4;
inline constexpr u32 PRIZE_COINS = 100; // + coin kind

// A cell as the file holds it, in native order. The text fields stay offsets into the text
// block; the lookups resolve them.
struct coffin_record {
    u32 gold;        // non-zero: the gold coffin
    u32 price;
    u32 price_kind;  // coin kind 0..5
    u32 picture;     // member of the vault picture container
    u32 category;    // 0 fighter, 1 costume; the others group the gallery's pages
    u32 short_text;  // offsets into the text block
    u32 award_sound; // 0..4
    u32 prize_kind;  // PRIZE_*
    u32 prize_value; // fighter, arena, movie number or coin amount
    u32 long_text;
};

extern u32 keldross_data_loaded;
extern coffin_record* coffin_data;     // KELDROSS_CELLS records while loaded
extern char* prize_description_block;  // the texts, always ending in a zero
extern u32 prize_description_size;     // the block's bytes as the file gave them

// 1 when the data is present (loaded before or now), 0 when the language's file is missing,
// shorter than the records, unreadable, or memory is short. Makes the file's container current
// when it is not.
s32 load_keldross_data();
// Frees both blocks; every screen change calls it.
void unload_keldross_data();
// The records and texts of a file's bytes; 0 for a file shorter than the records. Used by the
// loader and to check the disc's files.
s32 parse_keldross_data(const u8* file, u32 size);

// The cell's record; null when the data is absent or n is outside 0..675.
const coffin_record* get_coffin_record(s32 n);
// The text at an offset of the block; null outside it.
const char* keldross_text(u32 offset);

// All give 0 (null) when the data is absent or n is outside 0..675.
u32 get_prize_category(s32 n);
const char* get_coffin_prize_description(s32 n);
const char* get_long_prize_description(s32 n);
// The movie number of a movie prize, -1 for any other prize.
s32 get_movie_number(s32 n);
// Fighter and costume prizes: stores the fighter and whether it is the costume; 1. Others: 0.
s32 is_coffin_character(s32 n, s32* value, s32* alternate);
// (0x3E9 << 16) | picture.
u32 get_artid_for_thumbnail(s32 n);
// Loads the section of the cell's picture into the slot (unless it is loading or loaded there)
// from the current container and gives its full-screen art id ((picture + 1002) << 16) | 1;
// 0, loading nothing, when the container has no such picture.
u32 load_section_for_fullscreen_pix(s32 slot, s32 n);
