// The boot display: picture tiling, the 50/60 Hz question on each television system, and what
// the screens show.
#include "render/gcdisplay.h"

#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "render/image.h"
#include "tests/support/LoadingPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Pixels are four bytes each, with row 0 at the top. The accessors check no bounds, so the frame
// must have been read successfully. The limits for white and black leave a wide range that counts
// as neither.
struct Frame {
    std::vector<u8> rgba;
    int w = 0, h = 0;
    int r(int x, int y) const { return rgba[(size_t(y) * w + x) * 4]; }
    int g(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 1]; }
    int b(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 2]; }
    bool white(int x, int y) const { return r(x, y) > 200 && g(x, y) > 200 && b(x, y) > 200; }
    bool black(int x, int y) const { return r(x, y) < 8 && g(x, y) < 8 && b(x, y) < 8; }
};

Frame last_frame() {
    Frame f;
    std::vector<u8> rgb;
    // If no frame can be read, rgba stays empty, which is why tests check the size or look for
    // pixels before relying on it.
    if (gx_read_frame_rgb(&rgb, &f.w, &f.h)) {
        f.rgba.resize(size_t(f.w) * f.h * 4);
        for (size_t i = 0; i < size_t(f.w) * f.h; ++i) {
            std::memcpy(&f.rgba[i * 4], &rgb[i * 3], 3);
            f.rgba[i * 4 + 3] = 255;
        }
    }
    return f;
}

u32 g_presents = 0, g_black_presents = 0;
// The hook counts each picture presented, and separately those shown while the display is blanked.
void count_present(const void*, BOOL black) {
    ++g_presents;
    if (black) ++g_black_presents;
}

class BootDisplay : public testing::Test {
protected:
    void SetUp() override {
        // The static makes the video open once per process, and the later tests share the result.
        static const bool video = host::video_open({.headless = true});
        ASSERT_TRUE(video);
        // The memory system has to be reset before it is created again, and the heaps come after
        // it, since they are built in its memory.
        jqMemSystemResetForTest();
        testing::internal::CaptureStdout();
        ASSERT_EQ(jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr), 1);
        ASSERT_EQ(jqMemHeapInit(), 1);
        testing::internal::GetCapturedStdout();
        vi_test_reset();
        vi_set_present_hook(count_present);
        g_presents = g_black_presents = 0;
        pad_test_reset();
        OSSetEuRgb60Mode(0);
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        // With the clock set by hand, timing does not depend on the speed of the machine.
        OSClockSetManual(1000);
        // The picture is a global buffer that the tests change in place, so its present bytes are
        // kept and put back in TearDown.
        std::memcpy(saved_image_, loading_image, sizeof saved_image_);
        // An earlier test in this process may have started the kit, which reuses the buffer.
        testsupport::restore_program_loading_image();
        // The display expects the picture in tiles. Tiling is not its own inverse, so it has to
        // start from the linear picture restored just above.
        tile_image(loading_image);
    }
    void TearDown() override {
        // A test may have shut the display down itself. That clears fifo, so the shutdown is not
        // run twice.
        if (gc_native_display.fifo) gc_native_display_shutdown();
        std::memcpy(loading_image, saved_image_, sizeof saved_image_);
        vi_test_reset();
        pad_test_reset();
        OSSetEuRgb60Mode(0);
        OSClockUseReal();
        jqMemSystemResetForTest();
    }

    void script(const char* text) {
        std::string error;
        ASSERT_TRUE(pad_test_set_script(text, &error)) << error;
    }

    // Starts the display on a console of the given format; returns what it reported.
    std::string start(u32 format) {
        // The format has to be set before the start, which chooses its video mode from it.
        vi_host_set_console_format(format);
        testing::internal::CaptureStderr();
        gc_native_display_init();
        return testing::internal::GetCapturedStderr();
    }

    u32 permanent_in_use() {
        _jqMemHeapInfo info{};
        jqMemHeapGetInfo(permanent_heap, &info);
        return info.bytesInUse;
    }

    u8 saved_image_[LOADING_IMAGE_SIZE];
};

TEST_F(BootDisplay, TileImageMapsEveryTexelTo8By4Tiles) {
    // The product term keeps the pattern from being a plain ramp, so that misplaced rows or tiles
    // show up as wrong values.
    for (u32 y = 0; y < 256; ++y)
        for (u32 x = 0; x < 256; ++x) loading_image[y * 256 + x] = u8(x * 7 + y * 13 + (x >> 3) * (y >> 2));
    std::vector<u8> linear(loading_image, loading_image + LOADING_IMAGE_SIZE);
    std::vector<u8> tiled(LOADING_IMAGE_SIZE);
    // The copy is made first, because tiling in place destroys the linear picture it reads from.
    tile_image(tiled.data());
    tile_image(loading_image); // in place, as start-up does
    for (u32 y = 0; y < 256; ++y)
        for (u32 x = 0; x < 256; ++x) {
            // A tile is 32 bytes, 8 texels wide and 4 high, and 32 tiles make a row. Texel (9, 5)
            // is in tile 32 + 1 = 33, at 32 * 33 + 8 * 1 + 1 = 1065, while its linear place is
            // 1289.
            const u32 at = 32 * (32 * (y / 4) + x / 8) + 8 * (y % 4) + (x % 8);
            ASSERT_EQ(tiled[at], linear[y * 256 + x]) << x << ", " << y;
            ASSERT_EQ(loading_image[at], linear[y * 256 + x]) << x << ", " << y;
        }
}

struct QuestionCase {
    const char* name;
    u32 format;
    u32 eurgb60_setting;
    // Each line gives the number of a controller read, the controller counted from 0, and the
    // buttons held from that read on. A dash means none, and err makes the read report that error.
    const char* script;
    bool asked;
    s32 rate;          // the answer, when asked
    u32 format_after;  // the display's TV format after the start
    u32 setting_after;
};

// The test framework would otherwise print the raw bytes of the case when it fails.
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class Question : public BootDisplay, public testing::WithParamInterface<QuestionCase> {};

TEST_P(Question, AskedOnlyWhereTheTelevisionAndTheButtonsSaySo) {
    const QuestionCase& c = GetParam();
    // The setting and the buttons must be in place before the start, because the start reads them
    // while it decides whether to ask.
    OSSetEuRgb60Mode(c.eurgb60_setting);
    script(c.script);
    const std::string said = start(c.format);
    EXPECT_EQ(said.find("asking whether to display in 60 Hz") != std::string::npos, c.asked) << said;
    EXPECT_EQ(VIGetTvFormat(), c.format_after);
    EXPECT_EQ(OSGetEuRgb60Mode(), c.setting_after);
    // The question changes how many frames each screen is shown for, and the usual count has to be
    // back afterwards.
    EXPECT_EQ(uFrameBlastCount, FRAME_BLAST_COUNT);
    if (c.asked) {
        EXPECT_NE(said.find(std::to_string(c.rate) + " Hz chosen"), std::string::npos) << said;
    }
}

// A plain PAL console asks when B is held, and one with the 60 Hz setting on asks without it. With
// "0 0 B", "1 0 RIGHT", "3 0 A" the question opens, moves to 50 and is confirmed, leaving PAL and
// setting 0. In SettingOnAsksWithoutB the answer 50 clears the setting, yet the reported TV format
// stays VI_EURGB60. Reads that return an error are repeated, so a B first seen on read 2 still
// counts.
INSTANTIATE_TEST_SUITE_P(
    BootDisplay, Question,
    testing::Values(
        QuestionCase{"MpalNeverAsks", VI_MPAL, 0, "0 0 B\n5 0 A\n", false, 0, VI_MPAL, 0},
        QuestionCase{"NtscNeverAsks", VI_NTSC, 0, "0 0 B\n5 0 A\n", false, 0, VI_NTSC, 0},
        QuestionCase{"PalWithoutBDoesNotAsk", VI_PAL, 0, "0 0 -\n5 0 A\n", false, 0, VI_PAL, 0},
        QuestionCase{"PalWithoutControllersDoesNotAsk", VI_PAL, 0, "", false, 0, VI_PAL, 0},
        QuestionCase{"PalBThenAChooses60", VI_PAL, 0, "0 0 B\n1 0 -\n5 0 A\n", true, 60, VI_EURGB60, 1},
        QuestionCase{"PalBThenRightThenAChooses50", VI_PAL, 0, "0 0 B\n1 0 RIGHT\n3 0 A\n", true, 50, VI_PAL, 0},
        QuestionCase{"HoldingAFromTheStartAnswers60", VI_PAL, 0, "0 0 A+B\n", true, 60, VI_EURGB60, 1},
        QuestionCase{"BOnController2Asks", VI_PAL, 0, "0 1 B\n2 1 A\n", true, 60, VI_EURGB60, 1},
        QuestionCase{"SettingOnAsksWithoutB", VI_EURGB60, 1, "0 0 -\n1 0 RIGHT\n2 0 A\n", true, 50, VI_EURGB60, 0},
        QuestionCase{"Controller1WinsOverController2", VI_PAL, 0,
                     "0 0 B\n1 0 LEFT\n1 1 RIGHT\n2 0 A\n", true, 60, VI_EURGB60, 1},
        QuestionCase{"Controller2DecidesWhenController1HoldsNothing", VI_PAL, 0,
                     "0 0 B\n1 0 -\n1 1 RIGHT\n2 1 A\n", true, 50, VI_PAL, 0},
        QuestionCase{"SettlingControllersAreReadAgain", VI_PAL, 0,
                     "0 0 - err=-2\n1 0 - err=-3\n2 0 B\n3 0 A\n", true, 60, VI_EURGB60, 1}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(BootDisplay, Answer60SwitchesModeAndConfirmsFor108Frames) {
    // PADRead 0 sees B; reads 1..5 are five question screens, the fifth confirming.
    script("0 0 B\n1 0 -\n5 0 A\n");
    start(VI_PAL);
    // 2 retraces of the start, 5 x 3 of the question, 1 + 2 of the 60 Hz set-up, 36 x 3.
    EXPECT_EQ(VIGetRetraceCount(), 2u + 15u + 3u + 108u);
    // Choosing 60 Hz adjusts the kit's mode structure itself. A width of 660 starting at 30 is
    // centred in the 720 pixels of a full line: 30 + 660 + 30.
    EXPECT_EQ(gc_native_display.mode, &GXEurgb60Hz480IntDf);
    EXPECT_EQ(GXEurgb60Hz480IntDf.viXOrigin, 30);
    EXPECT_EQ(GXEurgb60Hz480IntDf.viWidth, 660);
    EXPECT_EQ(vi_test_display().mode.viWidth, 660);
}

TEST_F(BootDisplay, PalModeIsTheKits574LineMode) {
    start(VI_PAL);
    EXPECT_EQ(gc_native_display.mode->xfbHeight, 574);
    EXPECT_EQ(vi_test_display().mode.viHeight, 574);
    // No controller is scripted, so no question is asked and just the two retraces of the start
    // pass.
    EXPECT_EQ(VIGetRetraceCount(), 2u);
    EXPECT_EQ(g_black_presents, 1u) << "black while the start waits";
}

TEST_F(BootDisplay, LoadingPictureScreenIsShownFor15RetracesCentredOnBlack) {
    start(VI_NTSC);
    const u32 before = VIGetRetraceCount();
    gc_native_display_render_image();
    // The call returns after the picture has been on screen for its full time, so the wait can be
    // measured from outside.
    EXPECT_EQ(VIGetRetraceCount() - before, 15u);
    const Frame f = last_frame();
    ASSERT_EQ(f.w, 640);
    ASSERT_EQ(f.h, 480);
    EXPECT_TRUE(f.black(5, 5));
    // A 256-pixel picture centred in 640 covers columns 192 to 447, so 191 is the last black
    // column before it.
    EXPECT_TRUE(f.black(191, 240)) << "left of the picture";
    EXPECT_TRUE(f.black(449, 240)) << "right of the picture";
    // The picture's texel (128, 15) is on its ring: light metal, at (192 + 128, 112 + 15).
    EXPECT_GT(f.r(320, 127), 100);
    EXPECT_GT(f.g(320, 127), 100);
}

// Palette entries have blue in the high bits and red in the low ones, and the conversion swaps
// them. Five-bit green is placed above the lowest bit of the six-bit field, which stays 0. Here
// 0xFC22 becomes 2 << 11 | 1 << 6 | 31 = 0x105F, and bit 15 is dropped.
TEST_F(BootDisplay, PaletteIsConvertedWithGreenShiftedBySix) {
    start(VI_NTSC);
    const u16 saved = loading_palette[0];
    loading_palette[0] = u16(0x8000 | 31 << 10 | 1 << 5 | 2); // bit 15 set, blue 31, green 1, red 2
    gc_native_display_render_image();
    // The global palette is restored before the checks, so a failed assertion cannot leave it
    // changed.
    loading_palette[0] = saved;
    ASSERT_NE(pal_565, nullptr);
    const u8* bytes = reinterpret_cast<const u8*>(pal_565);
    // Putting the value together from single bytes gives the same answer on a host of either byte
    // order.
    const u16 c = u16(bytes[0] << 8 | bytes[1]); // big-endian for the graphics processor
    EXPECT_EQ(c, u16(2 << 11 | 1 << 6 | 31));
}

TEST_F(BootDisplay, ShutdownFreesEverythingButKeepsTheMode) {
    const u32 before = permanent_in_use();
    start(VI_NTSC);
    gc_native_display_render_image();
    // The two frame buffers alone take 640 * 480 * 2 = 614400 bytes each. The rest comes on top of
    // that, hence greater than.
    EXPECT_GT(permanent_in_use(), before + 2 * 640 * 480 * 2);
    gc_native_display_shutdown();
    EXPECT_EQ(gc_native_display.fifo, nullptr);
    EXPECT_EQ(gc_native_display.xfb1, nullptr);
    EXPECT_EQ(gc_native_display.xfb2, nullptr);
    EXPECT_EQ(pal_565, nullptr);
    EXPECT_EQ(gc_native_display.mode, &GXNtsc480IntDf);
    // The heap must return to the exact number of bytes it held before the start, so even a small
    // block left behind fails the test.
    EXPECT_EQ(permanent_in_use(), before);
    EXPECT_TRUE(vi_test_display().black);
}

// Bounding box of the white pixels in a rectangle.
struct Box {
    // The box starts inside out, so the first white pixel sets all four sides. The sides are
    // inclusive, and x1 stays at -1 when nothing is found.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box white_box(const Frame& f, int x0, int y0, int x1, int y1) {
    // The rectangle searched is half open, so neighbouring areas can share a border without
    // counting a pixel twice.
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (f.white(x, y)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST_F(BootDisplay, TextScreenCentresTheTextOnBlackAndFreesTheFont) {
    start(VI_NTSC);
    gc_native_display_render_text("Disc error\nPlease wait");
    // The font is loaded for this screen alone, and the global pointer must not outlive its
    // memory.
    EXPECT_EQ(FontData, nullptr);
    const Frame f = last_frame();
    const Box b = white_box(f, 0, 0, 640, 480);
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 320, 8);
    // Two lines of 24 pixels whose first baseline is at (480 - 48) / 2.
    EXPECT_GE(b.y0, 216 - 18);
    EXPECT_LE(b.y1, 216 + 24 + 6);
    // One line spans at most 18 pixels above its baseline and 6 below, 24 in all, so a taller box
    // needs both lines.
    EXPECT_GT(b.y1 - b.y0, 24) << "the second line is below the first";
    // This is the pixel that is bright whenever the picture is drawn.
    EXPECT_TRUE(f.black(320, 127)) << "no picture behind the text";
}

TEST_F(BootDisplay, QuestionScreenShowsThePictureTitleAndOptions) {
    start(VI_NTSC);
    // The option texts have to be writable arrays, because drawing the screen changes their case
    // in place.
    char title[PROMPT_TITLE_SIZE] = "Would you like to display in 60Hz mode?";
    char yes[PROMPT_OPTION_SIZE] = "yes", no[PROMPT_OPTION_SIZE] = "no";
    gc_prompt prompt = {title, yes, no, 1};
    // One frame is enough to read the result. The count is global, so it is put back right after
    // the drawing.
    uFrameBlastCount = 1;
    gc_native_display_render([](void* p) { display_dragon_with_text(static_cast<gc_prompt*>(p)); }, &prompt);
    uFrameBlastCount = FRAME_BLAST_COUNT;
    EXPECT_STREQ(yes, "YES");
    EXPECT_STREQ(no, "no");
    const Frame f = last_frame();
    // The band runs from 18 pixels above the title's baseline at 350 to 6 below it. The options
    // get the same band round 398, split at the middle of the screen so that each is measured
    // alone.
    const Box t = white_box(f, 0, 350 - 18, 640, 350 + 6);
    ASSERT_FALSE(t.empty());
    EXPECT_NEAR((t.x0 + t.x1) / 2.0, 320, 8);
    const Box left = white_box(f, 0, 398 - 18, 320, 398 + 6);
    const Box right = white_box(f, 320, 398 - 18, 640, 398 + 6);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The options are centred 100 pixels to either side of the middle, at 220 and 420.
    EXPECT_NEAR((left.x0 + left.x1) / 2.0, 220, 6);
    EXPECT_NEAR((right.x0 + right.x1) / 2.0, 420, 6);
    EXPECT_GT(f.r(320, 127), 100) << "the picture is behind";
}

// Selection 1 marks the first option and 0 the second. The chosen one goes to capitals and the
// other to small letters, whatever case they had before. Accented Latin-1 letters change by 0x20,
// as \xED to \xCD, but \xF7 has to be left out, since the same step would turn the division sign
// into a multiplication sign.
TEST(BootDisplayPrompt, ChosenOptionInCapitalsLettersOnly) {
    struct Case {
        const char* first;
        const char* second;
        u8 selection;
        const char* first_after;
        const char* second_after;
    } cases[] = {
        {"yes", "no", 1, "YES", "no"},
        {"YES", "NO", 0, "yes", "NO"},
        {"s\xED", "no", 1, "S\xCD", "no"},
        {"oui", "non", 0, "oui", "NON"},
        {"a b-1", "x\xDF\xF7", 0, "a b-1", "X\xDF\xF7"},  // blank, digits, sharp s and division kept
    };
    for (const Case& c : cases) {
        char first[PROMPT_OPTION_SIZE], second[PROMPT_OPTION_SIZE];
        std::strcpy(first, c.first);
        std::strcpy(second, c.second);
        // The title may be null here, as changing the case concerns just the two options.
        gc_prompt p = {nullptr, first, second, c.selection};
        gc_prompt_set_case(&p);
        EXPECT_STREQ(first, c.first_after) << c.first;
        EXPECT_STREQ(second, c.second_after) << c.second;
    }
}

TEST_F(BootDisplay, TextMeasureFollowsTheFontWidths) {
    std::vector<u8> font(OS_FONT_SIZE_ANSI);
    // FontData points into this vector, so it is set to null at the end, before the vector is
    // destroyed.
    FontData = reinterpret_cast<OSFontHeader*>(font.data());
    ASSERT_TRUE(OSInitFont(FontData));
    // Sizes are in sixteenths of a pixel. This one draws the font at its own size, and a spacing
    // of -16 takes one pixel from each character's advance.
    FontSize = s16(FontData->cell_width * 16);
    FontSpace = -16;
    const s32 w_i = FontData->width['i'], w_w = FontData->width['W'];
    EXPECT_EQ(romfont_text_width("iW"), (w_i - 1) + (w_w - 1));
    // The newline that starts a line counts as a character of it (width 0 here: minus the gap).
    EXPECT_EQ(romfont_text_width("i\nWW"), 2 * (w_w - 1) - 1);
    EXPECT_EQ(romfont_text_height("a\nb\nc"), 3 * 24);
    FontData = nullptr;
}

} // namespace
