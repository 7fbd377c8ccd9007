// The panel and the edge are one-texel pictures (8 x 8 texels of one colour, nominal size 1 x 1)
// that the window scales to its width and height; the panel's own alpha shows the scene through
// a little, and the backdrop (the same picture at alpha 165) darkens the rest of the frame. The
// picture is a 64 x 64 memory card: a slate body with a bevelled edge, a cut corner, gold
// contacts and a red label.
#include "content/message_window_art.h"

#include <cstdlib>

namespace content {

namespace {

texture_desc solid(const char* name, u8 r, u8 g, u8 b, u8 a) {
    texture_desc t;
    t.name = name;
    t.width = t.height = 8;
    t.original_width = t.original_height = 1;
    t.rgba.resize(8 * 8 * 4);
    for (size_t i = 0; i < t.rgba.size(); i += 4) {
        t.rgba[i] = r;
        t.rgba[i + 1] = g;
        t.rgba[i + 2] = b;
        t.rgba[i + 3] = a;
    }
    return t;
}

texture_desc card_picture() {
    texture_desc t;
    t.name = "mc_card";
    t.width = t.height = t.original_width = t.original_height = 64;
    t.rgba.assign(64 * 64 * 4, 0);
    auto put = [&](int x, int y, u8 r, u8 g, u8 b) {
        u8* p = &t.rgba[(size_t(y) * 64 + size_t(x)) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    // Rows top first: the body spans x 12..51, y 5..58, the top-right corner cut off.
    for (int y = 5; y <= 58; ++y)
        for (int x = 12; x <= 51; ++x) {
            if (x - 40 > y - 5) continue; // the cut corner
            const bool edge = x <= 13 || x >= 50 || y <= 6 || y >= 57 || x - 40 >= y - 7;
            if (edge) put(x, y, 168, 178, 198);
            else put(x, y, 62, 70, 90);
        }
    // Gold contacts under the top edge.
    for (int c = 0; c < 5; ++c)
        for (int y = 10; y <= 18; ++y)
            for (int x = 17 + c * 5; x <= 19 + c * 5; ++x) put(x, y, 222, 184, 84);
    // The label with two lines of "writing".
    for (int y = 28; y <= 52; ++y)
        for (int x = 17; x <= 46; ++x) {
            const bool line = (y == 36 || y == 37 || y == 43 || y == 44) && x >= 21 && x <= 42;
            if (line) put(x, y, 250, 236, 226);
            else put(x, y, 192, 52, 44);
        }
    return t;
}

} // namespace

bool message_window_art(u32 entry, texture_desc* out) {
    switch (entry) {
    case 0x54:
        *out = solid("mc_panel", 18, 26, 58, 222);
        return true;
    case 0x55:
        *out = solid("mc_edge", 226, 190, 96, 255);
        return true;
    case 0x57:
        *out = card_picture();
        return true;
    default:
        return false;
    }
}

} // namespace content
