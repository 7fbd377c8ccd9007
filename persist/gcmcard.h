#pragma once
// The card access layer: the only code that talks to the card library. Every operation mounts
// the card, does its work and unmounts it again, and reduces the outcome to one of the game's
// card result codes:
//   -1 status reset, 0 ok, 1 no card, 2 no data file, 4 damaged card or other failure,
//   5 no space, 6 damaged data file, 7 wrong device while creating the file, 8 incompatible
//   card (sectors other than 8192 bytes), 9 formatted for another market, 10 wrong device,
//   11 system area corrupt.
// Also the per-frame watch of the two slots for cards put in and taken out.
#include "platform/card/CARD.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 MC_IO_BUFFER_SIZE = 8192;
// A call the library keeps answering busy counts as failed (result 4) after this many retries,
// so a card that never stops being busy cannot hold the main thread.
inline constexpr s32 CARD_BUSY_RETRIES = 100;

// The staging buffer of every read and write, and the mount work area of each slot.
extern u8 gc_memcard_io_buffer[MC_IO_BUFFER_SIZE];
extern u8 gc_memcard_work_area[2][CARD_WORKAREA_SIZE];

// Bit 0 slot A, bit 1 slot B: a card was seen present / the quick scan saw it vanish.
extern u32 last_card_state;
extern u32 force_removals;

void detached_slot_a(s32 chan, s32 result);
void detached_slot_b(s32 chan, s32 result);

// Starts the card library and forgets every card seen; 1.
s32 init_gc_memcard();
// Reads the data file into dest (size bytes, the last four its checksum). mode must be 0.
s32 load_from_memcard2(s32 card, s32 mode, const char* name, u8* dest, u32 size, u32* free_blocks,
                       u32* free_files);
// Writes the image (size bytes; its last four become the checksum first, whatever follows) as
// the data file, creating the file first when create is non-zero. mode must be 0.
s32 save_to_memcard2(s32 card, s32 mode, s32 create, const char* name, u8* image, u32 size,
                     u32* free_blocks, u32* free_files);
// Asks the player, then formats the card, with the messages of the format; 1 formatted.
s32 gc_format_procedure(s32 card);
// Formats the card and makes the data file on it; 1 when both happened.
s32 format_card_and_create_zrvx_file(s32 card);
// 1 when the file was deleted.
s32 gc_delete_file(s32 card, const char* name);
// Once per frame: a slot whose card was seen and is now gone is marked for removal.
void gc_quick_card_scan();
// Looks at both slots and handles every card put in or taken out since the last call; 1 when
// something was handled.
s32 update_storage_status();

// Tests: the result init_gc_memcard gives from now on (1 by default).
void gcmcard_test_set_init_result(s32 result);
