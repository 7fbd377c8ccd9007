// Text windows over the real main loop after the real start-up, with scripted controllers: the
// caller is a process of its own that waits in show_text_window, as a screen's process does.
#include "frontend/textwindow.h"

#include "assets/section.h"
#include "content/section_writer.h"
#include "content/window_frame_art.h"

#include "frontend/controller.h"
#include "frontend/text.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/GameArt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr s32 FONT = 8;

// ---- the frame's arithmetic ----

TEST(WindowFrame, PiecesOfAThreeLineWindow) {
    // x 100, y 300, 400 wide, lines 20 high: top row 323, bottom row 300 - 60 - 10 = 230.
    window_frame_piece_place got[WINDOW_FRAME_PIECES];
    window_frame_layout(100, 300, 400, 3, 20, got);
    // Pieces run left to right, top row first. The corners start 15 pixels outside the text on the
    // left, 100 - 15 = 85, and on the right, 100 + 400 + 15 = 515. The stretched pieces start 3
    // pixels into them, so the middle is 515 - 88 = 427 wide and the sides 323 - 233 = 90 high.
    const window_frame_piece_place want[WINDOW_FRAME_PIECES] = {
        {85, 323, 16, 16},  {88, 323, 427, 16},  {515, 323, 16, 16},
        {85, 233, 16, 90},  {88, 233, 427, 90},  {515, 233, 16, 90},
        {85, 230, 16, 16},  {88, 230, 427, 16},  {515, 230, 16, 16},
    };
    for (s32 i = 0; i < WINDOW_FRAME_PIECES; ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "piece " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "piece " << i;
        EXPECT_EQ(got[i].span_x, want[i].span_x) << "piece " << i;
        EXPECT_EQ(got[i].span_y, want[i].span_y) << "piece " << i;
    }
    // The stretched pieces meet the far ones exactly, with an odd line height too.
    window_frame_layout(37, 250, 301, 2, 23, got);
    // The top edge must end where the right corner begins, and the sides and panel where the top
    // row begins. An odd height such as 23 is where halving could leave a one-pixel gap or
    // overlap.
    EXPECT_EQ(got[1].x + got[1].span_x, got[2].x);
    EXPECT_EQ(got[3].y + got[3].span_y, got[0].y);
    EXPECT_EQ(got[4].y + got[4].span_y, got[1].y);
}

// ---- over the game ----

struct window_call {
    const char* text = "CHOOSE YOUR PATH";
    u32 flags = 0;
    s32 timeout = -1;
    u32 colour = 0xFFFFFFFFu;
    s32 player = 0;
    const char* key = nullptr;
    // Fractions of the 640 by 480 screen, with y measured from the top: x 0.2 is pixel 128, and y
    // 0.3 becomes 480 - 144 = 336, as positions count up from the bottom.
    f32 x = 0.2f, y = 0.3f, width = 0.6f;
    bool framed_mode = true; // the mode loads the frame pieces
};

// Shared between the test and the caller process, whose routine takes no arguments. answer and
// returned_pass stay -1 until show_text_window comes back, so -1 in returned_pass means that the
// caller is still waiting.
struct caller_state {
    window_call call;
    s32 answer = -1;
    s32 returned_pass = -1;
    s32 pass = 0;
};
caller_state C;

f32 caller() {
    load_font(FONT);
    if (C.call.framed_mode) load_window_frame();
    // Blocks this process, not the test: the main loop goes on with its passes until the window
    // answers. C.pass then holds the pass in which control came back here.
    C.answer = show_text_window(C.call.text, FONT, C.call.flags, C.call.timeout, C.call.colour,
                                C.call.player, C.call.key, 0, C.call.x, C.call.y, C.call.width);
    C.returned_pass = C.pass;
    // The process sleeps on instead of ending, so a test that opens several windows has to destroy
    // it by its pid before the next one.
    for (;;) qxproc_sleep(1000.0f);
}

std::vector<u32> g_sounds;
void heard(u32 sound) {
    g_sounds.push_back(sound);
}

// The window's lines, in list order.
std::vector<string_obj*> g_lines;
s32 collect_line(qxhdr* obj, u32) {
    string_obj* s = reinterpret_cast<string_obj*>(obj);
    if (s->oid == OID_TEXT_WINDOW_LINE) g_lines.push_back(s);
    return 0;
}
// Other strings can share string_obj_list, so the lines are picked by oid. Use the pointers before
// the next pass, as the lines die with their window.
std::vector<string_obj*> window_lines() {
    g_lines.clear();
    apply_to_qxlist(collect_line, &string_obj_list);
    return g_lines;
}

// What one pass left behind. line_x -9999 and line_alpha -1 mean that there was no line; sounds is
// the total so far, not the pass's own count.
struct pass_seen {
    s32 game_state;
    s32 window_state;
    bool window_alive;
    bool frame_shown;
    s32 line_x = -9999;
    s32 line_alpha = -1;
    size_t sounds;
};

class TextWindowOverTheGame : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass(); // the boot screen sets itself up
        for (s32 n = 0; n < NUM_SWITCHES; ++n) pad1_array[n] = pad2_array[n] = default_pad_table[n];
        g_sounds.clear();
        snd_req_set_test_hook(heard);
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        // A message flag left up would freeze the countdown and the buttons of the next test's
        // window.
        mcard_msg_active = 0;
        MainStartup::TearDown();
    }
    // Runs passes with the controllers following script; each(i) runs before pass i.
    std::vector<pass_seen> run(const window_call& call, const char* script, s32 passes,
                               void (*each)(s32) = nullptr) {
        // C must be filled before the process is created, because caller() reads its arguments
        // from there when it first runs.
        C = {};
        C.call = call;
        EXPECT_TRUE(pad_test_set_script(script));
        create_qxproc_generic_bigstack(0x2040, 20, caller, 0, nullptr);
        std::vector<pass_seen> seen;
        for (s32 i = 0; i < passes; ++i) {
            if (each) each(i);
            C.pass = i;
            main_loop_pass();
            pass_seen p{game_state, text_window_state, find_qxproc_pid(PID_TEXT_WINDOW) != nullptr,
                        false, -9999, -1, g_sounds.size()};
            if (screen_obj* tl = reinterpret_cast<screen_obj*>(qxitem_get(&window_frame[0])))
                p.frame_shown = !(tl->flags & SCREEN_OBJ_HIDDEN);
            const std::vector<string_obj*> lines = window_lines();
            if (!lines.empty()) {
                p.line_x = s32(lines.front()->x);
                p.line_alpha = lines.front()->string.colour[3];
            }
            seen.push_back(p);
        }
        return seen;
    }
    static void passes_idle() {
        for (s32 i = 0; i < 3; ++i) main_loop_pass();
    }
    // Gives the first pass for which pred holds, or -1. A test that uses the result as an index
    // asserts first that it is not -1.
    static s32 first(const std::vector<pass_seen>& seen, bool (*pred)(const pass_seen&)) {
        for (s32 i = 0; i < s32(seen.size()); ++i)
            if (pred(seen[i])) return i;
        return -1;
    }
};

TEST_F(TextWindowOverTheGame, AFramedWindowInAFightAnswersAWithItsSoundAndFadesOutIn31Ticks) {
    set_game_state(GAME_STATE_FIGHT);
    window_call call;
    call.flags = TW_FRAMED | TW_OK | TW_FADE_OUT;
    // Each script line is a time, a controller and its buttons, with - for none: controller 0
    // holds A from 20 to 22.
    const std::vector<pass_seen> seen = run(call, "0 0 -\n0 1 -\n20 0 A\n22 0 -\n", 80);
    const s32 up = first(seen, [](const pass_seen& p) { return p.window_alive; });
    const s32 pressed = first(seen, [](const pass_seen& p) { return p.sounds > 0; });
    const s32 gone = first(seen, [](const pass_seen& p) { return p.window_state != 0; });
    ASSERT_GE(up, 0);
    ASSERT_GT(pressed, up);
    ASSERT_GT(gone, pressed);
    EXPECT_EQ(g_sounds, std::vector<u32>{1380});
    // While it waits the window holds game_state at 10; the state it found comes back in the pass
    // of the press, before the fade has begun.
    for (s32 i = up; i < pressed; ++i) {
        EXPECT_EQ(seen[i].game_state, 10) << i;
        EXPECT_TRUE(seen[i].frame_shown) << i;
    }
    EXPECT_EQ(seen[pressed].game_state, GAME_STATE_FIGHT) << "back as soon as it answers";
    EXPECT_EQ(gone - pressed, 31) << "30 fading ticks and one more";
    // The fade: 255 less 8 a tick, from the tick after the answer.
    EXPECT_EQ(seen[pressed].line_alpha, 255);
    EXPECT_EQ(seen[pressed + 1].line_alpha, 247);
    EXPECT_EQ(seen[pressed + 29].line_alpha, 255 - 8 * 29);
    EXPECT_FALSE(seen[gone].frame_shown) << "hidden by the fade-out";
    EXPECT_FALSE(seen[gone].window_alive);
    EXPECT_TRUE(window_lines().empty()) << "the lines die with the window";
    EXPECT_EQ(C.answer, TW_ACCEPT);
    EXPECT_EQ(C.returned_pass, gone + 1) << "the caller runs before the window in a pass";
    EXPECT_EQ(game_state, GAME_STATE_FIGHT);
}

TEST_F(TextWindowOverTheGame, TheAnswerTable) {
    struct Case {
        const char* name;
        u32 flags;
        s32 timeout;
        const char* script;
        s32 answer;
        s32 answered_after; // passes from the window's first run to its answer
    };
    const Case cases[] = {
        {"time-out of 120", 0, 120, maintest::kIdlePads, TW_TIMED_OUT, 120},
        {"time-out of 0", 0, 0, maintest::kIdlePads, TW_TIMED_OUT, 1},
        {"return: A does nothing, B answers", TW_RETURN, -1, "0 0 -\n0 1 -\n10 0 A\n12 0 -\n30 0 B\n32 0 -\n",
         TW_BACK, -1},
        {"cancel: B answers", TW_CANCEL, -1, "0 0 -\n0 1 -\n10 0 B\n12 0 -\n", TW_BACK, -1},
        {"reset: A answers", TW_RESET, -1, "0 0 -\n0 1 -\n10 0 A\n12 0 -\n", TW_ACCEPT, -1},
        {"the other player's A does nothing", TW_OK, 40, "0 0 -\n0 1 -\n10 1 A\n12 1 -\n", TW_TIMED_OUT, 40},
        {"a press in the time-out's tick is a time-out", TW_OK, 10, "0 0 -\n0 1 -\n10 0 A\n12 0 -\n",
         TW_TIMED_OUT, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_sounds.clear();
        window_call call;
        call.flags = c.flags;
        call.timeout = c.timeout;
        call.framed_mode = false;
        const std::vector<pass_seen> seen = run(call, c.script, 160);
        const s32 up = first(seen, [](const pass_seen& p) { return p.window_alive; });
        const s32 gone = first(seen, [](const pass_seen& p) { return p.window_state != 0; });
        ASSERT_GE(up, 0);
        ASSERT_GT(gone, up);
        EXPECT_EQ(C.answer, c.answer);
        if (c.answered_after >= 0) {
            EXPECT_EQ(gone - up, c.answered_after);
        }
        // The last condition picks the row with a time-out of 10: its A falls in the tick in which
        // the time runs out, so the press sounds although the answer is a time-out.
        if (c.answer == TW_BACK || c.answer == TW_ACCEPT || c.answered_after == 10) {
            EXPECT_EQ(g_sounds, std::vector<u32>{1380}) << "the press was heard";
        }
        if (c.flags == TW_RETURN) {
            EXPECT_GE(gone, 30) << "A was ignored";
        }
        destroy_qxprocs_pid(0x2040);
        passes_idle();
    }
}

TEST_F(TextWindowOverTheGame, ACardMessageFreezesTheCountdownAndTheButtons) {
    window_call call;
    call.flags = TW_OK;
    call.timeout = 60;
    call.framed_mode = false;
    // A message is up from pass 10 to 49; A is pressed under it.
    const std::vector<pass_seen> seen = run(call, "0 0 -\n0 1 -\n20 0 A\n22 0 -\n", 160,
                                            [](s32 i) { mcard_msg_active = i >= 10 && i < 50 ? 5 : 0; });
    const s32 up = first(seen, [](const pass_seen& p) { return p.window_alive; });
    const s32 gone = first(seen, [](const pass_seen& p) { return p.window_state != 0; });
    EXPECT_EQ(C.answer, TW_TIMED_OUT);
    // The message is up for passes 10 to 49, which makes 40 passes in which the countdown stands
    // still: 60 + 40 = 100. The A at 20 falls among them and neither answers nor sounds.
    EXPECT_EQ(gone - up, 60 + 40);
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(TextWindowOverTheGame, ARemappedPlayerSeesHisGlyphWhileTheWindowAnswersToTheDefaultA) {
    // Player 1's A and B are swapped: the function of A is on the B button.
    std::swap(pad1_array[SW_RDN].mask, pad1_array[SW_RLT].mask);
    // One glyph per switch number: { at 4, + at 6, = at 7, and ~ elsewhere. With the masks of A
    // and B swapped, the + at place 6 is found on switch 7 and shown as =.
    static const char key[] = "~~~~{~+=~~~~~~~~~";
    window_call call;
    call.text = "PRESS + TO GO ON";
    call.key = key;
    call.flags = TW_OK;
    call.framed_mode = false;
    std::string shown;
    const std::vector<pass_seen> seen = run(call, "0 0 -\n0 1 -\n20 0 A\n22 0 -\n", 40, [](s32 i) {
        if (i == 10) {
            const std::vector<string_obj*> lines = window_lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_STREQ(lines.front()->string.text, "PRESS = TO GO ON") << "the B glyph";
            // The text is rewritten with the player's own map, but while the window is up the pads
            // run on the defaults. After the answer the swapped map must be back, or the player
            // would lose his settings.
            EXPECT_EQ(pad1_array[SW_RDN].mask, 1u << SW_RDN) << "the defaults while it is up";
        }
    });
    EXPECT_EQ(C.answer, TW_ACCEPT) << "the A button answers";
    EXPECT_EQ(pad1_array[SW_RDN].mask, 1u << SW_RLT) << "the player's map is back";
    EXPECT_EQ(pad1_array[SW_RLT].mask, 1u << SW_RDN);
    EXPECT_EQ(std::string(call.text), "PRESS + TO GO ON") << "the caller's text is not touched";
}

TEST_F(TextWindowOverTheGame, EntrancesEndExactlyInPlace) {
    struct Case {
        const char* name;
        u32 flags;
        f32 x;
        u32 colour;
        s32 want_x;
        s32 want_alpha;
        s32 ticks; // passes from the window's first run until it stands still
    };
    const Case cases[] = {
        // D = 640 - 128 = 512 in steps of 17, the last of 2.
        {"slide from the right", TW_SLIDE_RIGHT, 0.2f, 0xFFFFFFFFu, 128, 255, 31},
        // D = 20: a pixel a tick.
        {"a short slide from the right", TW_SLIDE_RIGHT, 620.0f / 640.0f, 0xFFFFFFFFu, 620, 255, 20},
        // D = 128 + 384 = 512.
        {"slide from the left", TW_SLIDE_LEFT, 0.2f, 0xFFFFFFFFu, 128, 255, 31},
        // Alpha 200 by 6 a tick: 0 .. 192, then 200.
        {"fade in", TW_FADE_IN, 0.2f, 0xFFFFFFC8u, 128, 200, 33},
        // Alpha 20: a step of 1.
        {"a faint fade in", TW_FADE_IN, 0.2f, 0xFFFFFF14u, 128, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_call call;
        call.flags = c.flags;
        call.x = c.x;
        call.colour = c.colour;
        call.width = 0.6f;
        call.framed_mode = false;
        const std::vector<pass_seen> seen = run(call, maintest::kIdlePads, 60);
        const s32 up = first(seen, [](const pass_seen& p) { return p.window_alive; });
        ASSERT_GE(up, 0);
        EXPECT_EQ(seen.back().line_x, c.want_x);
        EXPECT_EQ(seen.back().line_alpha, c.want_alpha);
        // Finds the last pass that still differs from the final one; the pass after it is the
        // first at rest. The 60 passes outlast the longest entrance of 33 ticks, so seen.back() is
        // the final place.
        s32 settled = up;
        for (s32 i = up; i < s32(seen.size()); ++i)
            if (seen[i].line_x != seen.back().line_x || seen[i].line_alpha != seen.back().line_alpha)
                settled = i + 1;
        EXPECT_EQ(settled - up, c.ticks);
        // An entrance may stand still but not turn back, so a step past the target followed by a
        // correction would fail here.
        for (s32 i = up + 1; i < s32(seen.size()); ++i) {
            if (c.flags == TW_SLIDE_RIGHT) {
                EXPECT_LE(seen[i].line_x, seen[i - 1].line_x);
            } else if (c.flags == TW_SLIDE_LEFT) {
                EXPECT_GE(seen[i].line_x, seen[i - 1].line_x);
            } else {
                EXPECT_GE(seen[i].line_alpha, seen[i - 1].line_alpha);
            }
        }
        // Nothing has answered this window, so it is still up and has to be destroyed along with
        // the caller that waits for it.
        destroy_qxprocs_pid(PID_TEXT_WINDOW);
        destroy_qxprocs_pid(0x2040);
        passes_idle();
    }
}

TEST_F(TextWindowOverTheGame, AFramedWindowStandsItsPiecesWhereTheLayoutSays) {
    window_call call;
    call.text = "THE GATE IS OPEN.\nWALK THROUGH IT\nAND FACE WHAT WAITS.";
    call.flags = TW_FRAMED | TW_OK;
    call.x = 0.1f;
    call.width = 0.8f;
    run(call, maintest::kIdlePads, 5);
    ASSERT_NE(text_pdata, nullptr);
    const s32 lines = text_pdata->lines;
    EXPECT_EQ(lines, 3);
    window_frame_piece_place places[WINDOW_FRAME_PIECES];
    // The window's fractions in pixels: 0.1 * 640 = 64, 480 - 0.3 * 480 = 336 and 0.8 * 640 = 512.
    // The line height comes from the loaded font.
    window_frame_layout(64, 336, 512, lines, s32(font_table[FONT].record->metrics.line_height), places);
    for (s32 i = 0; i < WINDOW_FRAME_PIECES; ++i) {
        const screen_obj* piece = reinterpret_cast<screen_obj*>(qxitem_get(&window_frame[i]));
        ASSERT_NE(piece, nullptr) << i;
        EXPECT_EQ(piece->x, places[i].x) << i;
        EXPECT_EQ(piece->y, places[i].y) << i;
        // The scale is relative to a 16-pixel piece, so scale times 16 gives the span on screen; a
        // corner has scale 1.
        EXPECT_FLOAT_EQ(piece->scale_x * 16.0f, f32(places[i].span_x)) << i;
        EXPECT_FLOAT_EQ(piece->scale_y * 16.0f, f32(places[i].span_y)) << i;
        EXPECT_FALSE(piece->flags & SCREEN_OBJ_HIDDEN) << i;
    }
    const screen_obj* ok = reinterpret_cast<screen_obj*>(qxitem_get(&ok_button));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->x + ok->quad->width, 64 + 512) << "right-aligned";
    EXPECT_EQ(ok->y, 336 - lines * s32(font_table[FONT].record->metrics.line_height) - 8);
    EXPECT_EQ(text_pdata->buttons_shown, 1u);
}

TEST_F(TextWindowOverTheGame, AWindowWithoutALineAnswersNothingAtOnce) {
    for (const char* text : {""}) {
        window_call call;
        call.text = text;
        call.flags = TW_OK;
        run(call, maintest::kIdlePads, 6);
        // An empty text wraps into no line, so there is nothing to show and the caller gets
        // TW_NO_ANSWER even with TW_OK set, by pass 2 and without a press.
        EXPECT_EQ(C.answer, TW_NO_ANSWER) << '"' << text << '"';
        EXPECT_GE(C.returned_pass, 0) << "the caller does not wait for ever";
        EXPECT_LE(C.returned_pass, 2);
        destroy_qxprocs_pid(0x2040);
    }
}

// The mode's own buttons section (try again 24, return 25) in slot 14, as a mode loads it.
bool load_mode_buttons() {
    std::vector<content::section_entry> e;
    // These 24 filler entries take the indices 0 to 23, so that the two pictures land at 24 and
    // 25.
    for (u32 i = 0; i < 24; ++i) e.push_back(content::raw_entry(content::bytes(16, u8(i))));
    e.push_back(content::texture_entry(content::prompt_button_picture("tw_again", "OK", 'A', 60, 190, 70)));
    // The colour is mostly red, 210 against 50, and the last check of the test with two prompts
    // relies on that.
    e.push_back(content::texture_entry(content::prompt_button_picture("tw_back", "BACK", 'B', 210, 50, 50)));
    return load_section_bytes(14, content::write_section(0x2BD, e));
}

std::vector<u8> g_frame;
int g_w = 0, g_h = 0;
void grab(const void*, BOOL) {
    grab_frame("text_window_framed", &g_frame, &g_w, &g_h);
}

TEST_F(TextWindowOverTheGame, AFramedWindowWithTwoPromptsOverTheBootScreen) {
    ASSERT_TRUE(load_mode_buttons());
    window_call call;
    call.text = "Strike the wooden guard three times before the sand of the glass runs out. "
                "Block every blow it gives back, and keep your feet.";
    call.flags = TW_FRAMED | TW_OK | TW_RETURN;
    call.x = 0.15f;
    call.y = 0.3f;
    call.width = 0.7f;
    run(call, maintest::kIdlePads, 12, [](s32 i) {
        // The hook is set for pass 10 alone, when the window has stood for some passes. The run
        // needs at least 12 passes, or the hook would remain set.
        if (i == 10) vi_set_present_hook(grab);
        if (i == 11) vi_set_present_hook(nullptr);
    });
    ASSERT_NE(text_pdata, nullptr);
    EXPECT_EQ(text_pdata->buttons_shown, 2u);
    const screen_obj* back = reinterpret_cast<screen_obj*>(qxitem_get(&return_button));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 96) << "the return prompt at the left edge";
    ASSERT_EQ(g_w, 640);
    // Turns a position counted up from the bottom into a byte of the grabbed frame, whose rows run
    // down from the top with three bytes a pixel: y 479 is row 0. The 640 is fixed, hence the
    // ASSERT on g_w.
    auto at = [](int x, int y_up) { return &g_frame[(size_t(479 - y_up) * 640 + x) * 3]; };
    const s32 h = s32(font_table[FONT].record->metrics.line_height);
    const s32 lines = text_pdata->lines;
    // The same rows as in the layout: a line height and 3 above y, and half a line height below
    // the last line. With h = 20 and 3 lines this gives 359 and 266.
    const s32 top = 336 + h + 3, bottom = 336 - lines * h - h / 2;
    const u8* border = at(300, top + 1);
    EXPECT_GT(border[0], 150) << "the gold top border";
    EXPECT_GT(border[1], 110);
    EXPECT_LT(border[2], 130);
    const u8* left = at(96 - 14, 300);
    EXPECT_GT(left[0], 150) << "the left border";
    const u8* bottom_border = at(300, bottom + 1);
    EXPECT_GT(bottom_border[0], 150) << "the bottom border";
    const u8* panel = at(300, bottom + 6);
    EXPECT_GT(panel[2], panel[0]) << "the blue panel";
    // The prompt's corner is at x 96, 8 pixels below the text; 12 pixels in and up from there lies
    // on its coloured disc.
    const u8* disc = at(96 + 12, 336 - lines * h - 8 + 12);
    EXPECT_GT(disc[0], disc[1]) << "the red B disc";
}

} // namespace
