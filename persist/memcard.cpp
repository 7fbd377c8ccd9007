/*
 * Turns profiles and game settings into the card file's data and back, and keeps one status record
 * per slot from which the state predicates answer. A load or save tries the card twice in silence,
 * then hands the result to a checker, which shows the matching message and decides between another
 * round and the end. A profile save first copies the profile into its card's image, since the
 * image is written whole. load_profile and start_psel_save_profile start processes of their own
 * for the card work. The write flag is raised around a save so that the reset waits for it.
 */
#include "persist/memcard.h"

#include "frontend/controller.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "persist/gcmcard.h"
#include "persist/gcmcicon.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/plyrprofile_zavrit.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "fight/game.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "stage/cam.h"
#include "platform/card/CARD.h"
#include "platform/os/ByteCursor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>

const char mc_comment_1[32] = "QX Vellmire";
const char mc_comment_2[32] = "profiles and game settings";

storage_status_rec storage_status[NUM_STORAGE_DEVICES] = {};

// ---- the data image ----

void write_data_image(const mc_data_image& image, u8 out[MC_IMAGE_BYTES]) {
    // The settings come first, then the profiles back to back, so profile 1 starts at
    // GAME_SETTINGS_BYTES + PLYR_PROFILE_BYTES. read_data_image must use the same offsets.
    write_game_settings(image.settings, out);
    for (s32 k = 0; k < PROFILES_PER_CARD; ++k)
        write_plyr_profile(image.profile[k], out + GAME_SETTINGS_BYTES + k * PLYR_PROFILE_BYTES);
    std::memcpy(out + MC_CHECKSUM_OFFSET, image.checksum, 4);
}

bool read_data_image(const u8* in, u32 length, mc_data_image* image) {
    // Null or short input returns false and leaves the image as it was. The checksum is copied
    // below but not compared; image_checksum_ok does that on the raw bytes.
    if (!in || length < MC_IMAGE_BYTES) return false;
    read_game_settings(in, &image->settings);
    for (s32 k = 0; k < PROFILES_PER_CARD; ++k)
        read_plyr_profile(in + GAME_SETTINGS_BYTES + k * PLYR_PROFILE_BYTES, &image->profile[k]);
    std::memcpy(image->checksum, in + MC_CHECKSUM_OFFSET, 4);
    return true;
}

// Each byte has one bit forced on by its position, from 0x80 down to 0x01 and then from the top
// again, before it is added. Blank data therefore does not sum to 0: eight zero bytes give 128 +
// 64 + 32 + 16 + 8 + 4 + 2 + 1 = 255.
u32 mc_checksum(const u8* bytes, u32 n) {
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i)
        sum += u32(bytes[i] | (0x80u >> (i % 8)));
    return sum;
}

namespace {
void checksum_bytes(const u8 image[MC_IMAGE_BYTES], u8 out[4]) {
    // Stored high byte first, so a sum of 255 becomes 00 00 00 FF whatever the machine's byte
    // order.
    os::ByteWriter(out, 4).be32(mc_checksum(image, MC_CHECKSUM_OFFSET));
}
} // namespace

// The old checksum is written into the bytes too but cannot affect the result, as the sum stops
// before MC_CHECKSUM_OFFSET.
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
    // Zeroing first leaves a blank icon when icon is null and gives the gaps and the tail a fixed
    // content. An image longer than the space after MC_DATA_OFFSET is left out whole, not cut.
    std::memset(out, 0, size);
    std::memcpy(out, mc_comment_1, sizeof mc_comment_1);
    std::memcpy(out + 32, mc_comment_2, sizeof mc_comment_2);
    if (icon) std::memcpy(out + MC_ICON_OFFSET, icon, MC_ICON_BYTES);
    if (length <= size - MC_DATA_OFFSET) std::memcpy(out + MC_DATA_OFFSET, image, length);
}

u8* mc_data_buffer = nullptr;
u32 mc_data_buffer_size = 0;

// Returns 1 with mc_data_buffer filled, or 0 when the heap gives no memory. There is one global
// buffer, so an earlier one is freed first; the new one stays until
// unload_memorycard_write_buffer, which also accepts having nothing to free.
s32 create_memorycard_write_buffer(const u8* image, u32 length) {
    unload_memorycard_write_buffer();
    // Rounds up to whole MC_FILE_SIZE units: an exact fit stays as it is, and one byte more takes
    // a further unit.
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
    // These offsets must match where fill_card_file puts the icon and the two comment lines. The
    // status was read first, so the fields not set here go back unchanged.
    stat.icon_addr = MC_ICON_OFFSET;
    stat.comment_addr = 0;
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_NONE);
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    // The file carries a single icon frame, so the end mark on frame 1 closes the animation after
    // frame 0.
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
    // reset_sg_status does not touch the count, so it is cleared here once the slots are empty.
    status->profile_count = 0;
}

// Leaves the label and the free counts alone: a card without a file keeps them through this reset,
// and remove_mu has to clear them itself. The state becomes -1, which none of the predicates
// match.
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
    // Copies the full field without stopping at a terminator, so both sides must hold
    // PROFILE_NAME_BYTES and must not overlap.
    std::memcpy(dest, src, PROFILE_NAME_BYTES);
}

void move_player_pin(const u8* src, u8* dest) {
    std::memcpy(dest, src, PROFILE_CODE_BYTES);
}

// Works only in state 2, a card that was read but has no file. The record's own image is written,
// with the create message (mode 3) and the create argument set.
s32 create_new_velk_profile_file(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || storage_status[card].state != 2) return 0;
    storage_status_rec& st = storage_status[card];
    return save_to_memcard_w_error(card, 3, nullptr, &st.image, 1, &st.free_blocks, &st.free_files);
}

// ---- state predicates ----

namespace {
// A bad card number yields -2, which is in none of the lists below, so the predicates built on
// state_in answer 0 for it.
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

// Goes by the free counts and not the state, so the checkers can call it before they turn state 2
// into 5. Either count at 0 is enough: 10 free blocks with no free file still means full.
s32 is_storage_device_full(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return 0;
    return storage_status[card].free_blocks == 0 || storage_status[card].free_files == 0 ? 1 : 0;
}

s32 is_any_usable_card_available() {
    return state_in(0, {0, 2}) || state_in(1, {0, 2}) ? 1 : 0;
}

s32 is_empty_profile_slot_available() {
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card) {
        const storage_status_rec& st = storage_status[card];
        // State 0 needs an unused slot in the existing file, while state 2 needs room to create
        // one. States 7 and 9 count without a look at the free counts.
        if (st.state == 0 && st.profile_count < PROFILES_PER_CARD) return 1;
        if (st.state == 2 && st.free_blocks >= 1 && st.free_files >= 1) return 1;
        if (st.state == 7 || st.state == 9) return 1;
    }
    return 0;
}

s32 init_memcard() {
    const s32 result = init_gc_memcard();
    if (result) {
        // The reset leaves -1 in each state, so the loop after it must come second to mark both
        // slots as holding no card.
        reset_all_storage_devices_status_structure();
        for (storage_status_rec& st : storage_status)
            st.state = 1;
    }
    save_controller_settings(0, 3);
    return result;
}

// ---- the background scan ----

f32 p_async_memcard_scan() {
    // Never returns; kill_async_memcard_scan ends it by its process id. The sleep lets other
    // processes run between two scans.
    for (;;) {
        update_storage_status();
        qxproc_sleep(10.0f);
    }
}

void start_async_memcard_scan() {
    if (is_memcard_scanner_running()) return;
    create_qxproc_generic_bigstack(PID_ASYNC_MEMCARD_SCAN, 27, p_async_memcard_scan, 0, nullptr);
}

void kill_async_memcard_scan() {
    destroy_qxprocs_pid(PID_ASYNC_MEMCARD_SCAN);
}

s32 is_memcard_scanner_running() {
    return find_qxproc_pid(PID_ASYNC_MEMCARD_SCAN) ? 1 : 0;
}

void insert_mu(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    storage_status_rec& st = storage_status[card];
    // The destination is the record's own image, so the reset after a failed read also replaces
    // whatever image was there with defaults.
    load_from_memcard_w_error(card, 0, &st.image, &st.free_blocks, &st.free_files);
}

void remove_mu(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    reset_storage_device_status_structure(card);
    storage_status_rec& st = storage_status[card];
    st.state = 1;
    st.label[0] = 0;
    st.free_blocks = st.free_files = 0;
}

// ---- the result checkers ----

namespace {

// What a checker tells its loop: CHECK_DONE leaves with the result as it stands, CHECK_AGAIN
// starts another round of up to two tries.
enum check_outcome { CHECK_DONE, CHECK_AGAIN };

const char* saving_text() {
    return wox_find_text(112, 0);
}

// The answer 1 (continue without saving) ends; anything else tries again.
check_outcome continue_or_again(s32 answer) {
    return answer == 1 ? CHECK_DONE : CHECK_AGAIN;
}
// The answer 2 (retry) tries again; anything else ends.
check_outcome retry_or_done(s32 answer) {
    return answer == 2 ? CHECK_AGAIN : CHECK_DONE;
}
// Retry, or format the card and read it again.
check_outcome retry_or_format(s32 answer, s32 card) {
    if (answer == 3) {
        gc_format_procedure(card);
        return CHECK_AGAIN;
    }
    return retry_or_done(answer);
}
check_outcome no_space(s32 card) {
    return gc_no_space_routine(saving_text(), card) == 1 ? CHECK_AGAIN : CHECK_DONE;
}

// A failed read leaves the record reset; most also forget the free blocks.
void reset_after_failed_read(s32 card, bool keep_label, bool zero_blocks) {
    storage_status_rec& st = storage_status[card];
    reset_storage_device_status_structure(card);
    if (!keep_label) st.label[0] = 0;
    if (zero_blocks) st.free_blocks = 0;
}

// Brings the record in line with the read's result, shows the message for it and says whether to
// read again. It can change *result too, from 2 to 5 on a full card, and the caller sees that
// value.
check_outcome check_load_profile_result(s32 card, s32* result) {
    storage_status_rec& st = storage_status[card];
    st.state = *result;
    check_outcome out = CHECK_DONE;
    switch (*result) {
    case 0:
        storage_status_change_calculations(card);
        break;
    case 1:
        reset_after_failed_read(card, false, true);
        mcard_msg_mu_removed(saving_text(), card);
        out = continue_or_again(mcard_msg_mu_removed_answer);
        break;
    case 2:
        // A missing file is normal on a card with room, so this ends without a message and keeps
        // the label and free counts for a later create.
        if (!is_storage_device_full(card)) {
            reset_after_failed_read(card, true, false);
            break;
        }
        reset_after_failed_read(card, false, false);
        *result = st.state = 5;
        out = no_space(card);
        break;
    case 4:
        mcard_msg_card_damaged(saving_text(), card);
        out = continue_or_again(mcard_msg_card_damaged_answer);
        break;
    case 5:
        reset_after_failed_read(card, false, false);
        out = no_space(card);
        break;
    case 6:
        reset_after_failed_read(card, false, true);
        mcard_msg_crc_failure(saving_text(), card);
        if (msg_crc_failure_answer == 2) {
            out = CHECK_AGAIN;
        } else if (msg_crc_failure_answer == 3) {
            // Raised before the delete so that the reset waits for it. A successful delete leads
            // to a fresh read; after a failed one the result stays 6 and the loop ends.
            set_writing_to_memcard(1);
            mcard_msg_deleting_file(card);
            if (gc_delete_file(card, MC_FILE_NAME)) {
                mcard_msg_delete_successful(card);
                out = CHECK_AGAIN;
            } else {
                mcard_msg_delete_failed(card);
            }
        }
        break;
    case 8:
        reset_after_failed_read(card, false, true);
        mcard_msg_incompatible_card(saving_text(), card);
        out = retry_or_done(mcard_msg_incompatible_card_answer);
        break;
    case 9:
        reset_after_failed_read(card, false, true);
        mcard_msg_another_market(saving_text(), card);
        out = retry_or_format(msg_another_market_answer, card);
        break;
    case 10:
        reset_after_failed_read(card, false, true);
        mcard_msg_wrong_device(saving_text(), card);
        out = retry_or_done(mcard_msg_wrong_device_answer);
        break;
    case 11:
        reset_after_failed_read(card, false, true);
        mcard_msg_sys_corrupt(saving_text(), card);
        out = retry_or_format(msg_sys_corrupt_answer, card);
        break;
    default:
        reset_after_failed_read(card, false, true);
        break;
    }
    summarize_unlocked_items();
    // The reset in the failure branches put -1 in the state, so the result is stored again.
    st.state = *result;
    check_new_mu_for_in_use_profiles(card);
    return out;
}

// Never resets the record: the image being written survives every retry.
check_outcome check_save_profile_result(s32 card, s32* result) {
    storage_status_rec& st = storage_status[card];
    st.state = *result;
    check_outcome out = CHECK_DONE;
    switch (*result) {
    case 0:
        storage_status_change_calculations(card);
        break;
    case 1:
        mcard_msg_mu_removed(saving_text(), card);
        out = continue_or_again(mcard_msg_mu_removed_answer);
        break;
    case 2:
        if (is_storage_device_full(card)) {
            *result = st.state = 5;
            out = no_space(card);
            break;
        }
        mcard_msg_no_file(card);
        if (msg_no_file_answer == 1) {
            // The state was set to 2 above, which this call requires. Its return value is not
            // needed: the next round writes again and judges by that result.
            create_new_velk_profile_file(card);
            out = CHECK_AGAIN;
        }
        break;
    case 5:
        out = no_space(card);
        break;
    case 8:
        mcard_msg_incompatible_card(saving_text(), card);
        out = retry_or_done(mcard_msg_incompatible_card_answer);
        break;
    case 9:
        mcard_msg_another_market(saving_text(), card);
        out = retry_or_format(msg_another_market_answer, card);
        break;
    case 10:
        mcard_msg_wrong_device(saving_text(), card);
        out = retry_or_done(mcard_msg_wrong_device_answer);
        break;
    case 11:
        mcard_msg_sys_corrupt(saving_text(), card);
        out = retry_or_format(msg_sys_corrupt_answer, card);
        break;
    default:
        // 4, and every failure without a message of its own (3, 6, 7, unknown): the player
        // must hear that nothing was saved.
        mcard_msg_card_damaged(saving_text(), card);
        out = continue_or_again(mcard_msg_card_damaged_answer);
        break;
    }
    summarize_unlocked_items();
    // A nested create stores its own result in the state, so this write's result is put back until
    // the next round replaces it.
    st.state = *result;
    return out;
}

// The mode picks only the message; it does not reach the card write. Values outside 1 to 4 show
// nothing.
void show_progress(s32 mode, s32 card) {
    switch (mode) {
    case 1:
    case 2: mcard_msg_save(card); break;
    case 3: mcard_msg_create(card); break;
    case 4: mcard_msg_deleting_data(card); break;
    default: break;
    }
}

s32 write_with_messages(s32 card, s32 mode, mc_data_image* image, s32 create, u32* free_blocks,
                        u32* free_files, bool settings) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || !image) return 0;
    set_writing_to_memcard(1);
    // Any value but 0 will do here, since the attempt loop runs only while the result is not 0.
    s32 result = 4;
    for (;;) {
        if (settings) {
            // Repeated on each round, ahead of the progress message and before the image is turned
            // into bytes, so a retry after a card change works from refreshed records.
            update_storage_status();
            save_gsettings(card);
        }
        show_progress(mode, card);
        // A message or a nested write in the last round may have closed the flag.
        set_writing_to_memcard(1);
        // A first failure followed by a 0 passes without a message. On a further round the result
        // still holds the last failure, so the loop runs again, and the bytes are built anew for
        // each attempt.
        for (s32 attempt = 0; attempt < 2 && result != 0; ++attempt) {
            u8 bytes[MC_IMAGE_BYTES];
            write_data_image(*image, bytes);
            result = save_to_memcard2(card, 0, create, MC_FILE_NAME, bytes, MC_IMAGE_BYTES,
                                      free_blocks, free_files);
            // Takes the checksum from the bytes as they stand after the write call, so the image
            // in memory agrees with them.
            std::memcpy(image->checksum, bytes + MC_CHECKSUM_OFFSET, 4);
        }
        if (check_save_profile_result(card, &result) == CHECK_DONE) break;
    }
    mcard_msg_end();
    // mcard_msg_end returns early when no message is open and then leaves the flag as it is, so it
    // is cleared here as well.
    set_writing_to_memcard(0);
    return result == 0 ? 1 : 0;
}

} // namespace

s32 load_from_memcard_w_error(s32 card, s32 mode, mc_data_image* dest, u32* free_blocks,
                              u32* free_files) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || !dest) return 0;
    s32 result = -1;
    for (;;) {
        // If two reads give 4, the damaged-card message appears; when the player retries, up to
        // two more reads follow, and a 0 on the third fills dest and ends the loop. Starting from
        // -1 lets the first read happen.
        for (s32 attempt = 0; attempt < 2 && result != 0; ++attempt) {
            u8 bytes[MC_IMAGE_BYTES];
            result = load_from_memcard2(card, mode, MC_FILE_NAME, bytes, MC_IMAGE_BYTES,
                                        free_blocks, free_files);
            if (result == 0) read_data_image(bytes, MC_IMAGE_BYTES, dest);
        }
        if (check_load_profile_result(card, &result) == CHECK_DONE) break;
    }
    mcard_msg_end();
    return result == 0 ? 1 : 0;
}

s32 save_to_memcard_w_error(s32 card, s32 mode, const char*, mc_data_image* image, s32 create,
                            u32* free_blocks, u32* free_files) {
    return write_with_messages(card, mode, image, create, free_blocks, free_files, false);
}

s32 save_settings_to_memcard_w_error(s32 card, s32 mode, const char*, mc_data_image* image,
                                     s32 create, u32* free_blocks, u32* free_files) {
    return write_with_messages(card, mode, image, create, free_blocks, free_files, true);
}

// ---- saving and loading profiles ----

namespace {
s32* profile_status_of(s32 player) {
    return player == 0 ? &p1_profile_status : &p2_profile_status;
}
s32* profile_device_of(s32 player) {
    return player == 0 ? &p1_profile_device : &p2_profile_device;
}
s32* profile_slot_of(s32 player) {
    return player == 0 ? &p1_profile_slot : &p2_profile_slot;
}

// The loaded profile into its slot of the card image, then the card write.
s32 write_player_profile(s32 player, s32 mode) {
    // The player must be 0 or 1, with a loaded profile and a valid save location. Each refusal
    // clears the write flag, so one raised ahead of the call does not keep the reset waiting.
    if ((player != 0 && player != 1) || *profile_status_of(player) != 1 ||
        !validate_save_location(player)) {
        set_writing_to_memcard(0);
        return 0;
    }
    const s32 card = *profile_device_of(player);
    const s32 slot = *profile_slot_of(player);
    if (card < 0 || card >= NUM_STORAGE_DEVICES || slot < 0 || slot >= PROFILES_PER_CARD) {
        set_writing_to_memcard(0);
        return 0;
    }
    storage_status_rec& st = storage_status[card];
    // Must come before the write, which takes the card's whole image: the other slots and the
    // settings go out again as the record holds them.
    memory_save_profile(player, &st.image.profile[slot]);
    return save_to_memcard_w_error(card, mode, nullptr, &st.image, 0, &st.free_blocks,
                                   &st.free_files);
}
} // namespace

s32 save_profile(s32 player, s32 mode) {
    return write_player_profile(player, mode);
}

// Counts calls of save_both_profiles, including those that find no loaded profile or fail to
// write.
u32 profile_saves_made = 0;

s32 save_both_profiles(s32) {
    ++profile_saves_made;
    // One player's failure does not stop the other's save, but it makes the result 0. The result
    // is also 0 when neither player has a loaded profile, so 1 means at least one write and no
    // failure.
    s32 all = 1;
    bool attempted = false;
    for (s32 player = 0; player < 2; ++player) {
        if (*profile_status_of(player) != 1) continue;
        attempted = true;
        if (!write_player_profile(player, 2)) all = 0;
    }
    return attempted ? all : 0;
}

namespace {
struct psel_save_data {
    qxhdr header;
    s32 player;
    s32 mode;
};
struct load_profile_data {
    qxhdr header;
    s32 player;
    s32 pad;
    const u8* code;
    s32 x;
    s32 y;
};
} // namespace

s32 start_psel_save_profile(s32 player, s32 mode) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_bigstack(PID_PSEL_SAVE_PROFILE, 27, p_psel_save_profile,
                                        sizeof(psel_save_data), &data) ||
        !data)
        return 0;
    // The new process reads these fields through apdata, so they must be filled before its first
    // run.
    auto* d = reinterpret_cast<psel_save_data*>(data);
    d->player = player;
    d->mode = mode;
    return 1;
}

f32 p_psel_save_profile() {
    const auto* d = reinterpret_cast<const psel_save_data*>(apdata);
    const s32 player = d->player == 1 ? 1 : 0;
    const s32 mode = d->mode;
    // With the count at 0 nothing is written. After a save the count is cleared if the other
    // player has no loaded profile; otherwise it stays up for that player's save. The saving flag
    // is dropped in either case.
    if (game_save_loop_count != 0) {
        write_player_profile(player, mode);
        if (*profile_status_of(1 - player) != 1) game_save_loop_count = 0;
    }
    (player == 0 ? p1_select_flags : p2_select_flags) &= ~SEL_PROFILE_SAVING;
    qxproc_die();
}

// Starts p_load_profile and sleeps tick by tick until it reports, so it must be called from a
// process. Returns 0 for a bad player or when the process could not start, else the outcome: 2
// loaded, 3 or 1 not loaded.
s32 load_profile(s32 player, s32 pad, const u8* code, s32 x, s32 y) {
    if (player != 0 && player != 1) return 0;
    qxhdr* data = nullptr;
    const bool started = create_qxproc_generic_bigstack(PID_LOAD_PROFILE, 27, p_load_profile,
                                                        sizeof(load_profile_data), &data) &&
                         data;
    s32& outcome = player == 0 ? p1_profile_load_complete : p2_profile_load_complete;
    *profile_status_of(player) = 0;
    *profile_device_of(player) = *profile_slot_of(player) = -1;
    // 0 means still pending. Without this, the outcome of an earlier load would end the wait below
    // at once.
    outcome = 0;
    if (!started) return 0;
    // The whole struct is assigned, so its header is copied back to keep what creation put there.
    // Only the pointer to code is stored; the caller's bytes must last until the wait ends.
    auto* d = reinterpret_cast<load_profile_data*>(data);
    *d = {d->header, player, pad, code, x, y};
    while (outcome == 0)
        qxproc_sleep(1.0f);
    if (outcome == 2) (player == 0 ? p1_rumble_on : p2_rumble_on) = (player == 0 ? p1_profile : p2_profile).rumble ? 1 : 0;
    return outcome;
}

f32 p_load_profile() {
    const load_profile_data d = *reinterpret_cast<const load_profile_data*>(apdata);
    // With no background scan running, the records could be out of date, so they are refreshed
    // before the search.
    if (!is_memcard_scanner_running()) update_storage_status();
    s32 result = 1, card = -1, slot = -1;
    const plyr_profile* found = scan_storage_for_code(&result, d.player, d.pad, d.code, &card,
                                                      &slot, d.x, d.y);
    s32& outcome = d.player == 0 ? p1_profile_load_complete : p2_profile_load_complete;
    if (result == 2 && found) {
        *profile_status_of(d.player) = 1;
        *profile_device_of(d.player) = card;
        *profile_slot_of(d.player) = slot;
        // The status, card and slot are set before the profile is marked and loaded; the outcome
        // comes last, since it releases the waiting load_profile.
        mark_profile_as_in_use(card, slot);
        memory_load_profile(d.player, found);
        outcome = 2;
    } else {
        *profile_status_of(d.player) = 0;
        *profile_device_of(d.player) = *profile_slot_of(d.player) = -1;
        // Result 3 from the search is passed on as it is; anything else without a loaded profile
        // is reported as 1.
        outcome = result == 3 ? 3 : 1;
    }
    qxproc_die();
}

s32 check_for_profiles() {
    // Refreshes the records only when the scanner is not doing so, a camera exists and the display
    // is on; otherwise the count comes from the records as they are.
    if (!is_memcard_scanner_running() && Camera && !display_off) update_storage_status();
    return count_all_profiles() > 0 ? 1 : 0;
}
