#pragma once
// A fight started the way the front end starts one: the real start-up on the built-in disc, two
// chosen fighters, the mode, the round time and the rounds to win, a pad script for both ports,
// then the screen switch to the fight set-up and main-loop passes. A per-tick hook sees every
// pass; the sounds asked for are recorded.
//
//   class MyFight : public fighttest::FightFixture {};
//   TEST_F(MyFight, Something) {
//       fighttest::fight_setup s;
//       s.round_time = 30;
//       start_fight(s);
//       ASSERT_TRUE(run_until_fighting());
//       run(120, [&](s32 tick) { ...; return true; });   // false from the hook stops the run
//   }
#include "assets/section.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/pwrbar.h"
#include "finishing/galdreth.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "platform/pad/PadHost.h"
#include "tests/effects/AmbientStatics.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace fighttest {

struct fight_setup {
    s32 p1_fighter = 0;
    s32 p2_fighter = 1;
    u32 mode = MODE_VERSUS;
    s32 humans = 2;      // num_plyrs; with 1, player 1 is the human
    s32 round_time = 60; // seconds; below 20 no clock
    s32 rounds_to_win = 2;
    f32 p1_handicap = 1.0f;
    f32 p2_handicap = 1.0f;
    s32 arena = -1; // force_bgnd_num
    s32 demo = 0;   // demo_fight: the attract mode's demo fight (mode MODE_ATTRACT)
    s32 loading_pic = 0;
    // Both ports, in the scripted-input format (platform/pad/InputScript.h).
    std::string pads = maintest::kIdlePads;
};

// The sounds asked for since the last clear.
inline std::vector<u32>& sounds() {
    static std::vector<u32> s;
    return s;
}

inline s32 count_of(u32 sound) {
    return s32(std::count(sounds().begin(), sounds().end(), sound));
}

// The fight-flow state that survives screens, back to power-on values.
inline void reset_fight_globals() {
    num_plyrs = 2;
    demo_fight = 0;
    p1_handicap = p2_handicap = 1.0f;
    p1_life = p2_life = 1.0f;
    p1_wins = p2_wins = 0;
    p1_wins_in_a_row = p2_wins_in_a_row = 0;
    mode_loop_count = 0;
    hgv_lvk_toggle = 1;
    game_loop_count = game_save_loop_count = 0;
    g_GameLossesInARow = 0;
    current_bgnd_offset = 0;
    force_bgnd_num = -1;
    // The first ladder's first rung (arena 0), so that a one-player fight's arena is fixed.
    restart_ambient_statics();
    current_ladder_tbl = ladder_data_table1;
    ladder_data_tbl_offset = 0;
    curr_ladder_pos = 0;
    winner = -1;
    round_winner = 0;
    round_number = 1;
    set_gsettings_to_default(&game_settings);
    practice_p1 = 0;
    gp_data[0] = gp_data[1] = gp_data[2] = 0;
    journey_data = {};
    profile_saves_made = 0;
    p1_char = p2_char = PLYR_NO_FIGHTER;
    p1_select_flags = p2_select_flags = 0;
    for (qxitem* i : {&load_meter_item, &load_meter_bkdrop_item, &load_meter_photo_a_item,
                      &load_meter_photo_b_item, &game_timer_item, &continue_timer_item})
        qxitem_clear(i);
    sounds().clear();
}

class FightFixture : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        reset_fight_globals();
        snd_req_set_test_hook([](u32 s) { sounds().push_back(s); });
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        MainStartup::TearDown();
    }

    // The front end's choices, then the switch to the fight set-up.
    void start_fight(const fight_setup& s) {
        ASSERT_TRUE(pad_test_set_script(s.pads.c_str()));
        p1_char = s.p1_fighter;
        p2_char = s.p2_fighter;
        set_mode_of_play(s.mode);
        num_plyrs = s.humans;
        p1_state = 3;
        p2_state = s.humans == 2 ? 3 : 0;
        p1_handicap = s.p1_handicap;
        p2_handicap = s.p2_handicap;
        force_bgnd_num = s.arena;
        demo_fight = s.demo;
        game_settings.round_time = s.round_time;
        game_settings.rounds_to_win = s.rounds_to_win;
        game_settings.next_loading_picture = s.loading_pic;
        gamelogic_jump(0, p_gamelogic);
        main_loop_pass();
        ++tick_;
    }

    // Main-loop passes; after each the hook gets the pass number (from 1) and may stop the run
    // by returning false. The passes made.
    s32 run(s32 passes, const std::function<bool(s32)>& hook = {}) {
        for (s32 i = 1; i <= passes; ++i) {
            main_loop_pass();
            ++tick_;
            if (hook && !hook(i)) return i;
        }
        return passes;
    }
    // Passes until pred holds (checked after each), at most max; true when it held.
    bool run_until(const std::function<bool()>& pred, s32 max = 3000) {
        for (s32 i = 0; i < max; ++i) {
            if (pred()) return true;
            main_loop_pass();
            ++tick_;
        }
        return pred();
    }
    // Until the round is being fought (controls on, clock running).
    bool run_until_fighting(s32 max = 3000) {
        return run_until([] { return fight_on == 1; }, max);
    }

    // Once the match's loser stands dizzy with a finishing move on offer, the winner's finishing
    // sequence and button from the game's own tables as a human presses them: the style button
    // that opens the window, then toward and away as the winner sees them now, one fresh press
    // every other frame. False when the offer
    // never came or the winner has no finishing sequence; true once the sequence has started.
    bool enter_finishing_move(s32 max = 1500) {
        auto loser = [] { return winner == 0 ? p2_pdata : winner == 1 ? p1_pdata : nullptr; };
        if (!run_until([&] { return loser() && loser()->state == ST_DIZZY && f_galdreth_available; }, max))
            return false;
        qxpdata_plyr* const lose = loser();
        qxpdata_plyr* const win = lose == p1_pdata ? p2_pdata : p1_pdata;
        s32 button = 0;
        std::vector<u32> codes;
        for (s32 b = 1; b <= 4 && !button; ++b) {
            const u32* w = switch_sequence_table(win->fighter_id, b);
            while (w && *w != SEQ_END && !button) {
                const u32* c = w + 3;
                std::vector<u32> entry;
                while (*c != SEQ_END && (*c & 0x80000000u)) entry.push_back(*c++);
                if (w[0] == SEQ_FINISHING) {
                    button = b;
                    codes = entry;
                }
                w = c;
            }
        }
        if (!button) return false;
        // The directions as the winner's own process reads them.
        qxpdata_plyr* const saved_me = plyr_pdata;
        qxobj* const saved_obj = plyr_obj;
        qxpdata_plyr* const saved_him = his_pdata;
        qxobj* const saved_his_obj = his_obj;
        plyr_pdata = win;
        plyr_obj = win == p1_pdata ? p1_obj : p2_obj;
        his_pdata = lose;
        his_obj = lose == p1_pdata ? p1_obj : p2_obj;
        const bool right_is_toward = which_way_is_towards() < 0.0f;
        plyr_pdata = saved_me;
        plyr_obj = saved_obj;
        his_pdata = saved_him;
        his_obj = saved_his_obj;
        auto name = [&](u32 code) -> std::string {
            switch (code) {
            case SEQ_TOWARD: return right_is_toward ? "RIGHT" : "LEFT";
            case SEQ_AWAY: return right_is_toward ? "LEFT" : "RIGHT";
            case SEQ_UP: return "UP";
            default: return "DOWN";
            }
        };
        // Attack buttons 1 to 4 are switches 7, 4, 6 and 5.
        const char* const buttons[5] = {"", "B", "Y", "A", "X"};
        const s32 port = win->player_number, other = 1 - port;
        // The style button (L) opens the finishing window first: the winner stands still in it,
        // so the presses that follow make no move of their own.
        std::string script = "0 " + std::to_string(other) + " -\n";
        script += "0 " + std::to_string(port) + " L\n1 " + std::to_string(port) + " -\n";
        u32 frame = 4;
        for (u32 c : codes) {
            script += std::to_string(frame) + " " + std::to_string(port) + " " + name(c) + "\n";
            script += std::to_string(frame + 1) + " " + std::to_string(port) + " -\n";
            frame += 2;
        }
        script += std::to_string(frame) + " " + std::to_string(port) + " " + buttons[button] + "\n";
        script += std::to_string(frame + 2) + " " + std::to_string(port) + " -\n";
        if (!pad_test_set_script(script)) return false;
        qxproc* const proc = port == 0 ? p1_proc : p2_proc;
        return run_until([&] { return f_galdreth_was_done && proc && proc->code == start_galdreth; }, s32(frame) + 30);
    }

    // The top process's routine: the screen now running.
    static qxproc_code top_routine() {
        qxproc* p = find_qxproc_pid(PID_TOP);
        return p ? p->code : nullptr;
    }

    // Passes made through this fixture.
    s32 tick_ = 0;
};

} // namespace fighttest
