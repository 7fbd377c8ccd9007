#include "persist/memcard.h"

#include "frontend/controller.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "persist/gcmcard.h"
#include "persist/gcmcicon.h"
#include "persist/mcard_least.h"
#include "platform/card/CARD.h"
#include "platform/os/ByteCursor.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

const char mc_comment_1[32] = "QX Vellmire";
const char mc_comment_2[32] = "profiles and game settings";

storage_status_rec storage_status[NUM_STORAGE_DEVICES] = {};

// ---- the data image ----

void write_data_image(const mc_data_image& image, u8 out[MC_IMAGE_BYTES]) {
    write_game_settings(image.settings, out);
    for (s32 k = 0; k < PROFILES_PER_CARD; ++k)
        write_plyr_profile(image.profile[k], out + GAME_SETTINGS_BYTES + k * PLYR_PROFILE_BYTES);
    std::memcpy(out + MC_CHECKSUM_OFFSET, image.checksum, 4);
}

bool read_data_image(const u8* in, u32 length, mc_data_image* image) {
    if (!in || length < MC_IMAGE_BYTES) return false;
    read_game_settings(in, &image->settings);
    for (s32 k = 0; k < PROFILES_PER_CARD; ++k)
        read_plyr_profile(in + GAME_SETTINGS_BYTES + k * PLYR_PROFILE_BYTES, &image->profile[k]);
    std::memcpy(image->checksum, in + MC_CHECKSUM_OFFSET, 4);
    return true;
}

u32 mc_checksum(const u8* bytes, u32 n) {
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i)
        sum += u32(bytes[i] | (0x80u >> (i % 8)));
    return sum;
}

namespace {
void checksum_bytes(const u8 image[MC_IMAGE_BYTES], u8 out[4]) {
    os::ByteWriter(out, 4).be32(mc_checksum(image, MC_CHECKSUM_OFFSET));
}
} // namespace

void set_image_checksum(mc_data_image* image) {
    u8 bytes[MC_IMAGE_BYTES];
    write_data_image(*image, bytes);
    checksum_bytes(bytes, image->checksum);
}

s32 image_checksum_ok(const u8 bytes[MC_IMAGE_BYTES]) {
    u8 sum[4];
    checksum_bytes(bytes, sum);
    return compare_checksums(sum, bytes + MC_CHECKSUM_OFFSET);
}

s32 compare_checksums(const u8* a, const u8* b) {
    return std::memcmp(a, b, 4) == 0 ? 1 : 0;
}

// ---- the card file ----

void fill_card_file(u8* out, u32 size, const u8* icon, const u8* image, u32 length) {
    std::memset(out, 0, size);
    std::memcpy(out, mc_comment_1, sizeof mc_comment_1);
    std::memcpy(out + 32, mc_comment_2, sizeof mc_comment_2);
    if (icon) std::memcpy(out + MC_ICON_OFFSET, icon, MC_ICON_BYTES);
    if (length <= size - MC_DATA_OFFSET) std::memcpy(out + MC_DATA_OFFSET, image, length);
}

u8* mc_data_buffer = nullptr;
u32 mc_data_buffer_size = 0;

s32 create_memorycard_write_buffer(const u8* image, u32 length) {
    unload_memorycard_write_buffer();
    const u32 size = (MC_DATA_OFFSET + length + MC_FILE_SIZE - 1) / MC_FILE_SIZE * MC_FILE_SIZE;
    mc_data_buffer = static_cast<u8*>(_jqMemMalloc(wave_heap, size, jqMEM_ALIGN_32, "mc_data"));
    if (!mc_data_buffer) return 0;
    mc_data_buffer_size = size;
    fill_card_file(mc_data_buffer, size, card_icon_picture(), image, length);
    return 1;
}

void unload_memorycard_write_buffer() {
    if (mc_data_buffer) _jqMemFree(mc_data_buffer);
    mc_data_buffer = nullptr;
    mc_data_buffer_size = 0;
}

s32 update_memory_card_status(CARDFileInfo* file) {
    if (!file) return 0;
    CARDStat stat;
    if (CARDGetStatus(file->chan, file->fileNo, &stat) != CARD_RESULT_READY) return 0;
    stat.icon_addr = MC_ICON_OFFSET;
    stat.comment_addr = 0;
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_NONE);
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    CARDSetIconSpeed(&stat, 1, CARD_STAT_SPEED_END);
    CARDSetIconAnim(&stat, CARD_STAT_ANIM_LOOP);
    return CARDSetStatus(file->chan, file->fileNo, &stat) == CARD_RESULT_READY ? 1 : 0;
}

// ---- the status records ----

void reset_sg_status(storage_status_rec* status, s32 slot) {
    if (slot < 0 || slot >= PROFILES_PER_CARD) return;
    status->in_use[slot] = 0;
    set_profile_to_default(&status->image.profile[slot]);
}

void reset_all_sg_status(storage_status_rec* status) {
    for (s32 slot = 0; slot < PROFILES_PER_CARD; ++slot)
        reset_sg_status(status, slot);
    status->profile_count = 0;
}

void reset_storage_device_status_structure(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    storage_status_rec& st = storage_status[card];
    st.state = -1;
    reset_all_sg_status(&st);
    summarize_unlocked_items();
    set_gsettings_to_default(&st.image.settings);
}

void reset_all_storage_devices_status_structure() {
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card)
        reset_storage_device_status_structure(card);
}

void storage_status_change_calculations(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    storage_status_rec& st = storage_status[card];
    st.profile_count = u8(std::count_if(std::begin(st.image.profile), std::end(st.image.profile),
                                        [](const plyr_profile& p) { return p.valid != 0; }));
}

void move_player_name(const char* src, char* dest) {
    std::memcpy(dest, src, PROFILE_NAME_BYTES);
}

void move_player_pin(const u8* src, u8* dest) {
    std::memcpy(dest, src, PROFILE_CODE_BYTES);
}

s32 create_new_velk_profile_file(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || storage_status[card].state != 2) return 0;
    storage_status_rec& st = storage_status[card];
    return save_to_memcard_w_error(card, 3, nullptr, &st.image, 1, &st.free_blocks, &st.free_files);
}

// ---- state predicates ----

namespace {
s32 state_of(s32 card) {
    return card >= 0 && card < NUM_STORAGE_DEVICES ? storage_status[card].state : -2;
}
s32 state_in(s32 card, std::initializer_list<s32> states) {
    const s32 s = state_of(card);
    return std::find(states.begin(), states.end(), s) != states.end() ? 1 : 0;
}
} // namespace

s32 is_device_present(s32 card) {
    return state_in(card, {0, 2, 5, 4, 6, 7, 3});
}

s32 is_device_error(s32 card) {
    return state_in(card, {3, 4, 6, 7});
}

s32 is_device_full(s32 card) {
    return state_in(card, {5});
}

s32 is_device_unformatted(s32 card) {
    return state_in(card, {7});
}

s32 is_storage_device_full(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return 0;
    return storage_status[card].free_blocks == 0 || storage_status[card].free_files == 0 ? 1 : 0;
}

s32 is_any_usable_card_available() {
    return state_in(0, {0, 2}) || state_in(1, {0, 2}) ? 1 : 0;
}

s32 init_memcard() {
    const s32 result = init_gc_memcard();
    if (result) {
        reset_all_storage_devices_status_structure();
        for (storage_status_rec& st : storage_status)
            st.state = 1;
    }
    save_controller_settings(0, 3);
    return result;
}
