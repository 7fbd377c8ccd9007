// The whole game from power-on, stage 1: on an empty card folder (GAME_BUILD_DIR/e2e/cards, made
// afresh) the card is formatted as the game offers and given its file, the title leads to mode
// select, TORVIN and MAELIS are made through the profile screens and player 1 logs in; the game
// options (a mini-game every 3 matches, the shortest rounds), the sound options, the controller
// set-up and the display position are changed; then VERSUS with both players logged in, player
// 2's handicap and a chosen arena, player 1 winning every match by walking in and striking. The
// mini-game comes before the match that finds 3 counted since the last one: the strength test
// before match 4, the shell game before match 7 (both find the coin, so both hold one kind), a
// wager on match 8; both log out, and the card left in the folder is what stages 2 and 3 start
// from. Input only: a reactive driver watches the game's screens and state and presses the pads.
// With GAME_TEST_DUMP=<prefix> a frame every 60 passes goes to <prefix>stage1_<frame>.tga.
#include "content/card_image.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/fight_screens.h"
#include "frontend/hagvornek.h"
#include "frontend/lirvaskek.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/modeselect_options.h"
#include "frontend/pselect.h"
#include "frontend/pselect_bars.h"
#include "frontend/pselect_profbar.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"
#include "persist/plyrprofile_zavrit.h"
#include "persist/settings.h"
#include "render/fonts.h"
#include "rig/plyr.h"
#include "render/image.h"
#include "platform/card/CardFolder.h"
#include "platform/pad/PadHost.h"
#include "sound/sound.h"
#include "sound/sound_options.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kCards = GAME_BUILD_DIR "/e2e/stage1/cards";
// The loaded-profiles screen's pictures (persist/plyrprofile.cpp keeps the id to itself).
constexpr u32 kLoadedProfilesScreen = 12374;

struct new_profile {
    const char* name;
    s32 icon_cell;
    const char* code[PROFILE_CODE_BYTES]; // pad buttons
    u8 symbols[PROFILE_CODE_BYTES];       // as the card stores them
};
const new_profile kTorvin = {"TORVIN", 0, {"UP", "RIGHT", "DOWN", "LEFT", "A", "B"}, {1, 4, 3, 2, 11, 10}};
const new_profile kMaelis = {"MAELIS", 1, {"X", "Y", "L", "R", "Z", "L2"}, {12, 9, 5, 8, 7, 6}};

const char* routine_name(qxproc_code c) {
    static const struct {
        qxproc_code code;
        const char* name;
    } known[] = {
        {p_player_profile_boot_screen_entry_point, "boot screens"},
        {p_attract_mode, "attract mode"},
        {p_mode_select, "mode select"},
        {p_player_name_entry_point, "profile screens"},
        {p_pselect, "player select"},
        {p_gamelogic, "fight set-up"},
        {p_game_loop, "fight"},
        {p_hagvorn_gamelogic, "strength test"},
        {p_hagvorn_game_loop, "strength test"},
        {p_lirvask_gamelogic, "shell game"},
        {p_game_options, "game options"},
        {p_sound_options_entry_point, "sound options"},
        {p_controller_setup, "controller set-up"},
        {p_adjust_screen, "display position"},
    };
    for (const auto& k : known)
        if (k.code == c) return k.name;
    return c ? "another routine" : "none";
}

bool screen_obj_shown(u32 oid) {
    for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n))
        if (reinterpret_cast<screen_obj*>(n->object)->oid == oid) return true;
    return false;
}

bool text_shown(u32 oid) {
    for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n))
        if (reinterpret_cast<string_obj*>(n->object)->oid == oid) return true;
    return false;
}

// The stage over one start-up; TestBody plays it.
class Stage1 : public maintest::MainStartup {
  public:
    void SetUp() override { MainStartup::SetUp(); }
    void TestBody() override;
    void TearDown() override {
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        card::set_root("");
        MainStartup::TearDown();
    }

    static qxproc_code top() {
        qxproc* p = find_qxproc_pid(PID_TOP);
        return p ? p->code : nullptr;
    }

    // Where the run stands, for failure messages.
    std::string where() const {
        std::ostringstream s;
        s << "[" << step_ << "] frame " << frame_ << ", top routine: " << routine_name(top())
          << ", game state " << game_state;
        return s.str();
    }

    // ---- the pads ----
    void set_pads() {
        const std::string script = "0 0 " + held_[0] + "\n0 1 " + held_[1] + "\n";
        std::string error;
        ASSERT_TRUE(pad_test_set_script(script, &error)) << error;
    }
    void hold(s32 port, const std::string& buttons) {
        held_[port] = buttons;
        set_pads();
    }
    void release(s32 port) { hold(port, "-"); }
    void pass(s32 n = 1) {
        for (s32 i = 0; i < n; ++i) {
            main_loop_pass();
            ++frame_;
            if (frame_ % 60 == 0 && std::getenv("GAME_TEST_DUMP")) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                grab_frame("stage1_" + std::to_string(frame_), &rgb, &w, &h);
            }
        }
    }
    // A press and its release, each held long enough for the scan to see an edge. Played as a
    // script from the next pad read on, so that a movie, which reads the pads itself within one
    // pass, sees the press come and go too.
    // `base` is what the port holds around the presses ("-" nothing).
    void tap(s32 port, const std::string& buttons, s32 down = 3, s32 up = 4, s32 times = 1,
             const std::string& base = "-") {
        const std::string p = " " + std::to_string(port) + " ";
        std::string script = "0" + p + base + "\n0 " + std::to_string(port ^ 1) + " " + held_[port ^ 1] + "\n";
        for (s32 i = 0; i < times; ++i) {
            const s32 at = 1 + i * (down + up);
            script += std::to_string(at) + p + buttons + "\n" + std::to_string(at + down) + p + base + "\n";
        }
        held_[port] = base;
        std::string error;
        ASSERT_TRUE(pad_test_set_script(script, &error)) << error;
        pass(1 + times * (down + up));
    }
    // One press on each port at once ("-" for none).
    void tap_both(const std::string& b0, const std::string& b1, s32 down, s32 up) {
        const std::string d = std::to_string(1 + down);
        const std::string script = "0 0 -\n0 1 -\n1 0 " + b0 + "\n1 1 " + b1 + "\n" + d + " 0 -\n" + d + " 1 -\n";
        held_[0] = held_[1] = "-";
        std::string error;
        ASSERT_TRUE(pad_test_set_script(script, &error)) << error;
        pass(1 + down + up);
    }

    // Passes until the condition holds; false after max passes.
    bool until(const std::function<bool()>& cond, s32 max) {
        for (s32 i = 0; i < max; ++i) {
            if (cond()) return true;
            pass();
        }
        return cond();
    }
    // Taps the buttons every `every` passes until the condition holds.
    bool tap_until(s32 port, const std::string& buttons, const std::function<bool()>& cond, s32 max,
                   s32 every = 20) {
        for (s32 i = 0; i < max; i += every) {
            if (cond()) return true;
            tap(port, buttons);
            if (until(cond, every - 7)) return true;
        }
        return cond();
    }

    // ---- the screens ----
    static s32& menu_cursor(s32 menu) { return main_menu_tbl[menu].cursor_row; }
    // Moves a menu's cursor to the row with the pad's UP and DOWN, then takes it with A.
    void choose_row(s32 menu, s32 row) {
        ASSERT_TRUE(until([menu] { return get_active_menu_id() == menu && !f_disable_menu_selecting; }, 600))
            << where() << ": menu " << menu << " active";
        pass(30);
        for (s32 i = 0; i < 12 && menu_cursor(menu) != row; ++i) tap(0, menu_cursor(menu) < row ? "DOWN" : "UP", 3, 12);
        ASSERT_EQ(menu_cursor(menu), row) << where();
        tap(0, "A");
    }

    // The name grid: the shortest way to a cell by the pad's arrows, one step at a time.
    void grid_to(s32 target) {
        for (s32 guard = 0; guard < 40 && current_pne_cursor_pos != target; ++guard) {
            std::vector<s32> from(NUM_PNE_ALPHA_CELLS, -1);
            std::vector<s32> queue = {target};
            from[target] = target;
            // Backwards from the target: the first cell whose move leads into the search tree.
            for (size_t q = 0; q < queue.size(); ++q)
                for (s32 c = 0; c < NUM_PNE_ALPHA_CELLS; ++c) {
                    const pne_alpha_cell& cell = pne_alpha_data_table[c];
                    for (u8 to : {cell.up, cell.down, cell.left, cell.right})
                        if (to == queue[q] && from[c] < 0) {
                            from[c] = queue[q];
                            queue.push_back(c);
                        }
                }
            const s32 at = current_pne_cursor_pos;
            ASSERT_GE(from[at], 0) << where();
            const pne_alpha_cell& cell = pne_alpha_data_table[at];
            const s32 next = from[at];
            const char* dir = cell.up == next ? "UP" : cell.down == next ? "DOWN" : cell.left == next ? "LEFT" : "RIGHT";
            tap(0, dir, 2, 3);
            ASSERT_EQ(current_pne_cursor_pos, next) << where() << ": the name grid's cursor moved " << dir;
        }
        ASSERT_EQ(current_pne_cursor_pos, target) << where();
    }

    void enter_code(s32 port, const new_profile& p) {
        for (const char* b : p.code) tap(port, b, 3, 12);
    }

    // From mode select through the profile screens: create, name, icon, code twice, the card.
    void create_profile(const new_profile& p) {
        mark(std::string("mode select: PLAYER PROFILE for ") + p.name);
        if (top() == p_mode_select) choose_row(MENU_MODE_SELECT, 5);
        step_ = std::string("profile menu: create ") + p.name;
        ASSERT_TRUE(until([] { return screen_obj_shown(OID_PROFILE_MENU); }, 900)) << where();
        pass(50);
        tap(0, "A");
        step_ = std::string("name entry: ") + p.name;
        ASSERT_TRUE(until([] { return screen_obj_shown(OID_NAME_SCREEN) && pne_cursor; }, 600)) << where();
        pass(40);
        for (const char* c = p.name; *c; ++c) {
            s32 cell = 0;
            while (pne_alpha_data_table[cell].character != *c) ++cell;
            grid_to(cell);
            tap(0, "A");
            ASSERT_GT(player_name_length, 0) << where();
            ASSERT_EQ(player_name[player_name_length - 1], *c) << where() << ": typed";
        }
        grid_to(PNE_CELL_DONE);
        tap(0, "A");
        step_ = std::string("name confirmation: ") + p.name;
        ASSERT_TRUE(until([] { return text_shown(OID_NAME_CONFIRM_TEXT); }, 300)) << where();
        pass(40);
        ASSERT_TRUE(tap_until(0, "A", [] { return !text_shown(OID_NAME_CONFIRM_TEXT); }, 300, 30)) << where();
        step_ = std::string("icon: ") + p.name;
        ASSERT_TRUE(until([] { return screen_obj_shown(OID_ICON_SCREEN); }, 300)) << where();
        pass(30);
        for (s32 i = 0; i < p.icon_cell; ++i) tap(0, "RIGHT", 3, 8);
        tap(0, "A");
        step_ = std::string("code: ") + p.name;
        ASSERT_TRUE(until([] { return screen_obj_shown(OID_ZAVRIT_SCREEN); }, 300)) << where();
        pass(40);
        enter_code(0, p);
        ASSERT_EQ(std::memcmp(player_zavrit, p.symbols, PROFILE_CODE_BYTES), 0) << where();
        step_ = std::string("code again: ") + p.name;
        // The screen closes and opens again for the confirmation within one pass.
        pass(100);
        ASSERT_TRUE(screen_obj_shown(OID_ZAVRIT_SCREEN)) << where();
        enter_code(0, p);
        step_ = std::string("card slot choice: ") + p.name;
        ASSERT_TRUE(until([] { return screen_obj_shown(kLoadedProfilesScreen); }, 300)) << where();
        pass(40);
        if (storage_status[0].state == 2) tap(0, "X"); // the card holds no file of the game yet
        ASSERT_TRUE(tap_until(0, "A", [] { return top() == p_player_zavrit_remember; }, 600, 60)) << where();
        step_ = std::string("the code reminder: ") + p.name;
        pass(60);
        tap(0, "A");
        ASSERT_TRUE(until([] { return top() == p_main_profile_menu; }, 600)) << where();
    }

    // The profile bar's login: L, then the code.
    void log_in(s32 port, const new_profile& p) {
        const s32& status = port ? p2_profile_status : p1_profile_status;
        pass(30);
        tap(port, "L", 3, 40);
        enter_code(port, p);
        ASSERT_TRUE(until([&] { return status == 1; }, 300)) << where() << ": " << p.name << " logged in";
        const plyr_profile& in = port ? p2_profile : p1_profile;
        EXPECT_STREQ(in.name, p.name) << where();
        pass(60);
    }

    void read_card(mc_data_image* image) {
        bool checksum_ok = false;
        std::string error;
        ASSERT_TRUE(content::read_card_image(kCards, 0, image, &checksum_ok, &error)) << where() << ": " << error;
        EXPECT_TRUE(checksum_ok) << where();
    }
    void expect_profile(const plyr_profile& got, const new_profile& p, const char* what) {
        EXPECT_EQ(got.valid, 1u) << what;
        EXPECT_STREQ(got.name, p.name) << what;
        EXPECT_EQ(got.icon, pne_icon_data_table[p.icon_cell].icon) << what;
        EXPECT_EQ(std::memcmp(got.code, p.symbols, PROFILE_CODE_BYTES), 0) << what;
    }

    // The game options' cursor to a row.
    void option_row(s32 row) {
        for (s32 i = 0; i < 8 && cursor_position != row; ++i) tap(0, cursor_position < row ? "DOWN" : "UP", 3, 14);
        ASSERT_EQ(cursor_position, row) << where();
    }

    // Player select: player 2 logs in; the first time also the handicap and the arena; both
    // choose their first cells.
    void versus_select(bool first, s32 wager = 0) {
        mark("player select");
        ASSERT_TRUE(until([] { return top() == p_pselect && f_psel_initialized; }, 1200)) << where();
        pass(30);
        if (p1_profile_status != 1) {
            step_ = "player select: player 1 logs in";
            ASSERT_NO_FATAL_FAILURE(log_in(0, kTorvin));
        }
        if (p2_profile_status != 1) {
            step_ = "player select: player 2 logs in";
            ASSERT_NO_FATAL_FAILURE(log_in(1, kMaelis));
        }
        if (first) {
            step_ = "player select: player 2's handicap";
            ASSERT_TRUE(tap_until(1, "X", [] { return (p2_select_flags & SEL_HANDICAP_OPEN) != 0; }, 300, 30)) << where();
            ASSERT_TRUE(until([] { return !find_qxproc_pid(PID_PSEL_HANDICAP_BAR + 1); }, 300)) << where();
            hold(1, "RIGHT"); // player 2 lowers with RIGHT
            // Down to the least: one blow ends each of player 2's rounds.
            ASSERT_TRUE(until([] { return p2_handicap <= 0.1001f; }, 900)) << where();
            release(1);
            pass(10);
            ASSERT_TRUE(tap_until(1, "X", [] { return (p2_select_flags & SEL_HANDICAP_OPEN) == 0; }, 300, 30)) << where();
            ASSERT_TRUE(until([] { return !find_qxproc_pid(PID_PSEL_HANDICAP_BAR + 1); }, 300)) << where();
            handicap_ = p2_handicap;
            step_ = "player select: player 1 chooses the arena";
            ASSERT_TRUE(tap_until(0, "Z", [] { return (p1_select_flags & SEL_ARENA_BAR_OPEN) != 0; }, 300, 30)) << where();
            ASSERT_TRUE(until([] { return !find_qxproc_pid(PID_PSEL_ARENA_BAR) && !find_qxproc_pid(PID_PSEL_ARENA_FADE); }, 300)) << where();
            const s32 row_before = curr_bgnd_selected;
            tap(0, "RIGHT", 3, 20);
            tap(0, "RIGHT", 3, 20);
            EXPECT_NE(curr_bgnd_selected, row_before) << where();
            arena_ = sel_bgnd_tbl[curr_bgnd_selected].arena;
            ASSERT_TRUE(tap_until(0, "START", [] { return (p1_select_flags & SEL_ARENA_BAR_OPEN) == 0; }, 300, 30)) << where();
            EXPECT_EQ(force_bgnd_num, arena_) << where();
            ASSERT_TRUE(until([] { return !find_qxproc_pid(PID_PSEL_ARENA_FADE) && !find_qxproc_pid(PID_PSEL_ARENA_FADE_2); }, 300)) << where();
        }
        if (wager > 0) {
            step_ = "player select: the wager";
            ASSERT_TRUE(tap_until(0, "R", [] { return (p1_select_flags & SEL_BET_BAR_OPEN) != 0; }, 300, 30)) << where();
            ASSERT_TRUE(until([] { return !find_qxproc_pid(PID_PSEL_BET_BAR); }, 300)) << where();
            ASSERT_TRUE(tap_until(1, "R", [] { return f_bet_screen_active != 0; }, 300, 30)) << where();
            pass(40);
            for (s32 i = 0; i < 3 * wager && current_bet < wager; ++i) tap(0, "UP", 3, 20);
            ASSERT_EQ(current_bet, wager) << where() << ": player 1 raised the stake";
            coins_at_bet_[0] = p1_profile.coins[current_coin];
            coins_at_bet_[1] = p2_profile.coins[current_coin];
            ASSERT_TRUE(tap_until(0, "A", [] { return (p1_select_flags & SEL_BET_PAID) != 0; }, 300, 30)) << where();
            ASSERT_TRUE(tap_until(1, "A", [] { return f_bet_screen_active == 0; }, 900, 90)) << where();
            EXPECT_EQ(p1_profile.coins[current_coin], coins_at_bet_[0] - u32(wager)) << where() << ": player 1 paid in";
            EXPECT_EQ(p2_profile.coins[current_coin], coins_at_bet_[1] - u32(wager)) << where() << ": player 2 paid in";
            pass(30);
        }
        step_ = "player select: both choose";
        ASSERT_TRUE(tap_until(0, "A", [] { return p1_state == 3; }, 300, 30)) << where();
        ASSERT_TRUE(tap_until(1, "A", [] { return p2_state == 3; }, 300, 30)) << where();
    }

    // A versus match: player 1 walks in and attacks, player 2 stands; player 1 must win it.
    void play_match(s32 n) {
        mark("versus match " + std::to_string(n) + ": loading");
        ASSERT_TRUE(until([] { return fight_on != 0; }, 3000)) << where();
        fight_arena_ = current_bgnd;
        step_ = "versus match " + std::to_string(n);
        s32 rounds = 0, match_winner = -1;
        bool was_over = false;
        for (s32 guard = 0; guard < 20000 && top() != p_pselect; ++guard) {
            // Also at the dizzy loser after the last round: a blow ends the finishing window.
            const bool dizzy = p2_pdata && p2_pdata->state == ST_DIZZY;
            if ((fight_on && !f_round_over) || dizzy) {
                // Walking in (RIGHT held) while out of reach, else a blow.
                const bool close = p1_obj && p2_obj && std::fabs(p2_obj->pos.x - p1_obj->pos.x) < 0.9f;
                if (close) {
                    tap(0, guard % 2 ? "A" : "Y", 3, 5);
                } else {
                    if (held_[0] != "RIGHT") hold(0, "RIGHT");
                    pass(4);
                }
            } else {
                if (held_[0] != "-") release(0);
                pass();
            }
            if (f_round_over && !was_over) {
                ++rounds;
                EXPECT_EQ(round_winner, 1) << where() << ": player 1 took round " << rounds;
            }
            was_over = f_round_over != 0;
            if (f_game_over) match_winner = winner;
        }
        ASSERT_EQ(top(), p_pselect) << where() << ": back on player select";
        EXPECT_EQ(match_winner, 0) << where() << ": player 1 won";
    }

    // The strength test: both players mash A while the might counts, then strike with R.
    void play_strength_test() {
        mark("the strength test");
        ASSERT_TRUE(until([] { return top() == p_hagvorn_game_loop; }, 3000)) << where();
        s32 mashed[2] = {};
        for (s32 guard = 0; guard < 6000 && top() == p_hagvorn_game_loop; ++guard) {
            std::string press[2];
            for (s32 n = 0; n < 2; ++n) {
                const hgv_player& p = hgv.p[n];
                if (p.input_on && !p.built_up) {
                    ++mashed[n];
                    press[n] = mashed[n] > 60 && p.might > level_threshold(n) + 0.1f ? "R" : "A";
                } else {
                    press[n] = guard % 10 == 0 ? "A" : "-";
                }
            }
            tap_both(press[0], press[1], 1, 1);
        }
        ASSERT_NE(top(), p_hagvorn_game_loop) << where() << ": the strength test ended";
        EXPECT_EQ(hgv.p[0].result, HGV_SUCCESS) << where();
        EXPECT_EQ(hgv.p[1].result, HGV_SUCCESS) << where();
    }
    static f32 level_threshold(s32 n) {
        return hgv_obj_data_table[hgv_clamp_level(n ? p2_pedistal_obj_num : p1_pedistal_obj_num)].threshold;
    }

    // The shell game: both players press the button of the shell with the coin.
    void play_shell_game() {
        mark("the shell game");
        ASSERT_TRUE(until([] { return lirvask_game != 0; }, 3000)) << where();
        ASSERT_TRUE(until([] { return lvk.p[0].input_on && lvk.p[1].input_on; }, 6000)) << where();
        const s32 n = lvk_shell_game_data[lvk_table_level(lvk_shell_game)].shells;
        const s32 coin = lvk_coin_shell();
        ASSERT_GE(coin, 0) << where();
        static const char* const buttons[7] = {"", "B", "A", "X", "Y", "L", "R"};
        const char* right = nullptr;
        for (s32 b = 1; b <= 6; ++b) {
            const s32 shell = lvk_button_shell(b, n);
            if (shell == coin && !right) right = buttons[b];
        }
        ASSERT_TRUE(right) << where();
        tap_both(right, right, 3, 6);
        EXPECT_EQ(lvk.p[0].choice, coin) << where();
        EXPECT_EQ(lvk.p[1].choice, coin) << where();
        ASSERT_TRUE(until([] { return lirvask_game == 0; }, 6000)) << where() << ": the shell game ended";
    }

    u32 coins_at_bet_[2] = {};
    f32 handicap_ = 1.0f;
    s32 arena_ = -1, fight_arena_ = -1;

    // Each step's passes and seconds, on standard error.
    // (and the processor time: the machine may be shared).
    static double cpu_seconds() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
    void mark(const std::string& next) {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = cpu_seconds();
        std::fprintf(stderr, "stage 1: %-44s %6d passes %6.1f s (%.1f s processor)\n", step_.c_str(),
                     frame_ - mark_frame_, std::chrono::duration<double>(now - mark_time_).count(), cpu - mark_cpu_);
        mark_frame_ = frame_;
        mark_time_ = now;
        mark_cpu_ = cpu;
        step_ = next;
    }
    double mark_cpu_ = 0.0;
    s32 mark_frame_ = 0;
    std::chrono::steady_clock::time_point mark_time_ = std::chrono::steady_clock::now();

    std::string step_ = "power-on";
    s32 frame_ = 0;
    std::string held_[2] = {"-", "-"};
};

void Stage1::TestBody() {
    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    fs::remove_all(GAME_BUILD_DIR "/e2e/cards", ec);
    fs::create_directories(kCards + "/card-a"); // a card with nothing on it
    card::set_root(kCards);
    main_set_random_seed(77);
    set_pads();
    ASSERT_EQ(start_with_boot_screens(), 1) << startup_output_;

    // ---- the boot screens and the card ----
    step_ = "power-on: the empty card's message";
    ASSERT_TRUE(until([] { return mcard_msg_active != 0; }, 900)) << where();
    pass(30);
    tap(0, "X"); // format
    step_ = "power-on: the format's confirmation";
    pass(60);
    ASSERT_NE(mcard_msg_active, 0u) << where();
    tap(0, "A");
    step_ = "power-on: the loaded-profiles screen";
    ASSERT_TRUE(until([] { return !mcard_msg_active && screen_obj_shown(kLoadedProfilesScreen); }, 900))
        << where();
    ASSERT_EQ(storage_status[0].state, 2) << where() << ": card A formatted, without the game's file";
    pass(30);
    // Slot A's button: the file.
    ASSERT_TRUE(tap_until(0, "Y", [] { return storage_status[0].state == 0; }, 600, 60)) << where()
        << ": the file made";
    EXPECT_EQ(storage_status[0].profile_count, 0) << where();
    step_ = "power-on: leaving the loaded-profiles screen";
    ASSERT_TRUE(tap_until(0, "START", [] { return top() == p_attract_mode; }, 600, 60)) << where();
    mark("attract mode to the title and mode select");
    // The movies read the pads within one pass: a run of presses skips them.
    for (s32 i = 0; i < 100 && top() != p_mode_select; ++i) tap(0, "START", 3, 4, 3);
    ASSERT_EQ(top(), p_mode_select) << where();
    pass(60);
    ASSERT_EQ(f_mode_selected, 0u) << where() << ": no row taken by the presses";

    // ---- two profiles ----
    ASSERT_NO_FATAL_FAILURE(create_profile(kTorvin));
    ASSERT_NO_FATAL_FAILURE(create_profile(kMaelis));
    step_ = "profile menu: back to mode select";
    ASSERT_TRUE(tap_until(0, "B", [] { return top() == p_mode_select; }, 600, 60)) << where();
    pass(60);
    {
        mc_data_image image{};
        ASSERT_NO_FATAL_FAILURE(read_card(&image));
        expect_profile(image.profile[0], kTorvin, "card slot 0 after the profile screens");
        expect_profile(image.profile[1], kMaelis, "card slot 1 after the profile screens");
        EXPECT_EQ(image.profile[2].valid, 0u) << "two profiles made, two stored";
    }

    step_ = "mode select: player 1 logs in";
    ASSERT_NO_FATAL_FAILURE(log_in(0, kTorvin));

    // ---- the options ----
    mark("mode select: OPTIONS");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_MODE_SELECT, 6));
    mark("options: the game options");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_OPTIONS, 0));
    ASSERT_TRUE(until([] { return top() == p_game_options && game_state == GAME_STATE_OPTIONS; }, 600)) << where();
    pass(40);
    // Row 2 the round time, 60 down to 20; row 3 the mini-game, every 5 matches down to 3.
    ASSERT_NO_FATAL_FAILURE(option_row(2));
    for (s32 i = 0; i < 8 && tmp_round_time != 20; ++i) tap(0, "LEFT", 3, 14);
    ASSERT_NO_FATAL_FAILURE(option_row(3));
    for (s32 i = 0; i < 8 && tmp_hgv_lvk_adj != 3; ++i) tap(0, "LEFT", 3, 14);
    EXPECT_EQ(tmp_round_time, 20) << where();
    EXPECT_EQ(tmp_hgv_lvk_adj, 3) << where();
    ASSERT_NO_FATAL_FAILURE(option_row(GOPTIONS_CONFIRM_ROW));
    ASSERT_TRUE(tap_until(0, "A", [] { return top() == p_mode_select; }, 600, 60)) << where();
    EXPECT_EQ(game_settings.round_time, 20);
    EXPECT_EQ(game_settings.mini_game_interval, 3);
    EXPECT_EQ(game_settings.rounds_to_win, 2) << "the fewest the options allow";
    {
        mc_data_image image{};
        ASSERT_NO_FATAL_FAILURE(read_card(&image));
        EXPECT_EQ(image.settings.mini_game_interval, 3) << "the game options on the card";
        EXPECT_EQ(image.settings.round_time, 20) << "the game options on the card";
    }

    mark("options: the sound options");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_OPTIONS, 1));
    ASSERT_TRUE(until([] { return game_state == GAME_STATE_SOUND_OPTIONS && text_shown(OID_SOPTIONS_VALUES); }, 600))
        << where();
    pass(40);
    const s32 music_before = soptions_value_of(game_settings.music_volume);
    for (s32 i = 0; i < 6 && tmp_soption_data_table[0] > music_before - 10; ++i) tap(0, "LEFT", 3, 20);
    EXPECT_EQ(tmp_soption_data_table[0], music_before - 10) << where() << ": the music two steps down";
    tap(0, "UP", 3, 20); // round to the confirmation
    ASSERT_EQ(soptions_cursor, SOPTIONS_DONE_ITEM) << where();
    ASSERT_TRUE(tap_until(0, "A", [] { return top() == p_mode_select; }, 600, 60)) << where();
    const f32 music = f32(music_before - 10) * 0.01f;
    EXPECT_FLOAT_EQ(game_settings.music_volume, music);
    {
        mc_data_image image{};
        ASSERT_NO_FATAL_FAILURE(read_card(&image));
        EXPECT_FLOAT_EQ(image.settings.music_volume, music) << "the sound options on the card";
    }

    mark("options: the controller set-up");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_OPTIONS, 2));
    ASSERT_TRUE(until([] { return top() == p_controller_setup && game_state == GAME_STATE_CNT_SETUP; }, 600)) << where();
    pass(40);
    // Row 0 holds the B function: Y takes it (the two swap) for this session's unsaved map; the
    // leave row's question is answered no, so TORVIN's stored map stays as it was.
    ASSERT_EQ(p1_pos, 0) << where();
    tap(0, "Y", 3, 20);
    EXPECT_EQ(tmp_pad1_array[SW_RLT].mask, default_pad_table[SW_RUP].mask) << where() << ": Y on the B row";
    EXPECT_EQ(tmp_pad1_array[SW_RUP].mask, default_pad_table[SW_RLT].mask) << where() << ": B on the Y row";
    tap(0, "UP", 3, 20);
    ASSERT_EQ(p1_pos, CNT_ROW_LEAVE) << where();
    ASSERT_TRUE(tap_until(0, "START", [] { return p1_cnt_setup_state == CNT_ASKING; }, 300, 30)) << where();
    pass(30);
    ASSERT_TRUE(tap_until(0, "B", [] { return top() == p_mode_select; }, 600, 90)) << where();
    EXPECT_EQ(p1_use_temp_pad_array, 1u) << "the changed map kept for the session";
    EXPECT_EQ(tmp_pad1_array[SW_RLT].mask, default_pad_table[SW_RUP].mask);
    EXPECT_EQ(p1_profile.pad_map[SW_RLT].mask, default_pad_table[SW_RLT].mask) << "TORVIN's map as it was";

    mark("options: the display position");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_OPTIONS, 3));
    ASSERT_TRUE(until([] { return top() == p_adjust_screen && game_state == GAME_STATE_OPTIONS; }, 600)) << where();
    pass(40);
    const s32 offset_before = display_offset_x;
    tap(0, "RIGHT", 3, 10);
    tap(0, "RIGHT", 3, 10);
    EXPECT_EQ(display_offset_x, offset_before + 2) << where() << ": the picture two steps right";
    ASSERT_TRUE(tap_until(0, "A", [] { return top() == p_mode_select; }, 600, 60)) << where();
    EXPECT_EQ(display_offset_x, offset_before + 2);
    mark("options: back to the mode list");
    ASSERT_TRUE(until([] { return get_active_menu_id() == MENU_OPTIONS && !f_disable_menu_selecting; }, 600)) << where();
    pass(30);
    ASSERT_TRUE(tap_until(0, "B", [] { return get_active_menu_id() == MENU_MODE_SELECT; }, 600, 60)) << where();

    // ---- versus ----
    mark("mode select: VERSUS");
    ASSERT_NO_FATAL_FAILURE(choose_row(MENU_MODE_SELECT, 1));
    ASSERT_NO_FATAL_FAILURE(versus_select(true));
    ASSERT_NO_FATAL_FAILURE(play_match(1));
    EXPECT_EQ(fight_arena_, arena_) << "the chosen arena";
    EXPECT_FLOAT_EQ(p2_handicap, handicap_) << "player 2's handicap";
    for (s32 n = 2; n <= 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(versus_select(false));
        ASSERT_NO_FATAL_FAILURE(play_match(n));
    }
    EXPECT_EQ(mode_loop_count, 3) << "three matches counted for the interleave";

    // The fourth match starts with the strength test.
    ASSERT_NO_FATAL_FAILURE(versus_select(false));
    u32 coins[2][NUM_COIN_KINDS] = {};
    std::memcpy(coins[0], p1_profile.coins, sizeof coins[0]);
    std::memcpy(coins[1], p2_profile.coins, sizeof coins[1]);
    ASSERT_NO_FATAL_FAILURE(play_strength_test());
    // Each player's coin kind is drawn when the test's item bar is made.
    const s32 kinds[2] = {hagvorn_dukral_colors[hgv_dukral_index(0) & 1].coin_kind,
                          hagvorn_dukral_colors[hgv_dukral_index(1) & 1].coin_kind};
    EXPECT_GT(p1_profile.coins[kinds[0]], coins[0][kinds[0]]) << "player 1's strength test award";
    EXPECT_GT(p2_profile.coins[kinds[1]], coins[1][kinds[1]]) << "player 2's strength test award";
    EXPECT_EQ(p1_profile.strength_level, 1u) << "TORVIN's strength level rose";
    EXPECT_EQ(p2_profile.strength_level, 1u) << "MAELIS's strength level rose";
    ASSERT_NO_FATAL_FAILURE(play_match(4));
    for (s32 n = 5; n <= 6; ++n) {
        ASSERT_NO_FATAL_FAILURE(versus_select(false));
        ASSERT_NO_FATAL_FAILURE(play_match(n));
    }

    // The seventh starts with the shell game: both find the coin, so both hold that kind.
    ASSERT_NO_FATAL_FAILURE(versus_select(false));
    std::memcpy(coins[0], p1_profile.coins, sizeof coins[0]);
    std::memcpy(coins[1], p2_profile.coins, sizeof coins[1]);
    ASSERT_NO_FATAL_FAILURE(play_shell_game());
    const s32 shell_kind = lvk.coin_kind;
    EXPECT_GT(p1_profile.coins[shell_kind], coins[0][shell_kind]) << "player 1 found the coin";
    EXPECT_GT(p2_profile.coins[shell_kind], coins[1][shell_kind]) << "player 2 found the coin";
    ASSERT_NO_FATAL_FAILURE(play_match(7));

    // The eighth with a wager.
    ASSERT_NO_FATAL_FAILURE(versus_select(false, 5));
    const s32 stake = current_bet;
    const s32 bet_kind = current_coin;
    ASSERT_NO_FATAL_FAILURE(play_match(8));
    EXPECT_EQ(p1_profile.coins[bet_kind], coins_at_bet_[0] + u32(stake)) << "the winner took both stakes";
    EXPECT_EQ(p2_profile.coins[bet_kind], coins_at_bet_[1] - u32(stake)) << "the loser paid the stake";

    // Both log out on player select: each profile is saved as it leaves.
    mark("player select: both log out");
    ASSERT_TRUE(until([] { return top() == p_pselect && f_psel_initialized; }, 1200)) << where();
    pass(30);
    const plyr_profile torvin = p1_profile, maelis = p2_profile;
    ASSERT_TRUE(tap_until(0, "L", [] { return p1_profile_status == 0; }, 600, 60)) << where();
    ASSERT_TRUE(tap_until(1, "L", [] { return p2_profile_status == 0; }, 600, 60)) << where();
    pass(60);
    {
        mc_data_image image{};
        ASSERT_NO_FATAL_FAILURE(read_card(&image));
        const plyr_profile& a = image.profile[0];
        const plyr_profile& b = image.profile[1];
        expect_profile(a, kTorvin, "card slot 0 at the end");
        expect_profile(b, kMaelis, "card slot 1 at the end");
        EXPECT_EQ(image.profile[2].valid, 0u) << "two profiles on the card";
        EXPECT_EQ(std::memcmp(a.coins, torvin.coins, sizeof a.coins), 0) << "TORVIN's coins saved";
        EXPECT_EQ(std::memcmp(b.coins, maelis.coins, sizeof b.coins), 0) << "MAELIS's coins saved";
        EXPECT_EQ(a.coins_won[bet_kind], u32(stake)) << "the wager won, on the card";
        EXPECT_EQ(b.coins_lost[bet_kind], u32(stake)) << "the wager lost, on the card";
        EXPECT_EQ(a.versus_wins, 8u);
        EXPECT_EQ(b.versus_losses, 8u);
        EXPECT_EQ(a.strength_level, 1u);
        EXPECT_EQ(image.settings.mini_game_interval, 3) << "the mini-game every 3 matches";
    }

    std::fprintf(stderr, "stage 1 ran %d passes in %.1f s\n", frame_,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

} // namespace

TEST(WholeGame, Stage1_ProfilesOptionsVersusMiniGames) {
    Stage1 g;
    g.SetUp();
    if (!::testing::Test::HasFatalFailure()) g.TestBody();
    g.TearDown();
}
