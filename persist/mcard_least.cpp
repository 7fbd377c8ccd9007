#include "persist/mcard_least.h"

s32 update_storage_status() {
    return 0;
}

s32 is_memcard_scanner_running() {
    return 0;
}

s32 save_to_memcard_w_error(s32, s32, const char*, mc_data_image*, s32, u32*, u32*) {
    return 0;
}

s32 save_settings_to_memcard_w_error(s32, s32, const char*, mc_data_image*, s32, u32*, u32*) {
    return 0;
}
