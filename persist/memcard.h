#pragma once
// The game's storage devices: one status record per card slot holding a copy of the card's data
// image, the card file "ZRVX" that carries it, and the state predicates over the slots.
//
// The card file (8192 bytes): comment lines at 0 and 32, the 2048-byte icon at 64, the 4116-byte
// data image at 2112, zero to the end. The data image (big-endian): the settings (48 bytes),
// eight profiles (508 bytes each), then a checksum over the 4112 bytes before it.
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "platform/os/OSTypes.h"

struct CARDFileInfo;

inline constexpr s32 NUM_STORAGE_DEVICES = 2;
inline constexpr u32 MC_FILE_SIZE = 8192;
inline constexpr u32 MC_ICON_OFFSET = 64;
inline constexpr u32 MC_ICON_BYTES = 2048;
inline constexpr u32 MC_DATA_OFFSET = MC_ICON_OFFSET + MC_ICON_BYTES; // 2112
inline constexpr u32 MC_IMAGE_BYTES = 4116;
inline constexpr u32 MC_CHECKSUM_OFFSET = 4112; // within the image
inline constexpr const char* MC_FILE_NAME = "ZRVX";
extern const char mc_comment_1[32];
extern const char mc_comment_2[32];

struct mc_data_image {
    game_settings_rec settings;
    plyr_profile profile[PROFILES_PER_CARD];
    u8 checksum[4]; // as stored: big-endian
};

struct storage_status_rec {
    s32 state; // the slot's last card result code, -1 after a reset
    u32 free_blocks;
    u32 free_files;
    u8 profile_count;
    char label[11];
    u32 in_use[PROFILES_PER_CARD];
    mc_data_image image;
};
extern storage_status_rec storage_status[NUM_STORAGE_DEVICES];

// The image's bytes, field by field; the checksum is written as it stands in the record.
void write_data_image(const mc_data_image& image, u8 out[MC_IMAGE_BYTES]);
// False when fewer than MC_IMAGE_BYTES bytes are given; the checksum is not checked here.
bool read_data_image(const u8* in, u32 length, mc_data_image* image);
// The wrapping sum of (byte | 0x80 >> (i % 8)).
u32 mc_checksum(const u8* bytes, u32 n);
// Writes the checksum of the image's first 4112 bytes into its checksum field (before a write).
void set_image_checksum(mc_data_image* image);
// Whether the stored image bytes carry the checksum of their first 4112 bytes (after a read).
s32 image_checksum_ok(const u8 bytes[MC_IMAGE_BYTES]);
s32 compare_checksums(const u8* a, const u8* b);

// The whole card file for an image: comments, the icon (blank unless a 2048-byte picture is
// given), the image at MC_DATA_OFFSET, zeros after it. size is a multiple of 8192 that holds it.
void fill_card_file(u8* out, u32 size, const u8* icon, const u8* image, u32 length);

// The write block from the wave heap (32-byte aligned), built for one write.
extern u8* mc_data_buffer;
extern u32 mc_data_buffer_size;
s32 create_memorycard_write_buffer(const u8* image, u32 length);
void unload_memorycard_write_buffer();

// Sets the file's card status as the game keeps it: icon at 64, comments at 0, no banner, one
// RGB5A3 icon at the slow speed, looping. 1 done, 0 failed.
s32 update_memory_card_status(CARDFileInfo* file);

void reset_sg_status(storage_status_rec* status, s32 slot);
void reset_all_sg_status(storage_status_rec* status);
void reset_storage_device_status_structure(s32 card);
void reset_all_storage_devices_status_structure();
void storage_status_change_calculations(s32 card);

void move_player_name(const char* src, char* dest);
void move_player_pin(const u8* src, u8* dest);

s32 create_new_velk_profile_file(s32 card);

// State predicates over a slot's state word (false for a card index outside 0..1).
s32 is_device_present(s32 card);
s32 is_device_error(s32 card);
s32 is_device_full(s32 card);
s32 is_device_unformatted(s32 card);
// No free block or no free file on the card.
s32 is_storage_device_full(s32 card);
s32 is_any_usable_card_available();

// 1 when some card can take a new profile now or after a format.
s32 is_empty_profile_slot_available();

// Starts the card layer; on success both status records are reset and both states become 1
// (no card). Player 1's controller map goes into the default profile in every case. The layer's
// result (0: failure, which ends start-up).
s32 init_memcard();

// ---- reading and writing with messages ----

// Processes of the card handling.
inline constexpr u32 PID_ASYNC_MEMCARD_SCAN = 0x3040;
inline constexpr u32 PID_LOAD_PROFILE = 0x303E;
inline constexpr u32 PID_PSEL_SAVE_PROFILE = 0x3043;

// The background scan: the presence scan every 10 ticks for as long as it lives.
f32 p_async_memcard_scan();
void start_async_memcard_scan();
void kill_async_memcard_scan();
s32 is_memcard_scanner_running();

// The presence scan's handlers: a card put in is read with messages into its record; a card
// taken out leaves its record reset (state 1, no label, no free blocks or files).
void insert_mu(s32 card);
void remove_mu(s32 card);

// Reads the card's data file into dest, asking the player what to do about every failure;
// 1 when it was read.
s32 load_from_memcard_w_error(s32 card, s32 mode, mc_data_image* dest, u32* free_blocks,
                              u32* free_files);
// Writes the image as the card's data file with the mode's progress message (1 and 2 saving,
// 3 creating the file, 4 deleting data), asking the player what to do about every failure. The
// write flag stays set until the window closes. text is not used. 1 written.
s32 save_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image, s32 create,
                            u32* free_blocks, u32* free_files);
// The same, with the card status refreshed and the current settings copied into the image before
// every round.
s32 save_settings_to_memcard_w_error(s32 card, s32 mode, const char* text, mc_data_image* image,
                                     s32 create, u32* free_blocks, u32* free_files);

// The player's loaded profile back to where it came from; 1 saved.
s32 save_profile(s32 player, s32 mode);
// Both players' profiles (mode 2 each); 1 only when every save attempted succeeded.
s32 save_both_profiles(s32 mode);
// Calls of save_both_profiles since start-up, for tests.
extern u32 profile_saves_made;

// The player select's background save; 1 when its process started.
s32 start_psel_save_profile(s32 player, s32 mode);
f32 p_psel_save_profile();

// Loads the profile with the player's code: 2 loaded, 1 none with that code, 3 cancelled,
// 0 the process could not start.
s32 load_profile(s32 player, s32 pad, const u8* code, s32 x, s32 y);
f32 p_load_profile();

// 1 when some card holds a profile.
s32 check_for_profiles();
