#pragma once
// Least forms of the card scan and the writes with messages, until the card access layer and the
// saving routines are built: no card is ever seen to change and nothing is written.
#include "platform/os/OSTypes.h"

struct mc_data_image;

// 1 when a card was inserted or removed since the last call; never, here.
s32 update_storage_status();
// 1 while the background card scan runs; it never runs here.
s32 is_memcard_scanner_running();
// 1 written, else 0; nothing is written here.
s32 save_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image, s32 create,
                            u32* free_blocks, u32* free_files);
s32 save_settings_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image,
                                     s32 create, u32* free_blocks, u32* free_files);
