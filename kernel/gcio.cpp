/*
 * Swaps the kit's file functions in place, holding one saved copy for the way back.
 */
#include "kernel/gcio.h"

#include "kernel/io.h"

namespace {
RwFileFunctions saved_fs;
bool fs_saved = false;
} // namespace

RwFileFunctions* set_usb_fs() {
    RwFileFunctions* fs = RwOsGetFileInterface();
    // A second install must not save the usb_ entries over the originals.
    if (!fs_saved) {
        saved_fs = *fs;
        fs_saved = true;
    }
    *fs = RwFileFunctions{usb_fexist, usb_fopen, usb_fclose, usb_fread, usb_fwrite, usb_fgets,
                          usb_fputs,  usb_feof,  usb_fseek,  usb_fflush, usb_ftell};
    return fs;
}

void restore_std_fs() {
    if (!fs_saved) return;
    *RwOsGetFileInterface() = saved_fs;
    fs_saved = false;
}
