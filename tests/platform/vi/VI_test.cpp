/*
 * Checks the video interface's retraces: which television format is reported, when a flushed frame
 * reaches the present hook, how far the clock moves, and how two waiting threads share the count.
 * The fixture resets the interface, records each present in a global list and sets a manual clock,
 * so the tests drive time themselves by calling VIWaitForRetrace. The threaded test also runs
 * paced by real time, where it can only check bounds instead of exact counts.
 */
#include "platform/vi/VI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/OSThread.h"

#include "platform/os/OSTime.h"
#include "platform/vi/ViRetrace.h"

namespace {

struct Shown {
    const void* xfb;
    BOOL black;
};
std::vector<Shown> g_shown;
void record(const void* xfb, BOOL black) { g_shown.push_back({xfb, black}); }

class VITest : public testing::Test {
protected:
    void SetUp() override {
        g_shown.clear();
        vi_test_reset();
        vi_set_present_hook(record);
        // With the clock set by hand, a difference of two OSGetTime calls is exactly what the
        // retraces added.
        OSClockSetManual(1000);
    }
    void TearDown() override {
        vi_test_reset();
        // The clock mode is global, so tests after this one would otherwise find it still manual.
        OSClockUseReal();
    }
};

TEST_F(VITest, TvFormatFromTheConsoleThenFromTheConfiguredMode) {
    EXPECT_EQ(VIGetTvFormat(), VI_NTSC);
    vi_host_set_console_format(VI_PAL);
    VIInit();
    EXPECT_EQ(VIGetTvFormat(), VI_PAL);
    VIConfigure(&GXEurgb60Hz480IntDf);
    EXPECT_EQ(VIGetTvFormat(), VI_EURGB60);
    VIConfigure(&GXMpal480IntDf);
    EXPECT_EQ(VIGetTvFormat(), VI_MPAL);
    EXPECT_EQ(vi_test_display().mode.viXOrigin, GXMpal480IntDf.viXOrigin);
    // A second VIInit drops the configured mode's format and goes back to the console's, which is
    // still PAL.
    VIInit();
    EXPECT_EQ(VIGetTvFormat(), VI_PAL);
}

TEST_F(VITest, AFlushedFrameIsShownAtTheNextRetrace) {
    VIInit();
    int a = 0, b = 0;
    VISetNextFrameBuffer(&a);
    VIWaitForRetrace();
    EXPECT_TRUE(g_shown.empty()) << "nothing flushed";
    VIFlush();
    EXPECT_TRUE(g_shown.empty()) << "shown at the retrace, not at the flush";
    VIWaitForRetrace();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].xfb, &a);
    EXPECT_EQ(g_shown[0].black, TRUE) << "the video starts black";

    VISetBlack(FALSE);
    VISetNextFrameBuffer(&b);
    VIWaitForRetrace();
    EXPECT_EQ(g_shown.size(), 1u) << "set, not flushed: no change";
    VIFlush();
    VIWaitForRetrace();
    // The second wait has nothing flushed, so it must leave the list at two entries.
    VIWaitForRetrace();
    ASSERT_EQ(g_shown.size(), 2u) << "one flush, one showing";
    EXPECT_EQ(g_shown[1].xfb, &b);
    EXPECT_EQ(g_shown[1].black, FALSE);

    // A changed black flag needs a flush but no new frame buffer to cause another showing.
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[2].black, TRUE);
    // Six waits were made in this test, and those that showed nothing count as well.
    EXPECT_EQ(VIGetRetraceCount(), 6u);
}

TEST_F(VITest, UnpacedRetracesMoveTheManualClockOneField) {
    struct Case {
        u32 format;
        // Both lengths make the same second: 675000 x 60 and 810000 x 50 are each 40500000 ticks.
        OSTime field;
    };
    for (const Case c : {Case{VI_NTSC, 675000}, Case{VI_PAL, 810000}, Case{VI_EURGB60, 675000},
                         Case{VI_MPAL, 675000}}) {
        vi_host_set_console_format(c.format);
        VIInit();
        const OSTime t = OSGetTime();
        VIWaitForRetrace();
        VIWaitForRetrace();
        EXPECT_EQ(OSGetTime() - t, 2 * c.field) << c.format;
    }
}

// The main thread and a second one (a movie's display thread) both wait: each retrace is counted
// once, the second thread sees every one in turn, and time and the capture's fields advance by
// one field per retrace. Headless, then paced by the real clock.
std::vector<s64> g_fields;
void count_field(s64 ticks) { g_fields.push_back(ticks); }

struct Second {
    // Atomic because the test's thread clears it while the second thread's loop reads it.
    std::atomic<bool> run{true};
    std::vector<u32> seen;
    static void* entry(void* param) {
        auto* s = static_cast<Second*>(param);
        while (s->run) {
            VIWaitForRetrace();
            s->seen.push_back(VIGetRetraceCount());
        }
        return nullptr;
    }
};

TEST_F(VITest, TwoWaitingThreadsSeeOneRetraceAtATime) {
    for (const bool paced : {false, true}) {
        vi_test_reset();
        vi_host_set_paced(paced);
        VIInit();
        g_fields.clear();
        // Set before the second thread starts, so that the sum of the fields can be compared with
        // the whole count at the end.
        vi_set_retrace_listener(count_field);
        Second second;
        OSThread thread{};
        ASSERT_TRUE(OSCreateThread(&thread, Second::entry, &second, nullptr, 8192, 8, 0));
        OSResumeThread(&thread);
        // Gives the second thread time to reach its first wait before the starting count is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const u32 start = VIGetRetraceCount();
        const OSTime t = OSGetTime();
        const u32 waits = 12;
        for (u32 i = 0; i < waits; ++i) VIWaitForRetrace();
        const u32 retraces = VIGetRetraceCount() - start;
        const OSTime elapsed = OSGetTime() - t;
        if (!paced) {
            // Suspended (as a movie's display thread is while the drive has a problem), it holds
            // no retrace; resumed, it sees the next ones again.
            OSSuspendThread(&thread);
            const auto before = std::chrono::steady_clock::now();
            // These waits must end without the suspended thread taking part; if each retrace
            // waited for it, the time limit would be passed.
            for (int i = 0; i < 4; ++i) VIWaitForRetrace();
            EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
            const std::size_t seen_before = second.seen.size();
            OSResumeThread(&thread);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (int i = 0; i < 3; ++i) VIWaitForRetrace();
            // Three retraces but only two sightings are required, which leaves one for the thread
            // to get back into its wait.
            EXPECT_GE(second.seen.size(), seen_before + 2);
        }
        // The thread may be inside a wait now: it finishes that, records one more count, and then
        // sees the flag and returns.
        second.run = false;
        OSJoinThread(&thread, nullptr);
        vi_set_retrace_listener(nullptr);
        if (!paced) {
            EXPECT_EQ(retraces, waits) << "the second thread's waits make no retrace";
            // For 12 waits this is 8100000 ticks.
            EXPECT_EQ(elapsed, OSTime(waits) * 675000);
            // It saw every retrace after it started, in turn.
            const auto first = std::find(second.seen.begin(), second.seen.end(), start + 1);
            ASSERT_NE(first, second.seen.end());
            for (u32 n = 0; n < waits; ++n) EXPECT_EQ(first[n], start + 1 + n);
        } else {
            EXPECT_GE(retraces, waits);
            // Counting every wait would give about twice the waits.
            EXPECT_LT(retraces, waits + waits / 2) << "a field of real time, counted once";
        }
        s64 fields = 0;
        for (s64 f : g_fields) fields += f;
        EXPECT_EQ(fields, s64(VIGetRetraceCount()) * 675000) << "the capture follows the count";
    }
}

} // namespace
