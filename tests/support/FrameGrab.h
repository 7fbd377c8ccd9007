#pragma once
// The frame presented last, read back for a test; with GAME_TEST_DUMP=<prefix> it is also written
// as <prefix><name>.tga.
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"

#include <cstdlib>
#include <string>
#include <vector>

inline bool grab_frame(const std::string& name, std::vector<u8>* rgb, int* w, int* h) {
    if (!gx_read_frame_rgb(rgb, w, h)) return false;
    if (const char* dump = std::getenv("GAME_TEST_DUMP"))
        host::write_tga_rgb(std::string(dump) + name + ".tga", *w, *h, rgb->data());
    return true;
}
