/*
 * Drives the console helpers through host-side controls: a reset watch stepped one period at a
 * time, a clock set by hand, and a video interface whose console format can be chosen. The reset
 * tests feed button periods, ask check_gc_reset whether a reset is due, then let
 * handle_reset_switch carry it out and read the recorded request. The rest compare display
 * offsets, paths, timers, byte order, language and the interrupt guard with expected values.
 */
#include "kernel/gcutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "persist/mcardmsg.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/dvd/DVD.h"
#include "platform/kit3d/RwGameCubeVideo.h"
#include "platform/os/OSInterrupt.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"
#include "platform/soundkit/SoundKit.h"
#include "platform/vi/ViRetrace.h"
#include "sound/movieplayer.h"
#include "sound/sound.h"
#include "tests/support/ResetWatch.h"

namespace {

constexpr OSTime kPeriod = kResetWatchPeriod;  // 648000, already a multiple of 16

// Runs each test on a freshly started watch and clears the card-write flag and the sound system
// pointer that a test may have set.
class ResetWatch : public testing::Test {
protected:
    void SetUp() override { start_test_reset_watch(); }
    void TearDown() override {
        stop_test_reset_watch();
        f_writing_to_memcard = 0;
        msi = nullptr;
    }
    static void period(BOOL down) { reset_watch_period(down); }
};

// One scripted button sequence and the reset expected from it; reset_after counts periods from 1,
// so it is the index of the deciding character plus one.
struct LatchCase {
    const char* name;
    std::string button;   // per period: 'D' down, 'u' up
    std::string writing;  // per period: 'W' a card write is under way, else none
    s32 drive;
    int reset_after;  // periods after which the reset is requested; 0: never
    s32 kind;
};

// A reset needs a press, then a release, with no card write under way. In "Duuuuuuuu" with six W
// the release comes in period 2, but period 7 is the first without a write, so the reset falls
// there.
const LatchCase kLatchCases[] = {
    {"held down: no reset", std::string(40, 'D'), "", DVD_STATE_END, 0, 0},
    {"never pressed", std::string(40, 'u'), "", DVD_STATE_END, 0, 0},
    {"released: within one period", "Duuu", "", DVD_STATE_END, 2, OS_RESET_RESTART},
    {"long hold, then release", "DDDDDDDDDDuu", "", DVD_STATE_END, 11, OS_RESET_RESTART},
    {"released during a card write: after it", "Duuuuuuuu", "WWWWWW", DVD_STATE_END, 7,
     OS_RESET_RESTART},
    {"pressed and released during the write", "uDuuuuu", "WWWW", DVD_STATE_END, 5,
     OS_RESET_RESTART},
    {"no disc: hot reset", "Du", "", DVD_STATE_NO_DISK, 2, OS_RESET_HOTRESET},
    {"cover open: hot reset", "Du", "", DVD_STATE_COVER_OPEN, 2, OS_RESET_HOTRESET},
    {"wrong disc is a disc: restart", "Du", "", DVD_STATE_WRONG_DISK, 2, OS_RESET_RESTART},
};

TEST_F(ResetWatch, LatchTable) {
    for (const LatchCase& c : kLatchCases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each row closes that watch and starts its
        // own; the last row's is left to the framework's TearDown.
        TearDown();
        SetUp();
        dvd_test_set_drive_status(c.drive);
        int requested_after = 0;
        for (size_t i = 0; i < c.button.size() && !requested_after; ++i) {
            f_writing_to_memcard = i < c.writing.size() && c.writing[i] == 'W';
            period(c.button[i] == 'D');
            if (check_gc_reset()) requested_after = int(i) + 1;
        }
        EXPECT_EQ(requested_after, c.reset_after);
        if (!c.reset_after) {
            EXPECT_EQ(OSResetLastRequest().count, 0u);
            continue;
        }
        EXPECT_EQ(OSResetLastRequest().count, 0u) << "the main thread has not left yet";
        handle_reset_switch();
        const OSResetRequest r = OSResetLastRequest();
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.reset, c.kind);
        EXPECT_EQ(r.resetCode, 0u);
        EXPECT_EQ(r.forceMenu, FALSE);
    }
}

TEST_F(ResetWatch, TheResetPathStopsEverything) {
    // Only a non-null pointer is wanted: it holds its own address, with no sound system behind it,
    // and TearDown clears it.
    msi = reinterpret_cast<vorqSystem*>(&msi);  // a sound system exists
    const u32 quits = soundkit_quit_count();
    // Motor and picture are both switched on first, so the stop and the black screen seen later
    // must come from the reset path.
    PADControlMotor(2, PAD_MOTOR_RUMBLE);
    VISetBlack(FALSE);
    VIFlush();

    // A movie display thread that runs until it is stopped.
    static OSThread movie;
    OSCreateThread(&movie, [](void*) -> void* { for (;;) OSYieldThread(); }, nullptr, nullptr, 0,
                   16, 0);
    OSResumeThread(&movie);
    gDispThread = &movie;

    period(TRUE);
    period(FALSE);
    ASSERT_EQ(check_gc_reset(), 1);
    EXPECT_EQ(gDispThread, nullptr);
    EXPECT_EQ(game_main_thread, nullptr);
    EXPECT_TRUE(OSJoinThread(&movie, nullptr)) << "the movie thread stops at its next wait";
    EXPECT_FALSE(OSTryLockMutex(&gp_mutex)) << "the reset thread holds the render pipe";

    const u32 retraces = VIGetRetraceCount();
    handle_reset_switch();
    EXPECT_EQ(OSResetLastRequest().count, 1u);
    EXPECT_EQ(vi_test_display().black, TRUE);
    EXPECT_EQ(VIGetRetraceCount(), retraces + 1);
    for (s32 port = 0; port < 4; ++port) EXPECT_EQ(pad_test_last_motor_command(port), PAD_MOTOR_STOP);
    EXPECT_EQ(pad_test_motor_command_count(2), 2u);
    EXPECT_EQ(soundkit_quit_count(), quits + 1);
    EXPECT_EQ(reset_watch_alarm.armed, 0u) << "the watch is stopped";

    handle_reset_switch();  // already left: nothing happens twice
    EXPECT_EQ(OSResetLastRequest().count, 1u);
}

TEST_F(ResetWatch, SoundKitIsLeftAloneWithoutASoundSystem) {
    const u32 quits = soundkit_quit_count();
    period(TRUE);
    period(FALSE);
    handle_reset_switch();
    EXPECT_EQ(OSResetLastRequest().count, 1u);
    EXPECT_EQ(soundkit_quit_count(), quits);
}

TEST_F(ResetWatch, DrawingFinishesBeforeTheReset) {
    // Holding the pipe before the button is pressed keeps the reset back: check_gc_reset gives 0
    // and handle_reset_switch makes no request until the release.
    gc_grab_renderpipe();
    period(TRUE);
    period(FALSE);
    // The reset thread waits for the pipe; the drawing thread is not stopped in the middle.
    EXPECT_EQ(check_gc_reset(), 0);
    handle_reset_switch();
    EXPECT_EQ(OSResetLastRequest().count, 0u);
    gc_release_renderpipe();
    EXPECT_EQ(check_gc_reset(), 1);
}

TEST_F(ResetWatch, WaitingForThePipeLeavesThroughTheResetPath) {
    // Here the reset is due before the pipe is asked for, so the grab itself carries out the
    // request instead of getting the pipe.
    period(TRUE);
    period(FALSE);
    gc_grab_renderpipe();  // comes back only because the test records resets
    EXPECT_EQ(OSResetLastRequest().count, 1u);
    EXPECT_FALSE(OSTryLockMutex(&gp_mutex));
}

TEST_F(ResetWatch, InstallsOnce) {
    const u64 armed = reset_watch_alarm.armed;
    gc_start_reset_watch();
    EXPECT_EQ(reset_watch_alarm.armed, armed);
    EXPECT_EQ(reset_watch_is_running, 1u);
    EXPECT_EQ(reset_watch_alarm.period, kPeriod);
    // Priority 0 is the most urgent on this system; the thread stays suspended until a reset is
    // due.
    EXPECT_EQ(reset_thread.priority, 0);
    EXPECT_TRUE(OSIsThreadSuspended(&reset_thread));
}

TEST_F(ResetWatch, PipeIsRecursiveAndBalanced) {
    gc_grab_renderpipe();
    gc_grab_renderpipe();
    gc_release_renderpipe();
    gc_release_renderpipe();
    gc_release_renderpipe();  // one too many: ignored
    EXPECT_TRUE(OSTryLockMutex(&gp_mutex));
    OSUnlockMutex(&gp_mutex);
}

// Fixes the clock at zero and resets the video state and offsets around each test, then returns to
// the real clock.
class DisplayOffset : public testing::Test {
protected:
    void SetUp() override {
        OSClockSetManual(0);
        vi_test_reset();
        display_offset_x = display_offset_y = 0;
    }
    void TearDown() override {
        // A test may have installed a render mode that lived on its stack, so the kit must let go
        // of it.
        RwGameCubeSetCurrentRenderMode(nullptr);
        vi_test_reset();
        display_offset_x = display_offset_y = 0;
        OSClockUseReal();
    }
};

TEST_F(DisplayOffset, ClampsToTwelve) {
    struct Step {
        s32 dx, dy, reset, x, y;
    };
    // The steps build on each other: 12 - 5 gives 7 and -12 + 3 gives -9, then 7 - 30 = -23 is
    // held at -12. A set reset flag zeroes both offsets and ignores the deltas given with it.
    const Step steps[] = {
        {20, -20, 0, 12, -12}, {-5, 3, 0, 7, -9},   {-30, 30, 0, -12, 12},
        {9, 9, 1, 0, 0},       {0x7FFFFFFF, -0x7FFFFFFF, 0, 12, -12},
    };
    for (const Step& s : steps) {
        adjust_display_offset(s.dx, s.dy, s.reset);
        EXPECT_EQ(display_offset_x, s.x) << s.dx;
        EXPECT_EQ(display_offset_y, s.y) << s.dy;
    }
}

TEST_F(DisplayOffset, MovesTheKitsVideoOrigin) {
    struct Case {
        u32 format;
        u16 origin;
    };
    for (const Case c : {Case{VI_NTSC, 40}, Case{VI_MPAL, 40}, Case{VI_PAL, 30}, Case{VI_EURGB60, 30}}) {
        vi_test_reset();
        vi_host_set_console_format(c.format);
        VIInit();
        GXRenderModeObj mode = GXNtsc480IntDf;
        // The TV mode holds the format above two bits of scan mode; those stay 0, which means
        // interlaced.
        mode.viTVmode = c.format << 2;
        RwGameCubeSetCurrentRenderMode(&mode);
        display_offset_x = display_offset_y = 0;
        const u32 retraces = VIGetRetraceCount();
        adjust_display_offset(5, -3, 0);
        EXPECT_EQ(mode.viXOrigin, c.origin + 5) << c.format;
        // The field is unsigned, so -3 is stored as 65533 and needs the cast to read back.
        EXPECT_EQ(s16(mode.viYOrigin), -3);
        const vi::DisplayState vi = vi_test_display();
        EXPECT_EQ(vi.mode.viXOrigin, mode.viXOrigin) << "VI reconfigured";
        EXPECT_EQ(vi.flushes, 1u);
        EXPECT_EQ(VIGetRetraceCount(), retraces + 2);
    }
}

// The start saves 4 and -6 before zeroing; the end writes the saved pair back rather than adding
// to the current offset, so the 3 and 3 vanish.
TEST_F(DisplayOffset, MovieStartCentresAndMovieEndRestores) {
    adjust_display_offset(4, -6, 0);
    gc_movie_start();
    EXPECT_EQ(display_offset_x, 0);
    EXPECT_EQ(display_offset_y, 0);
    EXPECT_EQ(display_offset_save_x, 4);
    EXPECT_EQ(display_offset_save_y, -6);
    adjust_display_offset(3, 3, 0);  // an options screen during the movie is forgotten
    gc_movie_end();
    EXPECT_EQ(display_offset_x, 4);
    EXPECT_EQ(display_offset_y, -6);
}

// Rate and PAL mode are separate answers: the 60 Hz European format gives 60 and still counts as
// PAL.
TEST(gcutils, RefreshRateAndPalMode) {
    struct Case {
        u32 format;
        s32 rate, pal;
    };
    for (const Case c : {Case{VI_NTSC, 60, 0}, Case{VI_PAL, 50, 1}, Case{VI_MPAL, 60, 0},
                         Case{VI_EURGB60, 60, 1}}) {
        vi_test_reset();
        vi_host_set_console_format(c.format);
        VIInit();
        EXPECT_EQ(refresh_rate(), c.rate) << c.format;
        EXPECT_EQ(is_pal_mode(), c.pal) << c.format;
    }
    // Configuring a 60 Hz mode on a PAL console turns it to 60 Hz.
    VIConfigure(&GXEurgb60Hz480IntDf);
    EXPECT_EQ(refresh_rate(), 60);
    EXPECT_EQ(is_pal_mode(), 1);
    vi_test_reset();
}

TEST(gcutils, PathRules) {
    struct Case {
        const char* name;
        s32 prefix;
        const char* path;
    };
    // Backslashes become slashes, and a set prefix puts "artgc/" in front. An empty name still
    // gets the prefix, while a null name gives a null path with or without it.
    const Case cases[] = {
        {"chars\\p1\\body.sec", 1, "artgc/chars/p1/body.sec"},
        {"chars\\p1\\body.sec", 0, "chars/p1/body.sec"},
        {"/sndsgc/shell.msb", 0, "/sndsgc/shell.msb"},
        {"", 1, "artgc/"},
        {nullptr, 1, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        const qx_path p = pathname_create(c.name, c.prefix);
        if (!c.path) {
            EXPECT_EQ(p.c_str(), nullptr);
        } else {
            ASSERT_NE(p.c_str(), nullptr) << c.name;
            EXPECT_STREQ(p.c_str(), c.path);
        }
    }
    EXPECT_STREQ(movie_path_create("intro").c_str(), "/moviesgc/intro.h4m");
    EXPECT_EQ(movie_path_create(nullptr).c_str(), nullptr);
}

TEST(gcutils, TooLongNamesAreRefusedWithAMessage) {
    // The limit is 119 characters without the terminating zero. "artgc/" takes 6, so 113 letters
    // fit and 114 make 120.
    const std::string fits(119 - 6, 'a'), over(119 - 6 + 1, 'a');
    EXPECT_EQ(std::strlen(pathname_create(fits.c_str(), 1).c_str()), 119u);
    EXPECT_EQ(std::strlen(pathname_create(std::string(119, 'b').c_str(), 0).c_str()), 119u);

    testing::internal::CaptureStderr();
    const qx_path refused = pathname_create(over.c_str(), 1);
    const qx_path refused_bare = pathname_create(std::string(120, 'b').c_str(), 0);
    // "/moviesgc/" and ".h4m" take 10 + 4 = 14, so 105 letters fit and the 106 here make 120.
    const qx_path refused_movie = movie_path_create(std::string(119 - 14 + 1, 'm').c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.c_str(), nullptr);
    EXPECT_EQ(refused_bare.c_str(), nullptr);
    EXPECT_EQ(refused_movie.c_str(), nullptr);
    EXPECT_NE(err.find("Path too long (120 characters, at most 119)"), std::string::npos) << err;
    EXPECT_STREQ(movie_path_create(std::string(119 - 14, 'm').c_str()).c_str() + 110, "mmmmm.h4m");
}

// All three paths are made before any is read, so a buffer shared between calls would show up as a
// wrong string.
TEST(gcutils, PathsHandedOutStayValid) {
    const qx_path first = pathname_create("a\\first", 1);
    const qx_path second = pathname_create("b\\second", 1);
    const qx_path movie = movie_path_create("m");
    EXPECT_STREQ(first.c_str(), "artgc/a/first");
    EXPECT_STREQ(second.c_str(), "artgc/b/second");
    EXPECT_STREQ(movie.c_str(), "/moviesgc/m.h4m");
}

TEST(gcutils, ClocksWrapModulo2To32) {
    const s64 wrap_us = s64(1) << 32;
    // Six microseconds short of 2^32 reads as 0xFFFFFFFA; 12 more carry the count past the wrap to
    // 6, and unsigned subtraction still gives 12.
    OSClockSetManual(OSMicrosecondsToTicks(wrap_us - 6));  // whole ticks: 40.5 per microsecond
    const u32 before = debug_get_usec_timer();
    EXPECT_EQ(before, 0xFFFFFFFAu);
    OSClockAdvance(OSMicrosecondsToTicks(12));
    const u32 after = debug_get_usec_timer();
    EXPECT_EQ(after, 6u);
    EXPECT_EQ(u32(after - before), 12u) << "a stopwatch's elapsed count, modulo 2^32";

    OSClockSetManual(OSMillisecondsToTicks(wrap_us - 1));
    const u32 ms_before = debug_get_msec_timer();
    OSClockAdvance(OSMillisecondsToTicks(3));
    EXPECT_EQ(ms_before, 0xFFFFFFFFu);
    EXPECT_EQ(debug_get_msec_timer(), 2u);

    // The odd 99 ticks are 2.44 microseconds at 40.5 ticks each, cut to 2; they do not reach a
    // millisecond.
    OSClockSetManual(OS_TIMER_CLOCK * 3 + OS_TIMER_CLOCK / 1000 * 250 + 99);  // 3.25 s and a bit
    EXPECT_EQ(debug_get_msec_timer(), 3250u);
    EXPECT_EQ(debug_get_usec_timer(), 3250002u);
    OSClockUseReal();
}

TEST(gcutils, ByteOrderOfWords) {
    u32 words[3] = {0x11223344u, 0xA0B0C0D0u, 0x01020304u};
    buf32_convert_endian(words, 2);
    EXPECT_EQ(words[0], 0x44332211u);
    EXPECT_EQ(words[1], 0xD0C0B0A0u);
    EXPECT_EQ(words[2], 0x01020304u) << "only count words";
    buf32_convert_endian(words, 0);
    EXPECT_EQ(words[0], 0x44332211u);
}

TEST(gcutils, LanguageInTheGamesOrder) {
    // Dutch and the unknown value 200 both fall back to 0, the number English has.
    const std::pair<u8, u32> table[] = {{OS_LANG_ENGLISH, 0}, {OS_LANG_GERMAN, 2},
                                        {OS_LANG_FRENCH, 3},  {OS_LANG_SPANISH, 1},
                                        {OS_LANG_ITALIAN, 4}, {OS_LANG_DUTCH, 0},
                                        {200, 0}};
    for (const auto& [console, game] : table) {
        OSSettingsSetLanguage(console);
        EXPECT_EQ(get_platform_language_setting(), game) << int(console);
    }
    OSSettingsSetLanguage(OS_LANG_ENGLISH);
}

// TRUE when the calling thread has interrupts enabled.
BOOL interrupts_enabled() {
    // Disabling returns the level that was in force, and restoring it at once leaves the caller's
    // state as it was.
    const BOOL level = OSDisableInterrupts();
    OSRestoreInterrupts(level);
    return level;
}

TEST(gcutils, InterruptGuardNests) {
    ASSERT_EQ(irqCounter, 0u);
    enableIRQ();  // unbalanced: changes nothing
    EXPECT_EQ(irqCounter, 0u);
    EXPECT_TRUE(interrupts_enabled());

    disableIRQ();
    disableIRQ();
    EXPECT_EQ(irqCounter, 2u);
    EXPECT_FALSE(interrupts_enabled());
    enableIRQ();
    EXPECT_FALSE(interrupts_enabled()) << "the inner pair leaves them disabled";
    enableIRQ();
    EXPECT_TRUE(interrupts_enabled());
    enableIRQ();
    EXPECT_EQ(irqCounter, 0u);
    EXPECT_TRUE(interrupts_enabled());

    // Already disabled by the caller: the guard leaves them so.
    const BOOL level = OSDisableInterrupts();
    // The outermost disable must remember the level it found: an enable that simply switched
    // interrupts on would fail here.
    disableIRQ();
    enableIRQ();
    EXPECT_FALSE(interrupts_enabled());
    OSRestoreInterrupts(level);
}

TEST(gcutils, AnotherThreadsEnableDoesNotOpenTheGuard) {
    disableIRQ();
    static OSThread other;
    OSCreateThread(&other, [](void*) -> void* {
        enableIRQ();  // waits for the guard to close, then finds none of its own
        return nullptr;
    }, nullptr, nullptr, 0, 16, 0);
    OSResumeThread(&other);
    // Holds whether or not the other thread has run yet: its enable must not lower a count it does
    // not own.
    EXPECT_EQ(irqCounter, 1u);
    enableIRQ();
    // The join comes after the guard is opened; the other thread waits for that, so joining first
    // would hang.
    OSJoinThread(&other, nullptr);
    EXPECT_EQ(irqCounter, 0u);
    EXPECT_TRUE(interrupts_enabled());
}

} // namespace
