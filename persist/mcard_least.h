#pragma once
// Least forms of the card handling with messages and of the loaded-screen timeout, until the
// saving routines and the boot screens are built: a card put in is read without messages, a
// card taken out only resets its record, and nothing is written.
#include "platform/os/OSTypes.h"

struct mc_data_image;

// Reads the card into its status record; the state becomes the read's result (5 for no file
// on a card without room).
void insert_mu(s32 card);
// The card's record is reset: state 1, no label, no free blocks or files.
void remove_mu(s32 card);
// No loaded-screen timeout runs yet.
void reset_ppwls_timeout();
// 1 while the background card scan runs; it never runs here.
s32 is_memcard_scanner_running();
// 1 written, else 0; nothing is written here.
s32 save_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image, s32 create,
                            u32* free_blocks, u32* free_files);
s32 save_settings_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image,
                                     s32 create, u32* free_blocks, u32* free_files);
