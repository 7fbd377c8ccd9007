/*
 * Loads the card icon file into a fixed buffer and offers its picture only when the length is
 * right.
 */
#include "persist/gcmcicon.h"

#include "assets/qx_catalogue.h"

u8 icon_buffer[ICON_BUFFER_BYTES] = {};
u32 icon_length = 0;

namespace {
bool g_icon_read = false;
}

void load_icon_data() {
    // Cleared before the open, so a failed reload cannot hand out the earlier picture.
    g_icon_read = false;
    icon_length = 0;
    const ssf_dir_entry* file = qx_file_open(&sec_title, "rb", QX_KIND_SECTION);
    if (!file) return;
    icon_length = qx_file_length(file);
    if (icon_length <= ICON_BUFFER_BYTES)
        g_icon_read = icon_length > 0 && qx_file_read(icon_buffer, icon_length, 1, file) == 1;
    qx_file_close(file);
}

const u8* card_icon_picture() {
    return g_icon_read && icon_length == ICON_FILE_BYTES ? icon_buffer + ICON_HEADER_BYTES : nullptr;
}
