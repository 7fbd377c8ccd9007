#include "platform/vi/VI.h"

#include <gtest/gtest.h>

#include <vector>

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
        OSClockSetManual(1000);
    }
    void TearDown() override {
        vi_test_reset();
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
    VIWaitForRetrace();
    ASSERT_EQ(g_shown.size(), 2u) << "one flush, one showing";
    EXPECT_EQ(g_shown[1].xfb, &b);
    EXPECT_EQ(g_shown[1].black, FALSE);

    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[2].black, TRUE);
    EXPECT_EQ(VIGetRetraceCount(), 6u);
}

TEST_F(VITest, UnpacedRetracesMoveTheManualClockOneField) {
    struct Case {
        u32 format;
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

} // namespace
