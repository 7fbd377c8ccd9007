// Writes the loading picture as a C++ source: 256 x 256 palette indices in row order and a
// palette of 256 colours (red in bits 0-4, green 5-9, blue 10-14).
//
// The picture: a round emblem, a bevelled metal ring around a disc split by an S-curve into a
// cold half and a hot half, each with an eye of the other colour, on black. Every boundary has
// a black seam, so each pixel fades to black along its own colour ramp (the palette holds one
// ramp per material) and edges stay smooth in 8-bit indices.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr double kCentre = 127.5;
constexpr double kDisc = 100.0;     // the split disc
constexpr double kRingIn = 104.0;   // the ring
constexpr double kRingOut = 120.0;
constexpr double kHaloIn = 122.5;   // the glow around it
constexpr double kSeam = 1.6;       // black seam half-width, pixels

enum Region { BLACK, RING, HOT, COLD };

// Palette layout: 0 black, 1..95 hot ramp, 96..191 cold ramp, 192..255 metal ramp.
constexpr int kHotFirst = 1, kHotCount = 95;
constexpr int kColdFirst = 96, kColdCount = 96;
constexpr int kMetalFirst = 192, kMetalCount = 64;

struct Stop {
    double t, r, g, b;
};

void ramp(const Stop* stops, int n, double t, double out[3]) {
    for (int i = 1; i < n; ++i) {
        if (t <= stops[i].t || i == n - 1) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            const double f = std::clamp((t - a.t) / (b.t - a.t), 0.0, 1.0);
            out[0] = a.r + (b.r - a.r) * f;
            out[1] = a.g + (b.g - a.g) * f;
            out[2] = a.b + (b.b - a.b) * f;
            return;
        }
    }
}

constexpr Stop kHot[] = {{0, 0, 0, 0}, {0.35, 0.6, 0.05, 0}, {0.65, 1, 0.45, 0.05}, {0.85, 1, 0.8, 0.3}, {1, 1, 1, 0.85}};
constexpr Stop kCold[] = {{0, 0, 0, 0}, {0.4, 0.05, 0.15, 0.45}, {0.75, 0.25, 0.6, 0.9}, {1, 0.85, 0.95, 1}};
constexpr Stop kMetal[] = {{0, 0, 0, 0}, {0.6, 0.5, 0.48, 0.45}, {1, 0.97, 0.95, 0.9}};

unsigned short pack(const double c[3]) {
    auto five = [](double v) { return unsigned(std::lround(std::clamp(v, 0.0, 1.0) * 31.0)); };
    return static_cast<unsigned short>(five(c[0]) | five(c[1]) << 5 | five(c[2]) << 10);
}

// Region of a point (x right, y down, from the centre).
Region region_at(double x, double y) {
    const double r = std::hypot(x, y);
    if (r >= kHaloIn) return HOT; // the glow: hot, faint
    if (r >= kRingOut) return BLACK;
    if (r >= kRingIn) return RING;
    if (r >= kDisc) return BLACK;
    const double half = kDisc / 2, eye = kDisc / 7;
    const double up = std::hypot(x, y + half), down = std::hypot(x, y - half);
    if (up < eye) return HOT;
    if (down < eye) return COLD;
    if (up < half) return COLD;
    if (down < half) return HOT;
    return x < 0 ? COLD : HOT;
}

bool on_seam(double x, double y, Region here) {
    static const double kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7, 0.7}, {-0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}};
    for (const auto& d : kDirs)
        if (region_at(x + d[0] * kSeam, y + d[1] * kSeam) != here) return true;
    return false;
}

// Brightness 0..1 of a point inside its region.
double shade(Region reg, double x, double y) {
    const double r = std::hypot(x, y);
    const double light = r > 0 ? -(x + y) / (r * 1.41421356) : 0; // from the top left
    switch (reg) {
    case RING: {
        const double t = (r - kRingIn) / (kRingOut - kRingIn);
        const double bevel = 1 - 0.6 * (2 * t - 1) * (2 * t - 1);
        return std::clamp(bevel * (0.62 + 0.38 * light), 0.0, 1.0);
    }
    case HOT:
    case COLD: {
        if (r >= kHaloIn) return std::clamp(0.42 * std::exp(-(r - kHaloIn) / 5.0), 0.0, 1.0);
        const double half = kDisc / 2;
        const double eye_y = reg == HOT ? half : -half;
        const double d = std::hypot(x, y - eye_y);
        if (d < kDisc / 7) return 0.97 - 0.25 * d / (kDisc / 7);
        const double v = 1.0 - 0.55 * d / kDisc;
        return std::clamp(v * (0.88 + 0.12 * (-(x + y) / (kDisc * 1.41421356))), 0.2, 1.0);
    }
    default: return 0;
    }
}

int index_of(Region reg, double v) {
    if (v <= 0) return 0;
    switch (reg) {
    case HOT: return kHotFirst + int(std::lround(v * (kHotCount - 1)));
    case COLD: return kColdFirst + int(std::lround(v * (kColdCount - 1)));
    case RING: return kMetalFirst + int(std::lround(v * (kMetalCount - 1)));
    default: return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_loading_image OUTPUT.cpp\n");
        return 2;
    }
    unsigned short palette[256] = {};
    for (int i = 0; i < kHotCount; ++i) {
        double c[3];
        ramp(kHot, 5, double(i) / (kHotCount - 1), c);
        palette[kHotFirst + i] = pack(c);
    }
    for (int i = 0; i < kColdCount; ++i) {
        double c[3];
        ramp(kCold, 4, double(i) / (kColdCount - 1), c);
        palette[kColdFirst + i] = pack(c);
    }
    for (int i = 0; i < kMetalCount; ++i) {
        double c[3];
        ramp(kMetal, 3, double(i) / (kMetalCount - 1), c);
        palette[kMetalFirst + i] = pack(c);
    }

    constexpr int kSub = 4;
    std::vector<unsigned char> image(kSize * kSize);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double sum[4] = {};
            int count[4] = {};
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double x = px + (sx + 0.5) / kSub - kCentre;
                    const double y = py + (sy + 0.5) / kSub - kCentre;
                    const Region reg = region_at(x, y);
                    if (reg == BLACK || on_seam(x, y, reg)) continue;
                    sum[reg] += shade(reg, x, y);
                    ++count[reg];
                }
            int best = BLACK;
            for (int reg = RING; reg <= COLD; ++reg)
                if (count[reg] > count[best]) best = reg;
            image[py * kSize + px] =
                static_cast<unsigned char>(best == BLACK ? 0 : index_of(Region(best), sum[best] / (kSub * kSub)));
        }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by render/tools/make_loading_image.cpp; do not edit.\n"
                      "#include \"render/image.h\"\n\n"
                      "alignas(32) u16 loading_palette[LOADING_PALETTE_ENTRIES] = {\n");
    for (int i = 0; i < 256; ++i) std::fprintf(out, "0x%04X,%s", palette[i], i % 12 == 11 ? "\n" : "");
    std::fprintf(out, "};\n\nalignas(32) u8 loading_image[LOADING_IMAGE_SIZE] = {\n");
    for (int i = 0; i < kSize * kSize; ++i) std::fprintf(out, "%d,%s", image[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
