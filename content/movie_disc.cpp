/*
 * Turns the movie table into finished files, with every picture and sound computed from the row.
 * The name is hashed into a seed, style_for draws the look from it, and movie_source_for binds
 * that look to a picture callback and attaches the sound. write_movie_disc lets worker threads
 * take movies from a shared list, hashes each source into a key, and skips encoding when the
 * stored key and file size still match. Pictures can be drawn in any order, since each depends on
 * its number and not on the one before. draw_picture and movie_picture_number must agree on the
 * block constants.
 */
#include "content/movie_disc.h"

#include <opus.h>
#include <vpx/vpx_codec.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "content/font_sheets.h"
#include "content/sound_synth.h"

namespace content {
namespace {

// Bump when the pictures, the sound or the file layout change in a way the key cannot see.
constexpr const char* kMovieWriterVersion = "movies 1";

// A row's position picks its tune in movie_sound, so moving or inserting a row changes the sound,
// and thereby the key, of the sounding rows that shift.
const std::vector<movie_desc> kMovies = {
    {"vezhrak", 1, 12},  {"vorlo", 1, 12},   {"intro", 1, 40},   {"history", 1, 16},
    {"cooking", 1, 10},  {"vorloe3", 1, 10}, {"tuskem", 1, 10},  {"birdbat", 0, 8},
    {"blade1", 0, 8},    {"greencav", 0, 8}, {"icepalac", 0, 8}, {"promofmv", 0, 14},
    {"zogmar1", 0, 8},   {"vezhrclo", 0, 8}, {"templeru", 0, 8}, {"tental", 0, 8},
    {"time", 1, 12},     {"unseen", 1, 10},  {"canvaste", 0, 6}, {"dragonfl", 0, 8},
    {"vezhrhel", 1, 10}, {"vyrntest", 0, 6}, {"logo", 1, 6},
};

// FNV-1a: each byte is xored in before the multiply. The running hash is passed in and returned,
// so calls can be chained to cover several fields, and their order matters.
u64 fnv(u64 h, const void* data, std::size_t n) {
    const u8* p = static_cast<const u8*>(data);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}
u64 fnv(u64 h, const std::string& s) {
    return fnv(h, s.data(), s.size());
}

struct rgb {
    float r, g, b;
};

// Takes the hue in degrees and wraps it, so callers may add offsets freely. For example (210, 0.5,
// 0.8) gives c = 0.4, x = 0.2 and m = 0.4, and sector 3 yields (0.4, 0.6, 0.8).
rgb hsv(float h, float s, float v) {
    h = std::fmod(h, 360.0f);
    // fmod keeps the sign of its argument, so -30 stays -30 and has to be lifted to 330 before the
    // sector is chosen.
    if (h < 0) h += 360.0f;
    const float c = v * s, x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f)), m = v - c;
    rgb o{};
    switch (int(h / 60.0f)) {
    case 0:
        o = {c, x, 0};
        break;
    case 1:
        o = {x, c, 0};
        break;
    case 2:
        o = {0, c, x};
        break;
    case 3:
        o = {0, x, c};
        break;
    case 4:
        o = {x, 0, c};
        break;
    default:
        o = {c, 0, x};
        break;
    }
    return {o.r + m, o.g + m, o.b + m};
}

// The movie's own look, drawn from its name.
struct shape {
    int kind; // 0 disc, 1 ring, 2 square, 3 triangle
    // Lengths are in pixels of the 640 x 448 picture and are rescaled when drawn. The centre is
    // (cx, cy), swinging by ax and ay at wx and wy radians a second from phases px and py; spin is
    // also in radians a second.
    float size, cx, cy, ax, ay, wx, wy, px, py, spin;
    rgb colour;
};

struct style {
    rgb from, to;
    float angle, scroll;
    shape shapes[6];
};

// A 64-bit linear congruential generator. The low bits of such a generator repeat quickly, so the
// result comes from the top 24, which a float holds exactly; it is at least 0 and below 1.
struct rng {
    u64 s;
    float next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return float((s >> 40) & 0xFFFFFF) / float(0x1000000);
    }
    float in(float a, float b) { return a + (b - a) * next(); }
};

// Each draw advances the one generator, so adding, removing or moving a draw changes the values
// that follow it and therefore the look of every movie.
style style_for(const movie_desc& d) {
    rng r{fnv(0xCBF29CE484222325ull, d.name)};
    style s{};
    const float hue = r.in(0, 360);
    s.from = hsv(hue, r.in(0.6f, 0.9f), r.in(0.18f, 0.35f));
    s.to = hsv(hue + r.in(40, 90), r.in(0.5f, 0.85f), r.in(0.55f, 0.8f));
    s.angle = r.in(0, 6.2831853f);
    s.scroll = r.in(0.05f, 0.15f);
    for (shape& sh : s.shapes) {
        sh.kind = int(r.next() * 4) & 3;
        sh.size = r.in(28, 80);
        // With the swing added, a centre can lie anywhere from x = -40 (160 - 200) to 680 (480 +
        // 200), so shapes may leave the picture and draw_picture has to clip them.
        sh.cx = r.in(160, 480);
        sh.cy = r.in(130, 320);
        sh.ax = r.in(60, 200);
        sh.ay = r.in(40, 130);
        sh.wx = r.in(0.3f, 1.2f);
        sh.wy = r.in(0.3f, 1.2f);
        sh.px = r.in(0, 6.28f);
        sh.py = r.in(0, 6.28f);
        sh.spin = r.in(-1.5f, 1.5f);
        // The hue lies within 60 degrees of the opposite of the gradient's first colour, which
        // keeps the shapes distinct from the background.
        sh.colour = hsv(hue + 180 + r.in(-60, 60), r.in(0.55f, 0.9f), r.in(0.8f, 1.0f));
    }
    return s;
}

float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Signed distance (pixels) from a shape's edge, negative inside.
float distance(const shape& sh, float x, float y, float angle) {
    // The point is turned into the shape's own axes. Only the square and the triangle use u and v,
    // as turning a disc or ring changes nothing.
    const float c = std::cos(angle), s = std::sin(angle);
    const float u = c * x + s * y, v = -s * x + c * y;
    switch (sh.kind) {
    case 0:
        return std::sqrt(x * x + y * y) - sh.size;
    case 1:
        // The band reaches a quarter of the size to either side of the circle, so the ring spans
        // 0.75 to 1.25 times the size, the widest of the four kinds.
        return std::fabs(std::sqrt(x * x + y * y) - sh.size) - sh.size * 0.25f;
    case 2:
        return std::max(std::fabs(u), std::fabs(v)) - sh.size * 0.8f;
    default: {
        // An equilateral triangle: three half-planes at the inradius (half the size).
        float d = -1e9f;
        // The edge normals point at 90, 210 and 330 degrees. Taking the largest of the three
        // distances intersects the half-planes, so a point is inside only when it is behind all
        // three edges.
        for (float n : {1.5707963f, 3.6651914f, 5.7595865f})
            d = std::max(d, u * std::cos(n) + v * std::sin(n) - sh.size * 0.5f);
        return d;
    }
    }
}

struct frame {
    u32 w, h;
    std::vector<float> px; // rgb, 0..1
    // Moves the pixel towards c by the fraction a. There is no bounds check, so callers clip x and
    // y first.
    void blend(u32 x, u32 y, const rgb& c, float a) {
        float* p = &px[(std::size_t(y) * w + x) * 3];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
};

// An unknown record falls back to the first sheet, so null comes back only when there are no
// sheets at all.
const font_sheet* sheet_named(const char* record) {
    for (const font_sheet& s : font_sheets())
        if (s.record == record) return &s;
    return font_sheets().empty() ? nullptr : &font_sheets().front();
}

// Skips control characters and adds up the same advances as draw_text, so centred and
// right-aligned text lands where it was measured.
float text_width(const font_sheet& f, const std::string& text, float scale) {
    float w = 0;
    for (unsigned char ch : text)
        if (ch >= 32) w += f.glyphs[ch - 32].width * scale;
    return w;
}

// Draws text with its top left at (x, y), scaled, sampling the sheet's coverage bilinearly.
void draw_text(frame& fr, const font_sheet& f, const std::string& text, float x, float y,
               float scale, const rgb& colour, float alpha) {
    if (alpha <= 0) return;
    const u32 rows = f.line_height - 1;
    // Samples one glyph at a position in sheet pixels relative to its top left. Each sheet row
    // takes line_height + 1 pixels after a one-pixel offset, so with a line height of 24, row 2
    // starts at 2 * 25 + 1 = 51.
    auto coverage = [&](float sx, float sy, const font_glyph& g) {
        const u32 top = g.row * (f.line_height + 1) + 1;
        // Pixel centres lie at halves, so the shift makes whole numbers fall on centres and the
        // fraction become the blend weight.
        sx -= 0.5f;
        sy -= 0.5f;
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const float fx = sx - x0, fy = sy - y0;
        auto at = [&](int gx, int gy) -> float {
            // Reads outside the glyph's own box count as empty, otherwise the bilinear filter
            // would pick up the neighbouring glyph at the edges.
            if (gx < 0 || gy < 0 || gx >= int(g.width) || gy >= int(rows)) return 0.0f;
            return f.rgba[(std::size_t(top + gy) * f.width + g.x + gx) * 4 + 3] / 255.0f;
        };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
               (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    };
    float pen = x;
    for (unsigned char ch : text) {
        if (ch < 32) continue;
        const font_glyph& g = f.glyphs[ch - 32];
        // The pen keeps its fraction between letters, so rounding does not build up along a line;
        // the extra pixel covers a partly filled last column.
        const int x0 = int(pen), x1 = int(pen + g.width * scale) + 1;
        const int y0 = int(y), y1 = int(y + rows * scale) + 1;
        for (int py = std::max(y0, 0); py < std::min<int>(y1, int(fr.h)); ++py)
            for (int px = std::max(x0, 0); px < std::min<int>(x1, int(fr.w)); ++px) {
                // Maps the centre of the output pixel back to the sheet: at scale 2, the pixel 3
                // to the right of the pen samples 3.5 / 2 = 1.75.
                const float a = coverage((px + 0.5f - pen) / scale, (py + 0.5f - y) / scale, g);
                if (a > 0) fr.blend(u32(px), u32(py), colour, a * alpha);
            }
        pen += g.width * scale;
    }
}

// Picture 1835 gives 01:01:05, as 1835 / 1800 = 1, 61 % 60 = 1 and 1835 % 30 = 5. The largest u32
// needs 13 characters, which fits the buffer.
std::string time_code(u32 n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", n / (kMovieFps * 60), n / kMovieFps % 60,
                  n % kMovieFps);
    return buf;
}

// The position and size must stay even, because the chroma planes use half of them. Sixteen bits
// can tell 65536 pictures apart.
constexpr u32 kBlockX = 16, kBlockY = 416, kBlock = 16, kBits = 16;

// Paints in floating-point RGB from back to front, then converts to planar 4:2:0. yuv must hold w
// * h * 3 / 2 bytes, laid out as Y, U, V without padding.
void draw_picture(const movie_desc& d, const style& st, u32 w, u32 h, u32 n, u8* yuv) {
    frame fr{w, h, std::vector<float>(std::size_t(w) * h * 3)};
    const float t = float(n) / kMovieFps;
    // The scrolling gradient, as a triangle wave along the movie's direction.
    const float ca = std::cos(st.angle) / float(w), sa = std::sin(st.angle) / float(w);
    for (u32 y = 0; y < h; ++y) {
        float* p = &fr.px[std::size_t(y) * w * 3];
        for (u32 x = 0; x < w; ++x, p += 3) {
            float g = x * ca + y * sa + t * st.scroll;
            // The direction may point left or up and make g negative; subtracting the floor still
            // brings it into 0 to 1.
            g -= std::floor(g);
            // Rises to 1 at g = 0.5 and falls back to 0, so the colours meet without a seam where
            // g wraps.
            const float k = g < 0.5f ? 2 * g : 2 - 2 * g;
            p[0] = st.from.r + (st.to.r - st.from.r) * k;
            p[1] = st.from.g + (st.to.g - st.from.g) * k;
            p[2] = st.from.b + (st.to.b - st.from.b) * k;
        }
    }
    const float sx = float(w) / kMovieWidth, sy = float(h) / kMovieHeight;
    for (const shape& sh : st.shapes) {
        const float cx = (sh.cx + sh.ax * std::sin(sh.wx * t + sh.px)) * sx;
        const float cy = (sh.cy + sh.ay * std::sin(sh.wy * t + sh.py)) * sy;
        shape s = sh;
        // Centres stretch with each axis, but the size uses the smaller factor, so a disc stays
        // round in a picture of other proportions.
        s.size = sh.size * std::min(sx, sy);
        // The box must contain the whole shape: the ring reaches 1.25 times the size and a
        // square's corner about 1.13, and the 2 pixels leave room for the soft edge.
        const float reach = s.size * 1.6f + 2;
        const float angle = sh.spin * t;
        for (int y = std::max(0, int(cy - reach)); y < std::min(int(h), int(cy + reach) + 1); ++y)
            for (int x = std::max(0, int(cx - reach)); x < std::min(int(w), int(cx + reach) + 1);
                 ++x) {
                // Turns distance into coverage over one pixel: 0.5 on the edge, 1 from half a
                // pixel inside and 0 from half a pixel outside.
                const float a = clamp01(0.5f - distance(s, x + 0.5f - cx, y + 0.5f - cy, angle));
                if (a > 0) fr.blend(u32(x), u32(y), s.colour, a * 0.92f);
            }
    }
    const font_sheet* title = sheet_named("font_morviksilver44_data");
    const font_sheet* small = sheet_named("font_wexlingray24_data");
    const rgb white{1, 1, 1}, black{0, 0, 0};
    if (title && small) {
        std::string name = d.name;
        for (char& c : name)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (t < 2.0f) {
            // Fades in over 0.3 s and out over the last 0.4 s. At t = 1.8 the alpha is 0.2 / 0.4 =
            // 0.5, and the picture is dimmed to 0.725 of its brightness.
            const float a = clamp01(t / 0.3f) * clamp01((2.0f - t) / 0.4f);
            for (float& v : fr.px)
                v *= 1.0f - 0.55f * a;
            const float scale = 2.0f * std::min(sx, sy);
            const float tw = text_width(*title, name, scale);
            const float ty = h * 0.5f - title->line_height * scale * 0.5f;
            // The black copy goes first, offset down and to the right, so that it lies behind the
            // white text as a shadow.
            draw_text(fr, *title, name, (w - tw) * 0.5f + 3, ty + 3, scale, black, a * 0.6f);
            draw_text(fr, *title, name, (w - tw) * 0.5f, ty, scale, white, a);
        } else {
            const float a = clamp01((t - 2.0f) / 0.4f);
            draw_text(fr, *small, name, 26 * sx, 22 * sy, std::min(sx, sy), black, a * 0.6f);
            draw_text(fr, *small, name, 24 * sx, 20 * sy, std::min(sx, sy), white, a);
        }
        const std::string tc = time_code(n);
        const float scale = std::min(sx, sy);
        const float tw = text_width(*small, tc, scale);
        draw_text(fr, *small, tc, w - tw - 22 * sx, h - 44 * sy, scale, black, 0.6f);
        draw_text(fr, *small, tc, w - tw - 24 * sx, h - 46 * sy, scale, white, 1.0f);
    }
    // BT.601 video range; chroma from each 2 x 2 block.
    u8* Y = yuv;
    u8* U = yuv + std::size_t(w) * h;
    u8* V = U + std::size_t(w / 2) * (h / 2);
    auto to8 = [](float v) { return u8(std::lround(std::min(255.0f, std::max(0.0f, v)))); };
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const float* p = &fr.px[(std::size_t(y) * w + x) * 3];
            // The weights add up to 219, so black gives 16 and white 235.
            Y[std::size_t(y) * w + x] = to8(16 + 65.481f * p[0] + 128.553f * p[1] + 24.966f * p[2]);
        }
    for (u32 y = 0; y < h / 2; ++y)
        for (u32 x = 0; x < w / 2; ++x) {
            float r = 0, g = 0, b = 0;
            for (u32 k = 0; k < 4; ++k) {
                // k walks the 2 x 2 block, with k / 2 as the row and k % 2 as the column.
                const float* p = &fr.px[(std::size_t(2 * y + k / 2) * w + 2 * x + k % 2) * 3];
                r += p[0] * 0.25f;
                g += p[1] * 0.25f;
                b += p[2] * 0.25f;
            }
            // The weights in each chroma row cancel out, so any grey gives exactly 128.
            U[std::size_t(y) * (w / 2) + x] = to8(128 - 37.797f * r - 74.203f * g + 112.0f * b);
            V[std::size_t(y) * (w / 2) + x] = to8(128 + 112.0f * r - 93.786f * g - 18.214f * b);
        }
    // The block pattern, in place of whatever lies under it.
    if (w >= kBlockX + kBits * kBlock && h >= kBlockY + kBlock)
        for (u32 bit = 0; bit < kBits; ++bit) {
            // Written straight into the planes after the conversion, so the levels are exact. For
            // n = 5 the blocks 13 and 15 are light; bits above the sixteenth are dropped.
            const bool one = (n >> (kBits - 1 - bit)) & 1;
            const u32 x0 = kBlockX + bit * kBlock;
            for (u32 y = kBlockY; y < kBlockY + kBlock; ++y)
                for (u32 x = x0; x < x0 + kBlock; ++x)
                    Y[std::size_t(y) * w + x] = one ? 235 : 16;
            for (u32 y = kBlockY / 2; y < (kBlockY + kBlock) / 2; ++y)
                for (u32 x = x0 / 2; x < (x0 + kBlock) / 2; ++x) {
                    U[std::size_t(y) * (w / 2) + x] = 128;
                    V[std::size_t(y) * (w / 2) + x] = 128;
                }
        }
}

// Hashes what decides the encoded bytes. The settings go in as raw memory, so that struct has to
// stay plain values for the key to repeat from run to run.
u64 movie_key(const movie_desc& d, const movie_source& src, const movie_settings& set) {
    u64 h = fnv(0xCBF29CE484222325ull, kMovieWriterVersion);
    h = fnv(h, d.name);
    h = fnv(h, &d.audio, sizeof d.audio);
    h = fnv(h, &d.seconds, sizeof d.seconds);
    h = fnv(h, &set, sizeof set);
    h = fnv(h, vpx_codec_version_str());
    h = fnv(h, opus_get_version_string());
    std::vector<u8> yuv(std::size_t(src.width) * src.height * 3 / 2);
    // A 6 s movie is sampled at pictures 0, 90 and 179. The title card shows in none of them, its
    // alpha being 0 at picture 0, so a change to it needs a new kMovieWriterVersion.
    for (u32 n : {0u, src.pictures / 2, src.pictures - 1}) {
        src.picture(n, yuv.data());
        h = fnv(h, yuv.data(), yuv.size());
    }
    return fnv(h, src.sound.data(), src.sound.size() * sizeof(s16));
}

// Writes beside the target and renames over it, so a partly written file does not appear under the
// final name. The inner block closes the stream before the rename.
bool write_file(const std::filesystem::path& path, const void* data, std::size_t n) {
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(static_cast<const char*>(data), std::streamsize(n))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

} // namespace

const std::vector<movie_desc>& disc_movies() {
    return kMovies;
}

// Matches the exact name and returns null when there is none. The pointer refers to the static
// table, so it stays valid.
const movie_desc* find_disc_movie(const std::string& name) {
    for (const movie_desc& d : kMovies)
        if (name == d.name) return &d;
    return nullptr;
}

movie_settings disc_movie_settings() {
    return movie_settings{};
}

std::vector<s16> movie_sound(const movie_desc& d, u32 frames) {
    if (!d.audio) return {};
    // A name outside the table still gets a repeatable tune, numbered 0 to 996 from its hash; a
    // table name is then given its row position instead.
    u32 index = u32(fnv(0xCBF29CE484222325ull, d.name) % 997);
    for (u32 i = 0; i < kMovies.size(); ++i)
        if (std::string(kMovies[i].name) == d.name) index = i;
    synth_request q;
    q.kind = "tune";
    q.bank = 200 + index;
    q.row = index;
    q.entry = index;
    const synth_sound score = synth_row(q);
    const std::vector<float>& l = score.left;
    const std::vector<float>& r = score.right.empty() ? score.left : score.right;
    std::vector<s16> out(std::size_t(frames) * 2);
    const float fade = 48000.0f; // the last second fades out
    for (u32 i = 0; i < frames; ++i) {
        // 32 kHz to 48 kHz, linearly.
        const float at = float(i) * float(kSynthRate) / 48000.0f;
        // With a 32 kHz score, output frame 4 reads position 2.67, two thirds of the way from
        // sample 2 to sample 3.
        const std::size_t k = std::size_t(at);
        const float f = at - float(k);
        auto sample = [&](const std::vector<float>& s) {
            // The last sample has no neighbour to blend with, and anything past the end of the
            // score is silence.
            if (k + 1 >= s.size()) return k < s.size() ? s[k] : 0.0f;
            return s[k] + (s[k + 1] - s[k]) * f;
        };
        // The 0.6 leaves headroom for the click. With 24000 frames left the factor is 0.5 * 0.6 =
        // 0.3.
        const float env = std::min(1.0f, float(frames - i) / fade) * 0.6f;
        float vl = sample(l) * env, vr = sample(r) * env;
        const u32 in_second = i % 48000;
        // 96 samples hold six cycles of 3 kHz, decaying linearly. The click is added after the
        // envelope, so it stays equally loud through the fade-out.
        if (in_second < 96) {
            const float click = 0.5f * std::sin(6.2831853f * 3000.0f * in_second / 48000.0f) *
                                (1.0f - in_second / 96.0f);
            vl += click;
            vr += click;
        }
        // Score and click together can exceed 1, so the sum is clamped before scaling to stay
        // within s16.
        out[2 * i] = s16(std::lround(std::max(-1.0f, std::min(1.0f, vl)) * 32767.0f));
        out[2 * i + 1] = s16(std::lround(std::max(-1.0f, std::min(1.0f, vr)) * 32767.0f));
    }
    return out;
}

movie_source movie_source_for(const movie_desc& d, u32 width, u32 height, u32 pictures) {
    movie_source src;
    src.width = width ? width : kMovieWidth;
    src.height = height ? height : kMovieHeight;
    src.fps = kMovieFps;
    src.pictures = pictures ? pictures : d.seconds * kMovieFps;
    const style st = style_for(d);
    const u32 w = src.width, h = src.height;
    // The callback keeps a pointer to the description but its own copy of the style, so d must
    // outlive the returned source; rows of the static table do.
    const movie_desc* desc = &d;
    src.picture = [desc, st, w, h](u32 n, u8* yuv) { draw_picture(*desc, st, w, h, n, yuv); };
    // Each picture lasts 48000 / 30 = 1600 sound frames, so 180 pictures need 288000. The product
    // is taken in 64 bits so that a large picture count cannot overflow it.
    src.sound = movie_sound(d, u32(u64(src.pictures) * 48000 / kMovieFps));
    return src;
}

s32 movie_picture_number(const u8* luma, u32 width, u32 height) {
    if (width < kBlockX + kBits * kBlock || height < kBlockY + kBlock) return -1;
    s32 n = 0;
    for (u32 bit = 0; bit < kBits; ++bit) {
        u32 sum = 0;
        // Samples just the middle 8 x 8 pixels of each block, as compression smears the edges
        // between light and dark neighbours.
        const u32 x0 = kBlockX + bit * kBlock + 4, y0 = kBlockY + 4;
        for (u32 y = y0; y < y0 + 8; ++y)
            for (u32 x = x0; x < x0 + 8; ++x)
                sum += luma[std::size_t(y) * width + x];
        const u32 mean = sum / 64;
        if (mean > 60 && mean < 190) return -1; // neither dark nor light: no pattern
        // The first block read ends up as the highest bit, matching the order in which
        // draw_picture writes them.
        n = n << 1 | (mean >= 190 ? 1 : 0);
    }
    return n;
}

bool write_movie_disc(const std::string& out_dir, const std::string& cache_dir, unsigned threads,
                      std::string* error, movie_disc_stats* stats) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    fs::create_directories(cache_dir, ec);
    const movie_settings set = disc_movie_settings();
    // Longest first, so the threads end together.
    std::vector<const movie_desc*> order;
    for (const movie_desc& d : kMovies)
        order.push_back(&d);
    // A stable sort keeps table order among movies of equal length.
    std::stable_sort(order.begin(), order.end(), [](const movie_desc* a, const movie_desc* b) {
        return a->seconds > b->seconds;
    });
    std::atomic<std::size_t> next{0};
    std::atomic<u32> encoded{0};
    std::atomic<u64> bytes{0};
    std::mutex failed_lock;
    std::string failed;
    auto work = [&] {
        // fetch_add hands each index to exactly one thread, and a thread stops once its index is
        // past the end.
        for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
            const movie_desc& d = *order[i];
            const movie_source src = movie_source_for(d);
            const u64 key = movie_key(d, src, set);
            const fs::path file = fs::path(out_dir) / (std::string(d.name) + ".h4m");
            const fs::path key_file = fs::path(cache_dir) / (std::string(d.name) + ".key");
            // A missing key file leaves both values at zero, which leads to a fresh encode.
            u64 old_key = 0, old_size = 0;
            {
                std::ifstream k(key_file);
                k >> std::hex >> old_key >> std::dec >> old_size;
            }
            std::error_code e;
            // Comparing the size as well catches a movie file that was cut short or replaced since
            // its key was written.
            if (old_key == key && fs::exists(file, e) && fs::file_size(file, e) == old_size) {
                bytes += old_size;
                continue;
            }
            std::string why;
            const std::vector<u8> webm = encode_movie(src, set, &why);
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%016llx %zu\n",
                                        static_cast<unsigned long long>(key), webm.size());
            // The movie is written before its key, so a new key is not on disk ahead of the file
            // it describes.
            if (webm.empty() || !write_file(file, webm.data(), webm.size()) ||
                !write_file(key_file, line, std::size_t(n))) {
                // A failure does not stop the other movies. The string keeps only the latest
                // message, so that is the one reported.
                std::lock_guard lk(failed_lock);
                failed = std::string(d.name) + ": " + (why.empty() ? "cannot write the file" : why);
                continue;
            }
            ++encoded;
            bytes += webm.size();
        }
    };
    font_sheets(); // rendered once, before the threads share them
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread runs work() too; with 0 or 1 threads no other is
    // started.
    for (unsigned t = 1; t < std::max(1u, threads); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // Read after the joins, so the counters are final. They are filled in even when a movie
    // failed, and bytes includes the files kept from the cache.
    if (stats) {
        stats->movies = u32(kMovies.size());
        stats->encoded = encoded;
        stats->bytes = bytes;
    }
    if (!failed.empty()) {
        if (error) *error = failed;
        return false;
    }
    return true;
}

} // namespace content
