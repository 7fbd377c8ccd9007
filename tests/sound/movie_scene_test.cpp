// Movies played through the real main loop on the built-in disc: a top process calls
// play_movie with a frame callback; the presented frames, the captured sound and the scripted
// controllers are checked against the movie.
#include "../kernel/MainFixture.h"
#include "assets/tazkFile.h"
#include "kernel/qx_proc.h"
#include "platform/audio/AudioOut.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXMisc.h"
#include "platform/gx/GXVideoOut.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/dvd/DVD.h"
#include "platform/kit3d/RwGameCubeVideo.h"
#include "platform/moviekit/HVQM4.h"
#include "platform/moviekit/MovieDecode.h"
#include "platform/moviekit/MovieFile.h"
#include "platform/os/OSReset.h"
#include "platform/os/ResetButton.h"
#include "platform/vi/VI.h"
#include "sound/movieplayer.h"
#include "sound/sound.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

constexpr u32 kField = 800; // capture frames of one NTSC field

struct movie_run {
    s32 movie = 22;
    std::string pads;   // the controllers' script from the movie's start, or none
    u32 cover_open_at = 0, cover_open_for = 0; // pictures shown, fields; 0: never
    bool no_error_screen = false; // the file library's error handling returns at once
    u32 reset_at = 0;             // pictures shown when the reset button goes down and up
    // Results.
    bool done = false;
    u32 retrace_in = 0, retrace_out = 0;
    std::vector<u32> ms;       // the frame callback's times
    std::vector<u32> retraces; // the retrace of each callback
    std::vector<size_t> heard; // the capture's frames at each callback
    u32 frames_checked = 0, worst = 0;
    u64 pixels_checked = 0;
    s32 f_during = 0;
};
movie_run* g_run = nullptr;

// The picture's texels at the callback, de-tiled to RGB, for the next presented frame.
std::mutex g_lock;
std::atomic<u32> g_cover_opened{0}, g_cover_closed{0};
std::vector<u8> g_texture;
u32 g_tex_w = 0, g_tex_h = 0;
bool g_texture_new = false;
// The capture so far: the main loop stands still during the movie, so the callback takes it.
std::vector<s16> g_cap;

void take_capture() {
    const std::vector<s16> got = audio::capture_take();
    g_cap.insert(g_cap.end(), got.begin(), got.end());
}

void on_frame(u32 ms) {
    movie_run& r = *g_run;
    take_capture();
    r.heard.push_back(g_cap.size() / 2);
    r.ms.push_back(ms);
    r.retraces.push_back(VIGetRetraceCount());
    r.f_during = is_movie_playing();
    const u32 w = HVQM4PlayerExGetWidth(PlayerHandle), h = HVQM4PlayerExGetHeight(PlayerHandle);
    std::lock_guard<std::mutex> hold(g_lock);
    g_tex_w = w;
    g_tex_h = h;
    g_texture.resize(size_t(w) * h * 3);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const u8* t = RGBtextureImage + (size_t(y / 4) * (w / 4) + x / 4) * 64 +
                          ((y % 4) * 4 + x % 4) * 2;
            u8* o = &g_texture[(size_t(y) * w + x) * 3];
            o[0] = t[1];
            o[1] = t[32];
            o[2] = t[33];
        }
    g_texture_new = true;
    // The watch reads the button on a 16 ms alarm of the real clock while the movie runs
    // unpaced: each change is held a quarter of a second, so that a loaded machine sees it too.
    if (r.reset_at && (r.ms.size() == r.reset_at || r.ms.size() == r.reset_at + 2)) {
        OSResetButtonTestHold(r.ms.size() == r.reset_at);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (r.cover_open_at && r.ms.size() == r.cover_open_at) {
        g_cover_opened = VIGetRetraceCount();
        dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    }
}

// At each retrace: the frame shown against the texture drawn (the picture stretched over the
// screen's lines), and the cover closed again once it has been open long enough.
void present(const void* xfb, BOOL black) {
    gx_present_vi(xfb, black);
    movie_run& r = *g_run;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_texture_new || r.frames_checked >= 40) return;
    g_texture_new = false;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    GXTakeContext();
    const bool got = grab_frame("movie_" + std::to_string(r.frames_checked), &rgb, &w, &h);
    GXGiveContext();
    if (!got || w != 640 || g_tex_w != 640) return;
    // The copy's vertical filter blends neighbouring lines: compared where the three picture
    // rows around a line agree.
    auto at = [&](u32 x, u32 y, int c) { return int(g_texture[(size_t(y) * g_tex_w + x) * 3 + c]); };
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            const u32 ty = u32((y + 0.5) * g_tex_h / h);
            if (ty == 0 || ty + 1 >= g_tex_h) continue;
            bool flat = true;
            for (int c = 0; c < 3 && flat; ++c)
                flat = std::abs(at(x, ty - 1, c) - at(x, ty, c)) <= 1 &&
                       std::abs(at(x, ty + 1, c) - at(x, ty, c)) <= 1;
            if (!flat) continue;
            ++r.pixels_checked;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(rgb[(size_t(y) * w + x) * 3 + c]) - at(x, ty, c));
                r.worst = std::max(r.worst, u32(d));
            }
        }
    ++r.frames_checked;
}

f32 p_movie_top() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    for (;;) {
        if (g_run && !g_run->done) {
            movie_run& r = *g_run;
            if (!r.pads.empty()) {
                EXPECT_TRUE(pad_test_set_script(r.pads));
            }
            r.retrace_in = VIGetRetraceCount();
            play_movie(get_movie_name(r.movie), get_movie_audio_flag(r.movie), on_frame);
            r.retrace_out = VIGetRetraceCount();
            r.done = true;
        }
        qxproc_sleep(1.0f);
    }
}

class MovieScene : public maintest::MainStartup {
  protected:
    // Plays the run's movie from the top process, capturing the sound; false when it did not end.
    bool play(movie_run& r, std::vector<s16>* cap) {
        if (start() != 1) return false;
        if (r.no_error_screen) tazkSetTickErrorCallback(nullptr);
        destroy_qxprocs_pid(PID_TOP);
        create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, p_movie_top, 0, nullptr);
        main_loop_pass();
        vi_set_present_hook(present);
        audio::capture_take();
        g_cap.clear();
        audio::capture_record(true);
        g_run = &r;
        // Without a picture nothing is presented: the cover is closed from beside the game.
        std::atomic<bool> over{false};
        std::thread closer([&] {
            while (!over) {
                if (g_cover_opened && DVDGetDriveStatus() == DVD_STATE_COVER_OPEN &&
                    VIGetRetraceCount() - g_cover_opened >= r.cover_open_for) {
                    dvd_test_set_drive_status(DVD_STATE_END);
                    g_cover_closed = VIGetRetraceCount();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        g_cover_opened = 0;
        testing::internal::CaptureStderr();
        for (int pass = 0; pass < 10 && !r.done; ++pass) {
            main_loop_pass();
            take_capture();
        }
        if (cap) cap->swap(g_cap);
        // The passes after it: nothing more sounds. (After a reset the game would start again:
        // its sound kit has quit.)
        for (int pass = 0; pass < 5 && !r.reset_at; ++pass) main_loop_pass();
        output_ = testing::internal::GetCapturedStderr();
        over = true;
        closer.join();
        after_ = audio::capture_take();
        audio::capture_record(false);
        vi_set_present_hook(gx_present_vi);
        g_run = nullptr;
        return r.done;
    }
    std::vector<s16> after_;
    std::string output_; // the debug output while the movie played
};

struct sound_packets : moviekit::FrameSink {
    std::vector<std::vector<u8>> packets;
    webm::Status on_frame(bool video, s64, const u8* data, std::size_t size) override {
        if (!video) packets.emplace_back(data, data + size);
        return webm::Status(webm::Status::kOkCompleted);
    }
};

// The movie's track as the kit decodes it, from the sound's start, in {left, right} pairs.
std::vector<s16> decoded_track(const char* path) {
    DVDFileInfo file{};
    if (!path || !DVDOpen(path, &file)) return {};
    moviekit::MovieHeader header;
    std::string why;
    sound_packets p;
    bool read = false;
    {
        moviekit::DvdReader reader(&file, nullptr, nullptr);
        read = moviekit::read_movie_header(reader, &header, &why) == 0;
    }
    if (read) {
        moviekit::DvdReader reader(&file, nullptr, nullptr);
        moviekit::play_movie_frames(reader, header, p, &why);
    }
    DVDClose(&file);
    auto dec = std::make_unique<moviekit::SoundDecoder>();
    if (!read || !header.audio_track || !dec->open(header.channels)) return {};
    std::vector<s16> pairs(size_t(moviekit::SoundDecoder::kMaxFrames) * 2), out;
    u32 skip = header.pre_skip;
    for (const std::vector<u8>& packet : p.packets) {
        const s32 n = dec->decode(packet.data(), packet.size(), pairs.data());
        for (s32 i = 0; i < n; ++i) {
            if (skip) {
                --skip;
                continue;
            }
            out.push_back(pairs[2 * size_t(i) + 1]); // the decoder gives {right, left}
            out.push_back(pairs[2 * size_t(i)]);
        }
    }
    return out;
}

// Where the track starts in the capture: near the first sound of each, refined by correlation.
s64 track_offset(const std::vector<s16>& cap, const std::vector<s16>& track) {
    auto first_loud = [](const std::vector<s16>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs(v[i]) > 64) return s64(i / 2);
        return s64(-1);
    };
    const s64 c = first_loud(cap), t = first_loud(track);
    if (c < 0 || t < 0) return -1;
    const s64 window = 48000, from = 24000;
    s64 best = -1;
    f64 best_sum = 0;
    for (s64 d = c - t - 2000; d <= c - t + 2000; ++d) {
        if (d < 0 || size_t(2 * (d + from + window)) > cap.size() || size_t(2 * (from + window)) > track.size())
            continue;
        f64 sum = 0;
        for (s64 i = from; i < from + window; ++i) sum += f64(cap[size_t(2 * (d + i))]) * track[size_t(2 * i)];
        if (best < 0 || sum > best_sum) {
            best = d;
            best_sum = sum;
        }
    }
    return best;
}

// The capture's side against a side of the track from the offset on, at the gain that fits
// best: the error's energy over the signal's.
f64 misfit(const std::vector<s16>& cap, const std::vector<s16>& track, s64 d, int cap_side,
           int track_side) {
    f64 ct = 0, tt = 0, cc = 0;
    const size_t frames = std::min(track.size() / 2, cap.size() / 2 - size_t(d));
    for (size_t i = 0; i < frames; ++i) {
        const f64 a = cap[2 * (size_t(d) + i) + cap_side], b = track[2 * i + track_side];
        ct += a * b;
        tt += b * b;
        cc += a * a;
    }
    if (tt <= 0 || cc <= 0) return 1.0;
    const f64 g = ct / tt;
    return (cc - 2 * g * ct + g * g * tt) / (g * g * tt);
}

f64 energy(const std::vector<s16>& cap, size_t from, size_t to, int side) {
    f64 e = 0;
    for (size_t i = from; i < to && 2 * i + 1 < cap.size(); ++i) e += f64(cap[2 * i + side]) * cap[2 * i + side];
    return e;
}

TEST_F(MovieScene, LogoPlaysFullScreenToItsEndWithItsSoundAndLeavesTheGameQuiet) {
    movie_run r;
    std::vector<s16> cap;
    ASSERT_TRUE(play(r, &cap)) << startup_output_;
    ASSERT_GE(r.ms.size(), 170u) << "the movie's 180 pictures, at most a few dropped";
    for (size_t i = 1; i < r.ms.size(); ++i) ASSERT_GT(r.ms[i], r.ms[i - 1]) << i;
    EXPECT_EQ(r.f_during, 1);
    EXPECT_EQ(f_movie_playing, 0);
    // 6 s at 60 fields, each picture two fields.
    const u32 played = r.retraces.back() - r.retraces.front() + 2;
    EXPECT_NEAR(double(played), 360.0, 2.0);
    EXPECT_GE(r.frames_checked, 30u);
    EXPECT_GT(r.pixels_checked, 30u * 20000u) << "most of each frame is compared";
    EXPECT_LE(r.worst, 1u) << "presented frames are the converted pictures";
    EXPECT_EQ(current_sound_shuffle_state, 0);
    EXPECT_EQ(PlayerHandle, nullptr);
    EXPECT_EQ(gDispThread, nullptr);
    // The sound: each side of the capture is that side of the movie's track, whole.
    const std::vector<s16> track = decoded_track(get_movie_name(22));
    ASSERT_GT(track.size(), 2u * 48000u * 5u) << "the logo's track decodes";
    const s64 d = track_offset(cap, track);
    ASSERT_GE(d, 0) << "the track is found in the capture";
    ASSERT_GE(cap.size() / 2, size_t(d) + track.size() / 2 - 960) << "the whole track was heard";
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side ? "right" : "left");
        EXPECT_LT(misfit(cap, track, d, side, side), 1e-5);
        EXPECT_GT(misfit(cap, track, d, side, 1 - side), 1e-2) << "the sides are not swapped";
    }
    // The clicks on each second of the track are heard within two fields of the second's
    // picture, which shows at the retrace after its callback.
    u32 clicks = 0;
    for (size_t i = 0; i < r.ms.size(); ++i) {
        if (r.ms[i] == 0 || r.ms[i] % 1000) continue;
        const f64 click = f64(d) + 48.0 * r.ms[i];
        const f64 shown = f64(r.heard[i]) + kField;
        EXPECT_LE(std::fabs(click - shown), 2.0 * kField) << r.ms[i] << " ms: " << (click - shown) / kField << " fields";
        ++clicks;
    }
    EXPECT_GE(clicks, 4u);
    // Nothing sounds after the movie.
    EXPECT_EQ(energy(after_, 0, after_.size() / 2, 0) + energy(after_, 0, after_.size() / 2, 1), 0.0);
}

TEST_F(MovieScene, AMovieWithoutSoundKeepsBothStreamsSilent) {
    movie_run r;
    r.movie = 7; // "birdbat"
    std::vector<s16> cap;
    ASSERT_TRUE(play(r, &cap)) << startup_output_;
    EXPECT_GT(r.ms.size(), 100u);
    EXPECT_EQ(energy(cap, 0, cap.size() / 2, 0) + energy(cap, 0, cap.size() / 2, 1), 0.0);
}

struct skip_case {
    const char* what;
    const char* pads;
    bool skips;
};

TEST_F(MovieScene, StartOrAcceptOnPlayerTwosControllerSkipsAndControllerThreeDoesNot) {
    const skip_case cases[] = {
        {"start on controller 2", "0 0 -\n0 1 -\n0 2 -\n60 1 START\n61 1 -\n", true},
        {"accept on controller 2", "0 0 -\n0 1 -\n0 2 -\n60 1 A\n61 1 -\n", true},
        {"start on controller 3", "0 0 -\n0 1 -\n0 2 -\n60 2 START\n61 2 -\n", false},
    };
    for (const skip_case& c : cases) {
        SCOPED_TRACE(c.what);
        movie_run r;
        r.pads = c.pads;
        ASSERT_TRUE(play(r, nullptr)) << "the call returns";
        const u32 length = r.retrace_out - r.retrace_in;
        if (c.skips) {
            // The press is read at the main loop's 61st pass: 1 + 8 retraces of set-up before.
            EXPECT_LE(length, 1u + 8u + 61u + 2u) << length;
        } else {
            EXPECT_GT(length, 350u);
        }
        TearDown();
        started_ = false;
        SetUp();
    }
}

TEST_F(MovieScene, ADriveProblemFreezesThePictureReportsOnceARetraceAndTheMovieGoesOn) {
    // With the game's disc-error screen (it holds the main thread until the drive is back),
    // and with an error handling that returns at once, where the loop itself must not spin.
    for (bool no_screen : {false, true}) {
        SCOPED_TRACE(no_screen ? "error handling returns" : "the game's error screen");
        movie_run r;
        r.cover_open_at = 60;
        r.cover_open_for = 30;
        r.no_error_screen = no_screen;
        ASSERT_TRUE(play(r, nullptr));
        const std::string& out = output_;
        const movie_run_counts c = movie_test_counts();
        EXPECT_NE(out.find("Movie player error - dvd_status_code - 5"), std::string::npos);
        const u32 fields = g_cover_closed - g_cover_opened;
        EXPECT_GE(fields, 30u);
        if (no_screen) EXPECT_NEAR(double(c.drive_reports), double(fields), 1.0) << "one report a retrace";
        else EXPECT_GE(c.drive_reports, 1u);
        EXPECT_LE(c.drive_reports, fields + 1);
        // The picture stood still while the cover was open, then the movie went on to its end.
        u32 gap = 0;
        for (size_t i = 1; i < r.retraces.size(); ++i)
            gap = std::max(gap, r.retraces[i] - r.retraces[i - 1]);
        EXPECT_GE(gap, 28u);
        ASSERT_FALSE(r.ms.empty());
        EXPECT_GE(r.ms.back(), 5900u) << "the last picture shows";
        TearDown();
        started_ = false;
        SetUp();
    }
}

TEST_F(MovieScene, AResetDuringAMovieEndsBothThreadsAndFreesTheMovie) {
    OSResetRecordRequests(true);
    movie_run r;
    r.reset_at = 60;
    const bool ok = play(r, nullptr);
    const OSResetRequest req = OSResetLastRequest();
    OSResetButtonTestRelease();
    OSResetRecordRequests(false);
    ASSERT_TRUE(ok) << "play_movie returned";
    EXPECT_GE(req.count, 1u) << "the reset was made";
    EXPECT_LT(r.ms.size(), 80u) << "the movie stopped";
    EXPECT_EQ(gDispThread, nullptr);
    EXPECT_EQ(gPlayerThread, nullptr);
    EXPECT_EQ(PlayerHandle, nullptr);
    EXPECT_EQ(RGBtextureImage, nullptr);
    EXPECT_EQ(StreamL, SND_ID_ERROR);
    // The fixture's end checks that every heap block of the movie was freed.
}

TEST_F(MovieScene, AFailedCloseStillFreesEverythingAndReportsFailure) {
    ASSERT_EQ(start(), 1) << startup_output_;
    movie_test_fail_close(true);
    movie_disp_desc desc{};
    RwGameCubeGetXFBs(&desc.xfb1, &desc.xfb2);
    desc.rmode = movie_render_mode();
    // Skipped at once: the movie's first check stops it.
    const s32 played = movieplayer_fullscreen(get_movie_name(21), &desc, nullptr, [] { return s32(1); },
                                              nullptr, 0);
    movie_test_fail_close(false);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(StreamL, SND_ID_ERROR);
    EXPECT_EQ(StreamR, SND_ID_ERROR);
    EXPECT_EQ(pStreamBufL, nullptr);
    EXPECT_EQ(gMovieRings.s_buff[0], nullptr);
    EXPECT_EQ(RGBtextureImage, nullptr);
    // A movie the disc does not hold: the create's code, and 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(movieplayer_fullscreen("/moviesgc/nosuch.h4m", &desc, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no such file"), std::string::npos);
    // The heaps are checked as free as at start-up when the test ends.
}

} // namespace
