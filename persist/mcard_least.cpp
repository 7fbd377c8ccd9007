/*
 * Keeps the storage records in step with cards going in and out, without messages, saves or a
 * scanner process; the save calls report 0, meaning not written.
 */
#include "persist/mcard_least.h"

#include "persist/gcmcard.h"
#include "persist/memcard.h"

void insert_mu(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    reset_storage_device_status_structure(card);
    storage_status_rec& st = storage_status[card];
    u8 bytes[MC_IMAGE_BYTES];
    // The state takes the read's result, and the free counts are handed to the same call. The full
    // check below needs them: result 2 with 0 free blocks becomes 5.
    st.state = load_from_memcard2(card, 0, MC_FILE_NAME, bytes, MC_IMAGE_BYTES, &st.free_blocks,
                                  &st.free_files);
    if (st.state == 0) {
        read_data_image(bytes, MC_IMAGE_BYTES, &st.image);
        storage_status_change_calculations(card);
    } else if (st.state == 2 && is_storage_device_full(card)) {
        st.state = 5;
    }
}

void remove_mu(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES) return;
    reset_storage_device_status_structure(card);
    storage_status_rec& st = storage_status[card];
    st.state = 1;
    st.label[0] = 0;
    st.free_blocks = st.free_files = 0;
}

void reset_ppwls_timeout() {}

s32 is_memcard_scanner_running() {
    return 0;
}

s32 save_to_memcard_w_error(s32, s32, const char*, mc_data_image*, s32, u32*, u32*) {
    return 0;
}

s32 save_settings_to_memcard_w_error(s32, s32, const char*, mc_data_image*, s32, u32*, u32*) {
    return 0;
}
