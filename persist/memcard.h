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

// Starts the card layer; on success both status records are reset and both states become 1
// (no card). Player 1's controller map goes into the default profile in every case. The layer's
// result (0: failure, which ends start-up).
s32 init_memcard();
