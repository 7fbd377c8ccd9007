/*
 * Plays movies through the player without a window and checks the pictures, their timing, the
 * sound, early exit, drive trouble and damaged files. A playing goes from create through start to
 * a loop of checking, waiting for a retrace, taking a picture and draining the sound, and it ends
 * with close. Buffers taken from the player go back to it after use. The movies come from the
 * built disc or from one small encoded movie written to a temporary disc, and the fixture resets
 * the shared video and drive state around each test.
 */
#include "platform/moviekit/HVQM4.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "content/movie_disc.h"
#include "content/movie_encoder.h"
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/host/HostScreenshot.h"
#include "platform/os/OSThread.h"
#include "platform/vi/VI.h"
#include "platform/vi/ViRetrace.h"
#include "tests/platform/dvd/TempDisc.h"
#include "tests/support/Fuzz.h"

namespace {

using bytes = std::vector<u8>;

// What a headless playing handed out, with the test's main thread as the display.
struct Played {
    std::vector<s32> numbers;              // read from each picture's block pattern
    std::vector<u32> times;                // gTimer after each picture
    std::vector<u32> due_at;               // retraces (from the start) at which a picture was due
    std::vector<std::vector<u8>> pictures; // kept when asked
    std::vector<s16> sound;                // pairs {right, left}
    u32 sound_buffers = 0;
    u32 retraces = 0;
    bool ended = false; // CheckExecute answered 0
};

// Starts a created player and acts as its display until the player reports its end or max_retraces
// have passed. An exit_at of ~0u lies beyond the retrace limits used here, so no exit is requested
// by default. Closing the player is left to the caller.
Played play(HVQM4PlayerEx* p, u32 max_retraces, bool keep_pictures = false, u32 exit_at = ~0u) {
    Played out;
    const u32 w = HVQM4PlayerExGetWidth(p), h = HVQM4PlayerExGetHeight(p);
    HVQM4PlayerExStart(p);
    for (u32 r = 0; r < max_retraces; ++r) {
        // Asked before the wait, so retraces counts just the waits made while the player was still
        // running.
        if (!HVQM4PlayerExCheckExecute(p)) {
            out.ended = true;
            break;
        }
        if (r == exit_at) HVQM4PlayerExControlExit(p);
        VIWaitForRetrace();
        ++out.retraces;
        if (HVQM4PlayerExViRetrace(p)) {
            // r is counted from 0, so a picture due after the first wait is recorded as 0.
            out.due_at.push_back(r);
            if (HVQM4BufV* v = HVQM4PlayerExBufvGetDisp(p)) {
                // The picture lies in the player's own buffer, so it has to be read and copied
                // before the busy flag is cleared below.
                const u8* yuv = HVQM4PlayerExBufvGetBuff(p, v);
                out.numbers.push_back(content::movie_picture_number(yuv, w, h));
                out.times.push_back(gTimer.load());
                // The buffer holds a full-size brightness plane and two colour planes of a quarter
                // the size each, so 640 x 448 takes 430080 bytes.
                if (keep_pictures) out.pictures.emplace_back(yuv, yuv + std::size_t(w) * h * 3 / 2);
                HVQM4PlayerExBufvSetBusyFlag(p, v, FALSE);
            }
        }
        // Several sound buffers can be ready at one retrace, so this loops until there are none.
        while (HVQM4BufA* a = HVQM4PlayerExBufaGetSend(p)) {
            const s16* s = reinterpret_cast<const s16*>(HVQM4PlayerExBufaGetBuff(p, a));
            // The buffer's size is in bytes; half of it is the number of 16-bit samples. The copy
            // comes before the buffer is given back.
            out.sound.insert(out.sound.end(), s, s + HVQM4PlayerExBufaGetSize(p, a) / 2);
            ++out.sound_buffers;
            HVQM4PlayerExBufaSetFree(p, a);
        }
    }
    return out;
}

// With GAME_TEST_DUMP=<prefix>, a decoded picture is written as <prefix><name>.tga (BT.601).
void dump_picture(const std::string& name, const u8* yuv, u32 w, u32 h) {
    const char* dump = std::getenv("GAME_TEST_DUMP");
    if (!dump) return;
    std::vector<u8> rgb(std::size_t(w) * h * 3);
    // The U plane follows the brightness plane, and V follows U, each w/2 by h/2.
    const u8* U = yuv + std::size_t(w) * h;
    const u8* V = U + std::size_t(w / 2) * (h / 2);
    // Converting a float outside 0 to 255 to a byte is undefined in C++, so the value is limited
    // first.
    auto clamp = [](float v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            // Brightness runs from 16 to 235, and the factor stretches that to the full range:
            // (235 - 16) * 1.164 is about 255.
            const float c = 1.164f * (yuv[std::size_t(y) * w + x] - 16);
            // One colour sample serves a block of 2 x 2 pixels and is centred on 128, so grey
            // gives 0.
            const float cb = U[std::size_t(y / 2) * (w / 2) + x / 2] - 128.0f;
            const float cr = V[std::size_t(y / 2) * (w / 2) + x / 2] - 128.0f;
            u8* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = clamp(c + 1.596f * cr);
            p[1] = clamp(c - 0.813f * cr - 0.391f * cb);
            p[2] = clamp(c + 2.018f * cb);
        }
    host::write_tga_rgb(std::string(dump) + name + ".tga", int(w), int(h), rgb.data());
}

// Peak signal-to-noise ratio in dB over n bytes. Equal inputs would divide by zero, so they give
// 99 instead. A mean squared error of 1 gives about 48 dB, and the 38 dB asked for below allows
// about 10.3.
double psnr(const u8* a, const u8* b, std::size_t n) {
    double se = 0;
    for (std::size_t i = 0; i < n; ++i)
        se += double(int(a[i]) - int(b[i])) * (int(a[i]) - int(b[i]));
    return se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / se);
}

// Creates a player with the settings shared by most of these tests and no drive callback. The 0
// before err matters: a 1 there is answered with HVQM4_ERR_PARAM, as the damage test checks.
HVQM4PlayerEx* create(const char* path, s32* err) {
    return HVQM4PlayerExCreate(path, 15, 24, 8192, -1, nullptr, 0, err);
}

class MovieKit : public testing::Test {
  protected:
    // The video and drive state outlives a test, so both are reset before they are initialised.
    void SetUp() override {
        vi_test_reset();
        VIInit();
        dvd_test_reset();
        DVDInit();
    }
    // Clears the disc root too, so a following test has to choose its own disc.
    void TearDown() override {
        dvd::disc_set_root("");
        dvd_test_reset();
        vi_test_reset();
    }
    // The built-in disc the build made.
    void use_built_disc() { dvd::disc_set_root(std::string(GAME_BUILD_DIR) + "/disc"); }
};

// A small movie (64 x 48, 1 s, key pictures every 10, with sound) for the damage tests.
const bytes& small_movie() {
    // Encoded once, on first use, and shared from then on. Tests that damage the movie work on a
    // copy.
    static const bytes movie = [] {
        static const content::movie_desc desc{"small", 1, 1};
        content::movie_settings set = content::disc_movie_settings();
        // Key pictures at 0, 10 and 20 split the 30 pictures into three groups, which the damage
        // tests rely on.
        set.key_interval = 10;
        std::string error;
        return content::encode_movie(content::movie_source_for(desc, 64, 48, 30), set, &error);
    }();
    return movie;
}

// Writes the file under the disc's root, making its directories and replacing an earlier file of
// that name. The stream is a temporary, so the file is closed when the statement ends and a player
// can open it straight away.
void put(const TempDisc& disc, const std::string& rel, const bytes& data) {
    const auto path = disc.root() / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Returns the first position at or after from where the pattern starts, or npos.
std::size_t find(const bytes& b, std::initializer_list<u8> pattern, std::size_t from = 0) {
    const bytes p(pattern);
    // Adding on the left keeps the unsigned arithmetic from wrapping when the data is shorter than
    // the pattern.
    for (std::size_t i = from; i + p.size() <= b.size(); ++i)
        if (std::equal(p.begin(), p.end(), b.begin() + std::ptrdiff_t(i))) return i;
    return std::string::npos;
}

TEST_F(MovieKit, ADiscMovieDecodesToItsSourceAndHandsOutEveryPictureAndAllItsSound) {
    use_built_disc();
    const content::movie_desc* logo = content::find_disc_movie("logo");
    ASSERT_NE(logo, nullptr);
    s32 err = -1;
    HVQM4PlayerEx* p = create("/moviesgc/logo.h4m", &err);
    ASSERT_NE(p, nullptr) << HVQM4ErrorText(err);
    EXPECT_EQ(HVQM4PlayerExGetWidth(p), 640u);
    EXPECT_EQ(HVQM4PlayerExGetHeight(p), 448u);
    // At two retraces a picture, 1000 retraces are enough for 500 pictures. The pictures are kept
    // for the comparison further down.
    const Played got = play(p, 1000, true);
    EXPECT_EQ(HVQM4PlayerExClose(p), HVQM4_ERR_NONE);
    const u32 pictures = logo->seconds * 30;
    ASSERT_TRUE(got.ended);
    ASSERT_EQ(got.numbers.size(), pictures);
    for (u32 n = 0; n < pictures; ++n) {
        ASSERT_EQ(got.numbers[n], s32(n)) << "the block pattern of picture " << n;
        // 30 pictures a second at 60 Hz: due at every second retrace, from the first.
        ASSERT_EQ(got.due_at[n], 2 * n);
        if (n) {
            ASSERT_GT(got.times[n], got.times[n - 1]);
        }
    }
    EXPECT_EQ(got.due_at.size(), pictures) << "ViRetrace answers only when a picture is due";
    // The added 15 is half the divisor and rounds to the nearest millisecond: picture 2 is due at
    // 66.67 ms, and (2000 + 15) / 30 gives 67.
    EXPECT_EQ(got.times.back(), ((pictures - 1) * 1000 + 15) / 30)
        << "the time stamps, in whole ms";
    // Within 38 dB of the generator's pictures (every 15th compared; all three planes).
    const content::movie_source src = content::movie_source_for(*logo);
    std::vector<u8> yuv(640 * 448 * 3 / 2);
    double worst = 99;
    // Every 15th picture means two per second of movie.
    for (u32 n = 0; n < pictures; n += 15) {
        src.picture(n, yuv.data());
        worst = std::min(worst, psnr(yuv.data(), got.pictures[n].data(), yuv.size()));
    }
    dump_picture("movie_logo_30", got.pictures[30].data(), 640, 448);
    // Index 120 needs a movie of at least five whole seconds.
    dump_picture("movie_logo_120", got.pictures[120].data(), 640, 448);
    EXPECT_GE(worst, 38.0);
    RecordProperty("worst_psnr_db", std::to_string(worst));
    // All the sound: the sample count is the duration's; within 18 dB SNR of the source, and the
    // clicks on the whole seconds where they were put.
    ASSERT_EQ(got.sound.size(), std::size_t(logo->seconds) * 48000 * 2);
    // Sums the energy of the source and of the difference. 18 dB means the difference has at most
    // about 1/63 of the source's energy.
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < got.sound.size() / 2; ++i)
        for (int c = 0; c < 2; ++c) {
            // The source is {left, right} and the player hands out {right, left}, so for c = 0 the
            // index 2 * i + 1 picks the player's left sample.
            const double s = src.sound[2 * i + c], d = got.sound[2 * i + 1 - c]; // {R, L}
            signal += s * s;
            noise += (s - d) * (s - d);
        }
    EXPECT_GE(10.0 * std::log10(signal / noise), 18.0);
    RecordProperty("sound_snr_db", std::to_string(10.0 * std::log10(signal / noise)));
    // Starts at second 1, because the comparison reads samples from before the second.
    for (u32 s = 1; s < logo->seconds; ++s) {
        // Adds up the steps between neighbouring right-channel samples over 96 samples, which is 2
        // ms at 48 kHz. The second sum covers an equally long stretch starting 200 samples earlier
        // and ending before the click, so a click that has moved or blurred fails the factor of 3.
        double near = 0, before = 0;
        for (u32 i = 0; i < 96; ++i) {
            near += std::fabs(double(got.sound[2 * (s * 48000 + i)]) -
                              got.sound[2 * (s * 48000 + i - 1)]);
            before += std::fabs(double(got.sound[2 * (s * 48000 - 200 + i)]) -
                                got.sound[2 * (s * 48000 - 201 + i)]);
        }
        EXPECT_GT(near, 3 * before) << "the click of second " << s;
    }
}

TEST_F(MovieKit, AMovieWithoutSoundHandsOutNoSoundBuffer) {
    use_built_disc();
    const content::movie_desc* silent = content::find_disc_movie("vyrntest");
    ASSERT_TRUE(silent && silent->audio == 0);
    s32 err = -1;
    HVQM4PlayerEx* p = create("/moviesgc/vyrntest.h4m", &err);
    ASSERT_NE(p, nullptr) << HVQM4ErrorText(err);
    const Played got = play(p, 1000);
    HVQM4PlayerExClose(p);
    EXPECT_TRUE(got.ended);
    EXPECT_EQ(got.numbers.size(), silent->seconds * 30u);
    // Counts buffers and not samples, so even an empty sound buffer would fail.
    EXPECT_EQ(got.sound_buffers, 0u);
}

// In a window the clock is real time: a display that takes a picture only every fourth retrace
// gets the newest due one each time, and the others are dropped.
TEST_F(MovieKit, InAWindowLatePicturesAreDropped) {
    TempDisc disc;
    put(disc, "m/small.h4m", small_movie());
    // Makes the retraces run at real speed; without this the clock would not outrun the slow
    // display and no picture would be dropped.
    vi_host_set_paced(true);
    s32 err = -1;
    HVQM4PlayerEx* p = create("/m/small.h4m", &err);
    ASSERT_NE(p, nullptr);
    HVQM4PlayerExStart(p);
    std::vector<u32> times;
    const auto start = std::chrono::steady_clock::now();
    // The 600 retraces are a limit of about 10 seconds at 60 Hz, in case the player does not end.
    for (u32 r = 0; r < 600 && HVQM4PlayerExCheckExecute(p); ++r) {
        VIWaitForRetrace();
        // Every fourth retrace is 15 times a second at 60 Hz, so about 15 of the 30 pictures can
        // be taken. The limits below of at least 5 and fewer than 20 leave room for uneven
        // scheduling.
        if (r % 4 == 3)
            if (HVQM4BufV* v = HVQM4PlayerExBufvGetDisp(p)) {
                times.push_back(gTimer.load());
                HVQM4PlayerExBufvSetBusyFlag(p, v, FALSE);
            }
        // The sound is drained at every retrace, so only the pictures are taken late.
        while (HVQM4BufA* a = HVQM4PlayerExBufaGetSend(p))
            HVQM4PlayerExBufaSetFree(p, a);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    HVQM4PlayerExClose(p);
    // Pacing is switched off ahead of the fatal check below, which would leave the function early.
    vi_host_set_paced(false);
    ASSERT_GE(times.size(), 5u);
    EXPECT_LT(times.size(), 20u) << "most pictures were dropped";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]);
    // The last of 30 pictures is due at about 967 ms, so the limit sits a little under the full
    // second.
    EXPECT_GE(took, std::chrono::milliseconds(900)) << "a 1 s movie plays in real time";
}

TEST_F(MovieKit, ToldToExitThePlayerDrainsAndEnds) {
    TempDisc disc;
    put(disc, "m/small.h4m", small_movie());
    s32 err = -1;
    HVQM4PlayerEx* p = create("/m/small.h4m", &err);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(HVQM4PlayerExControlCheckNormal(p) == FALSE) << "not started";
    // Requests the exit in the round with r = 10.
    const Played got = play(p, 1000, false, 10);
    EXPECT_TRUE(got.ended);
    // Rounds 0 to 10 wait for 11 retraces, and the check at the start of round 11 already answers
    // 0.
    EXPECT_EQ(got.retraces, 11u) << "drained by the retrace after the request";
    EXPECT_EQ(HVQM4PlayerExControlCheckNormal(p), FALSE);
    EXPECT_EQ(HVQM4PlayerExClose(p), HVQM4_ERR_NONE);
    // A null player is reported as a bad parameter.
    EXPECT_EQ(HVQM4PlayerExClose(nullptr), HVQM4_ERR_PARAM);
}

// Two headless runs with a display thread of their own (as the full-screen player has), which
// waits for the retraces beside the main thread.
struct DisplayRun {
    std::atomic<bool> run{true}, ready{false};
    HVQM4PlayerEx* player = nullptr;
    std::vector<std::pair<u32, s32>> shown; // retrace, picture number

    // Body of the display thread. It takes a picture when one is due, notes the retrace and the
    // picture's number, and then waits for the next retrace. param is the DisplayRun, which has to
    // outlive the thread.
    static void* entry(void* param) {
        auto* d = static_cast<DisplayRun*>(param);
        d->ready = true;
        while (d->run) {
            if (HVQM4PlayerEx* p = d->player; p && HVQM4PlayerExViRetrace(p)) {
                if (HVQM4BufV* v = HVQM4PlayerExBufvGetDisp(p)) {
                    // Recorded before the busy flag is cleared, because the number is read from
                    // the player's buffer.
                    d->shown.emplace_back(VIGetRetraceCount(),
                                          content::movie_picture_number(
                                              HVQM4PlayerExBufvGetBuff(p, v),
                                              HVQM4PlayerExGetWidth(p), HVQM4PlayerExGetHeight(p)));
                    HVQM4PlayerExBufvSetBusyFlag(p, v, FALSE);
                }
            }
            VIWaitForRetrace();
        }
        return nullptr;
    }
};

// Plays the movie with a second thread as the display and returns what it showed, with retraces
// counted from the start of the playing. The main thread waits for the same retraces and drains
// the sound.
std::vector<std::pair<u32, s32>> run_with_display_thread(const char* path) {
    // The fixture resets the video state once per test, but this function runs twice in one test,
    // and the second run must begin from the same state as the first.
    vi_test_reset();
    VIInit();
    DisplayRun d;
    OSThread thread{};
    EXPECT_TRUE(OSCreateThread(&thread, DisplayRun::entry, &d, nullptr, 8192, 8, 0));
    OSResumeThread(&thread);
    while (!d.ready)
        std::this_thread::yield();
    // The thread sets ready before its first wait for a retrace, so this gives it time to get
    // there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Lets both threads pass a few retraces together before the player exists.
    for (int i = 0; i < 3; ++i)
        VIWaitForRetrace();
    s32 err = -1;
    HVQM4PlayerEx* p = create(path, &err);
    EXPECT_NE(p, nullptr);
    if (!p) {
        // The thread uses d, a local of this function, so it has to be stopped and joined before
        // returning here as well.
        d.run = false;
        OSJoinThread(&thread, nullptr);
        return {};
    }
    d.player = p;
    HVQM4PlayerExStart(p);
    const u32 start = VIGetRetraceCount();
    while (HVQM4PlayerExCheckExecute(p)) {
        VIWaitForRetrace();
        while (HVQM4BufA* a = HVQM4PlayerExBufaGetSend(p))
            HVQM4PlayerExBufaSetFree(p, a);
    }
    // As the full-screen player ends its display thread: the flag, then waiting for its end.
    d.run = false;
    // Once joined, the thread no longer touches the player or the list, so the player can be
    // closed and the list read.
    OSJoinThread(&thread, nullptr);
    d.player = nullptr;
    HVQM4PlayerExClose(p);
    // The retraces must no longer wait for the thread that has ended; if they did, this wait would
    // be held up.
    const auto before = std::chrono::steady_clock::now();
    VIWaitForRetrace();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500))
        << "an ended display thread holds no retrace";
    // Makes the counts relative to the start, so that two runs can be compared.
    for (auto& [r, n] : d.shown)
        r -= start;
    return d.shown;
}

TEST_F(MovieKit, TwoHeadlessRunsShowTheSamePicturesAtEveryRetrace) {
    use_built_disc();
    const auto first = run_with_display_thread("/moviesgc/vyrntest.h4m");
    const auto second = run_with_display_thread("/moviesgc/vyrntest.h4m");
    // 180 pictures are 6 seconds at 30 a second.
    ASSERT_EQ(first.size(), 180u);
    EXPECT_EQ(first, second);
    for (u32 n = 0; n < first.size(); ++n) {
        // Picture 0 appears at the first retrace after the start and the others two retraces
        // apart, so picture 3 appears at retrace 7.
        EXPECT_EQ(first[n].first, 2 * n + 1) << "picture " << n;
        EXPECT_EQ(first[n].second, s32(n));
    }
}

TEST_F(MovieKit, DriveProblemsReachTheCallbackAndThePlayingGoesOn) {
    TempDisc disc;
    put(disc, "m/small.h4m", small_movie());
    // The callback is a plain function pointer, so its lambda cannot capture locals and counts in
    // statics. They are atomic because the callback can run while this thread sleeps, and they are
    // set to 0 here because statics keep their values if the test is repeated.
    static std::atomic<u32> problems{0}, calls{0};
    problems = 0;
    calls = 0;
    HVQM4PlayerEx* p = HVQM4PlayerExCreate(
        "/m/small.h4m", 15, 24, 8192, -1,
        [](s32 status) {
            ++calls;
            if (status == DVD_STATE_COVER_OPEN) ++problems;
        },
        0, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(calls.load(), 0u) << "told while the header is read";
    // The cover opens before the start, so the playing begins with a drive that cannot deliver.
    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    HVQM4PlayerExStart(p);
    // Waits in real time for the report, in up to 200 sleeps of 1 ms, without using up retraces.
    for (int i = 0; i < 200 && problems == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(problems.load(), 0u);
    // An open cover interrupts the playing but does not end it.
    EXPECT_TRUE(HVQM4PlayerExCheckExecute(p));
    dvd_test_set_drive_status(DVD_STATE_END);
    u32 pictures = 0;
    for (int r = 0; r < 200 && HVQM4PlayerExCheckExecute(p); ++r) {
        VIWaitForRetrace();
        if (HVQM4BufV* v = HVQM4PlayerExBufvGetDisp(p)) {
            ++pictures;
            HVQM4PlayerExBufvSetBusyFlag(p, v, FALSE);
        }
        while (HVQM4BufA* a = HVQM4PlayerExBufaGetSend(p))
            HVQM4PlayerExBufaSetFree(p, a);
    }
    HVQM4PlayerExClose(p);
    // The full second is shown, so the interruption cost no picture.
    EXPECT_EQ(pictures, 30u);
}

TEST_F(MovieKit, DamagedMoviesAreRefusedOrEndCleanly) {
    const bytes& good = small_movie();
    ASSERT_FALSE(good.empty());
    // These four bytes are the ID that starts a cluster in the Matroska container. Searching on
    // from 4 bytes later steps past the ID just found.
    const std::size_t first_cluster = find(good, {0x1F, 0x43, 0xB6, 0x75});
    const std::size_t second_cluster = find(good, {0x1F, 0x43, 0xB6, 0x75}, first_cluster + 4);
    const std::size_t third_cluster = find(good, {0x1F, 0x43, 0xB6, 0x75}, second_cluster + 4);
    ASSERT_NE(third_cluster, std::string::npos);
    struct Case {
        const char* what;
        std::function<void(bytes&)> damage;
        s32 refused;       // the create's code, or 0 when it plays
        u32 most_pictures; // when it plays: at most this many are shown
    };
    // The offsets are those of the undamaged movie, which is what each damage function receives as
    // a copy. A limit of 20 stands for the first two groups of ten pictures, and 21 allows one
    // more from the 200 bytes left of the third cluster.
    const Case cases[] = {
        {"empty", [](bytes& b) { b.clear(); }, HVQM4_ERR_FORMAT, 0},
        {"header only", [&](bytes& b) { b.resize(first_cluster / 2); }, HVQM4_ERR_FORMAT, 0},
        {"truncated before a cluster of the index",
         [&](bytes& b) { b.resize(second_cluster + 200); }, HVQM4_ERR_FORMAT, 0},
        {"truncated in the last cluster", [&](bytes& b) { b.resize(third_cluster + 200); }, 0, 21},
        {"a cluster cut",
         [&](bytes& b) {
             // Keeps the first 30 bytes of the second cluster, including its unchanged size field,
             // so that size no longer matches the data that follows.
             b.erase(b.begin() + std::ptrdiff_t(second_cluster + 30),
                     b.begin() + std::ptrdiff_t(third_cluster));
         },
         0, 20},
        {"pictures of another size",
         [&](bytes& b) {
             // The pattern is an element ID, a one-byte size and the value 64, the movie's width.
             // The header now says 80 while the coded pictures are still 64 wide, so the player is
             // created but shows none of them.
             b[find(b, {0xB0, 0x81, 64}) + 2] = 80;
         },
         0, 0},
        {"a picture size not played",
         [&](bytes& b) {
             // The same width byte, now with a value that is refused at creation.
             b[find(b, {0xB0, 0x81, 64}) + 2] = 14;
         },
         HVQM4_ERR_SIZE, 0},
        {"no picture track",
         [&](bytes& b) {
             // Changes the value of the track's type from 1, so the file no longer has a track
             // marked as pictures.
             b[find(b, {0x83, 0x81, 0x01}) + 2] = 0x10;
         },
         HVQM4_ERR_TRACK, 0},
        {"not VP9",
         [&](bytes& b) {
             // Turns the codec name V_VP9 into V_VP8.
             b[find(b, {'V', '_', 'V', 'P', '9'}) + 4] = '8';
         },
         HVQM4_ERR_TRACK, 0},
        {"garbage after the header",
         [&](bytes& b) {
             // A fixed formula keeps the garbage the same in every run.
             for (std::size_t i = first_cluster; i < b.size(); ++i)
                 b[i] = u8(i * 37 + 11);
         },
         HVQM4_ERR_FORMAT, 0},
        {"times going back",
         [&](bytes& b) {
             // Starts behind the third cluster's 4-byte ID. Adding 2 then steps over the time
             // element's own ID and its size byte.
             const std::size_t tc = find(b, {0xE7}, third_cluster + 4);
             b[tc + 2] = 0; // the third cluster's time, 1-byte sized, becomes 0
         },
         0, 20},
    };
    for (const Case& c : cases) {
        TempDisc disc;
        bytes b = good;
        c.damage(b);
        put(disc, "m/bad.h4m", b);
        s32 err = -1;
        HVQM4PlayerEx* p = create("/m/bad.h4m", &err);
        if (c.refused) {
            EXPECT_EQ(p, nullptr) << c.what;
            EXPECT_EQ(err, c.refused) << c.what;
            // A player created against expectation is still closed, so the remaining cases can
            // run.
            if (p) HVQM4PlayerExClose(p);
            continue;
        }
        ASSERT_NE(p, nullptr) << c.what << ": " << HVQM4ErrorText(err);
        // One second of movie needs about 60 retraces, so 400 leave ample room for a damaged one
        // to end.
        const Played got = play(p, 400);
        EXPECT_TRUE(got.ended) << c.what;
        EXPECT_LE(got.numbers.size(), c.most_pictures) << c.what;
        EXPECT_EQ(HVQM4PlayerExControlCheckNormal(p), FALSE) << c.what;
        EXPECT_EQ(HVQM4PlayerExClose(p), HVQM4_ERR_NONE) << c.what;
    }
    s32 err = -1;
    EXPECT_EQ(create("/m/none.h4m", &err), nullptr);
    EXPECT_EQ(err, HVQM4_ERR_OPEN);
    // The file is missing here as well, yet the answer is the parameter error, so the parameters
    // are checked before the file is opened.
    EXPECT_EQ(HVQM4PlayerExCreate("/m/none.h4m", 15, 24, 8192, -1, nullptr, 1, &err), nullptr);
    EXPECT_EQ(err, HVQM4_ERR_PARAM);
}

TEST_F(MovieKit, MutatedMoviesNeverCrashThePlayer) {
    const bytes& good = small_movie();
    // The fixed seed makes the mutations repeatable, so the number in a failure message can be
    // found again.
    fuzz::Mutator m(72);
    TempDisc disc;
    u32 played = 0;
    for (int i = 0; i < 150; ++i) {
        bytes b = good;
        m.mutate(&b);
        put(disc, "m/mut.h4m", b);
        s32 err = -1;
        HVQM4PlayerEx* p = create("/m/mut.h4m", &err);
        if (!p) {
            // A refusal has to come with a real error code, strictly between HVQM4_ERR_NONE and
            // HVQM4_ERR_COUNT.
            EXPECT_GT(err, HVQM4_ERR_NONE);
            EXPECT_LT(err, HVQM4_ERR_COUNT);
            continue;
        }
        ++played;
        const Played got = play(p, 200);
        EXPECT_TRUE(got.ended) << "mutation " << i;
        // At most the original second of sound: 48000 pairs of samples.
        EXPECT_LE(got.sound.size(), std::size_t(48000) * 2);
        HVQM4PlayerExClose(p);
    }
    // Without this the test could pass with nearly all the mutations refused at creation, leaving
    // the decoding untested.
    EXPECT_GT(played, 10u) << "the mutations reach the playing too";
}

} // namespace
