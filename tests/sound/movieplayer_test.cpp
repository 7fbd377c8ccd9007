// The movie table, the picture conversion and the movie sound's rings and stream blocks.
#include "sound/movieplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/movie_disc.h"
#include "content/movie_encoder.h"
#include "platform/moviekit/HVQM4.h"
#include "platform/vi/VI.h"
#include "platform/vi/ViRetrace.h"
#include "tests/platform/dvd/TempDisc.h"

namespace {

TEST(MovieTable, NamesAndAudioFlagsMatchTheDiscsMovies) {
    EXPECT_STREQ(get_movie_name(0), "/moviesgc/vezhrak.h4m");
    EXPECT_STREQ(get_movie_name(22), "/moviesgc/logo.h4m");
    const auto& disc = content::disc_movies();
    ASSERT_EQ(disc.size(), size_t(NUM_MOVIES));
    for (s32 n = 0; n < NUM_MOVIES; ++n) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(zrvx_movie_tbl[n].name, disc[size_t(n)].name);
        EXPECT_EQ(get_movie_audio_flag(n), disc[size_t(n)].audio);
        EXPECT_LE(std::string(zrvx_movie_tbl[n].name).size(), 8u);
    }
}

TEST(MovieTable, NumbersOutsideTheTableGiveNoMovieAndPlayMovieRefusesIt) {
    for (s32 n : {-1, 23, 1000, -2147483647 - 1}) {
        EXPECT_EQ(get_movie_name(n), nullptr) << n;
        EXPECT_EQ(get_movie_audio_flag(n), 0u) << n;
    }
    testing::internal::CaptureStderr();
    play_movie(get_movie_name(23), 0, nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("no such movie"), std::string::npos) << out;
    EXPECT_EQ(is_movie_playing(), 0);
}

// BT.601 video range as written, in double, each channel clamped.
void bt601(int y, int cb, int cr, int rgb[3]) {
    const double c = 1.164 * (y - 16);
    const double v[3] = {c + 1.596 * (cr - 128), c - 0.813 * (cr - 128) - 0.391 * (cb - 128),
                         c + 2.018 * (cb - 128)};
    for (int i = 0; i < 3; ++i) rgb[i] = int(std::lround(std::clamp(v[i], 0.0, 255.0)));
}

// Where texel (x, y) of a w-wide RGBA8 texture lies: 4 x 4 tiles in rows; in a tile 16 pairs
// alpha-red, then 16 pairs green-blue.
size_t tiled_ar(u32 x, u32 y, u32 w) {
    return (size_t(y / 4) * ((w + 3) / 4) + x / 4) * 64 + ((y % 4) * 4 + x % 4) * 2;
}

TEST(MoviePicture, ConversionFollowsBT601AndTheTiledLayout) {
    struct Case {
        const char* what;
        u8 y, cb, cr;
        int rgb[3]; // expected, or -1 to take the formula alone
    };
    const Case cases[] = {
        {"white", 235, 128, 128, {255, 255, 255}},
        {"black", 16, 128, 128, {0, 0, 0}},
        {"red", 81, 90, 240, {255, 0, 0}},
        {"green", 145, 54, 34, {0, 255, 0}},
        {"blue", 41, 240, 110, {0, 0, 255}},
        {"grey", 126, 128, 128, {128, 128, 128}},
        {"above white clamps", 255, 128, 255, {255, -1, 255}},
        {"below black clamps", 0, 0, 128, {0, -1, 0}},
        {"strong chroma", 128, 255, 0, {-1, -1, -1}},
    };
    // A 12 x 8 picture: every 2 x 2 block one case (in turn), so that neighbouring blocks
    // differ and a pixel in the wrong tile place shows.
    constexpr u32 w = 12, h = 8;
    std::vector<u8> pic(w * h * 3 / 2);
    u8* cbp = pic.data() + w * h;
    u8* crp = cbp + (w / 2) * (h / 2);
    auto block_case = [&](u32 bx, u32 by) -> const Case& {
        return cases[(by * (w / 2) + bx) % std::size(cases)];
    };
    for (u32 by = 0; by < h / 2; ++by)
        for (u32 bx = 0; bx < w / 2; ++bx) {
            const Case& c = block_case(bx, by);
            cbp[by * (w / 2) + bx] = c.cb;
            crp[by * (w / 2) + bx] = c.cr;
            for (u32 dy = 0; dy < 2; ++dy)
                for (u32 dx = 0; dx < 2; ++dx) pic[(by * 2 + dy) * w + bx * 2 + dx] = c.y;
        }
    std::vector<u8> tex(w * h * 4, 0xEE);
    ConvertYUVToRGBA8_Fast(tex.data(), pic.data(), w, h);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const Case& c = block_case(x / 2, y / 2);
            SCOPED_TRACE(testing::Message() << c.what << " at " << x << "," << y);
            int want[3];
            bt601(c.y, c.cb, c.cr, want);
            for (int i = 0; i < 3; ++i)
                if (c.rgb[i] >= 0) {
                    ASSERT_NEAR(want[i], c.rgb[i], 1) << "the table's own value";
                }
            const size_t ar = tiled_ar(x, y, w);
            EXPECT_EQ(tex[ar], 255);
            EXPECT_NEAR(tex[ar + 1], want[0], 1);
            EXPECT_NEAR(tex[ar + 32], want[1], 1);
            EXPECT_NEAR(tex[ar + 33], want[2], 1);
        }
    // One place spelled out: texel (5, 6) is in tile (1, 1), the fourth of the three-wide
    // rows, at place 2 * 4 + 1 of the tile.
    EXPECT_EQ(tiled_ar(5, 6, w), size_t(4 * 64 + 9 * 2));
}

TEST(MovieSound, StreamBlockFollowsThePlayPosition) {
    const std::pair<u32, u32> cases[] = {
        {7200, 0}, {500, 960}, {7679, 0}, {0, 0}, {479, 0}, {480, 960}, {1440, 1920}, {6719, 6720},
    };
    for (auto [p, start] : cases) EXPECT_EQ(movie_block_start(p), start) << p;
}

struct RingFixture : testing::Test {
    std::vector<s16> left = std::vector<s16>(MOVIE_RING_SAMPLES),
                     right = std::vector<s16>(MOVIE_RING_SAMPLES);
    std::vector<s16> bufL = std::vector<s16>(MOVIE_STREAM_SAMPLES, 0x5555),
                     bufR = std::vector<s16>(MOVIE_STREAM_SAMPLES, 0x5555);
    void SetUp() override {
        gMovieRings = {};
        gMovieRings.s_buff[0] = left.data();
        gMovieRings.s_buff[1] = right.data();
        pStreamBufL = bufL.data();
        pStreamBufR = bufR.data();
    }
    void TearDown() override {
        gMovieRings = {};
        pStreamBufL = pStreamBufR = nullptr;
        PlayerHandle = nullptr;
    }
};

TEST_F(RingFixture, AnUnderRunPlaysSilenceAfterTheSamplesThereAre) {
    // 300 samples lie in the rings, written across the ring's wrap.
    gMovieRings.write = gMovieRings.read[0] = gMovieRings.read[1] = MOVIE_RING_SAMPLES - 100;
    for (u32 i = 0; i < 300; ++i) {
        left[(gMovieRings.write + i) % MOVIE_RING_SAMPLES] = s16(i + 1);
        right[(gMovieRings.write + i) % MOVIE_RING_SAMPLES] = s16(-s32(i) - 1);
    }
    gMovieRings.write += 300;
    // The kit offers the 500 samples played: the block at 960 is refilled.
    MusyXCallbackL(pStreamBufL, 500, nullptr, 0, nullptr);
    MusyXCallbackR(pStreamBufR, 500, nullptr, 0, reinterpret_cast<void*>(1));
    for (u32 i = 0; i < MOVIE_BLOCK_SAMPLES; ++i) {
        ASSERT_EQ(bufL[960 + i], i < 300 ? s16(i + 1) : 0) << i;
        ASSERT_EQ(bufR[960 + i], i < 300 ? s16(-s32(i) - 1) : 0) << i;
    }
    EXPECT_EQ(bufL[959], 0x5555) << "nothing outside the block";
    EXPECT_EQ(bufL[1920], 0x5555);
    EXPECT_EQ(gMovieRings.read[0], gMovieRings.write);
    // Nothing left: the next block is all silence.
    MusyXCallbackL(pStreamBufL + 500, 940, nullptr, 0, nullptr);
    for (u32 i = 1920; i < 2880; ++i) ASSERT_EQ(bufL[i], 0);
    // Wrapped spans: the play position is the end of the second span.
    MusyXCallbackL(pStreamBufL + 7000, 680, pStreamBufL, 500, nullptr);
    for (u32 i = 960; i < 1920; ++i) ASSERT_EQ(bufL[i], 0);
}

// A movie of 64 x 48 whose sound is a tone on the left only.
std::vector<u8> left_tone_movie() {
    content::movie_source src;
    src.width = 64;
    src.height = 48;
    src.fps = 30;
    src.pictures = 15;
    src.picture = [](u32 n, u8* yuv) {
        std::fill(yuv, yuv + 64 * 48, u8(40 + n));
        std::fill(yuv + 64 * 48, yuv + 64 * 48 * 3 / 2, u8(128));
    };
    const u32 frames = 48000 / 2;
    src.sound.resize(frames * 2);
    for (u32 i = 0; i < frames; ++i)
        src.sound[2 * i] = s16(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * i / 48000.0)));
    std::string error;
    return content::encode_movie(src, content::disc_movie_settings(), &error);
}

TEST_F(RingFixture, TheFirstSampleOfAPairGoesRightAndTheFillStopsAhead) {
    const std::vector<u8> movie = left_tone_movie();
    ASSERT_FALSE(movie.empty());
    vi_test_reset();
    VIInit();
    dvd_test_reset();
    DVDInit();
    TempDisc disc;
    std::filesystem::create_directories(disc.root() / "moviesgc");
    std::ofstream(disc.root() / "moviesgc/tone.h4m", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    s32 code = 0;
    PlayerHandle = HVQM4PlayerExCreate("/moviesgc/tone.h4m", 15, 24, 8192, -1, nullptr, 0, &code);
    ASSERT_NE(PlayerHandle, nullptr) << code;
    HVQM4PlayerExStart(PlayerHandle);
    for (int i = 0; i < 20 && gMovieRings.write < MOVIE_RING_AHEAD; ++i) {
        VIWaitForRetrace();
        get_sound_data();
    }
    EXPECT_GE(gMovieRings.write, MOVIE_RING_AHEAD) << "filled up to its lead";
    EXPECT_LT(gMovieRings.write, MOVIE_RING_AHEAD + MOVIE_BLOCK_SAMPLES) << "and no further";
    double el = 0, er = 0;
    for (u32 i = 0; i < gMovieRings.write; ++i) {
        el += double(left[i]) * left[i];
        er += double(right[i]) * right[i];
    }
    // The kit hands out pairs {right, left}: the tone on the source's left lands in the left
    // ring.
    EXPECT_GT(el, 1e6 * (er + 1)) << "left " << el << " right " << er;
    EXPECT_EQ(HVQM4PlayerExClose(PlayerHandle), HVQM4_ERR_NONE);
    PlayerHandle = nullptr;
    vi_test_reset();
}

} // namespace
