#pragma once
// Player select over the real main loop: a fresh start with the sound requests recorded, the
// screen opened in a mode with the players joined, and the pads scripted from the next pass.
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "persist/plyrprofile.h"
#include "platform/pad/PadHost.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pseltest {

inline std::vector<s32>& sounds() {
    static std::vector<s32> s;
    return s;
}
inline s32 count_of(s32 sound) {
    return s32(std::count(sounds().begin(), sounds().end(), sound));
}

class PselectScreen : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        gp_data[0] = gp_data[1] = gp_data[2] = 0;
        num_plyrs = 0;
        game_save_loop_count = 0;
        p1_profile = p2_profile = p_default_profile;
        before_start();
        sounds().clear();
        snd_req_set_test_hook([](u32 s) { sounds().push_back(s32(s)); });
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    // What a suite resets before the start, beyond the common state.
    virtual void before_start() {}
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        p1_select_flags = p2_select_flags = 0;
        MainStartup::TearDown();
    }

    // Opens player select in the mode with the players joined (state 2) and waits for its set-up.
    void open(u32 mode, bool p1, bool p2) {
        set_mode_of_play(mode);
        p1_state = p1 ? 2 : 0;
        p2_state = p2 ? 2 : 0;
        gamelogic_jump(0, p_pselect);
        main_loop_pass();
        ASSERT_TRUE(run_until([] { return f_psel_initialized == 1 && game_state == GAME_STATE_PSELECT; }, 240));
        sounds().clear();
    }
    // Pads from now on, in the scripted-input format; frame 0 is the next pass.
    void pads(const std::string& script) {
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n" + script));
    }
    void run(s32 passes, const std::function<void(s32)>& each = {}) {
        for (s32 i = 0; i < passes; ++i) {
            main_loop_pass();
            if (each) each(i);
        }
    }
    bool run_until(const std::function<bool()>& pred, s32 max) {
        for (s32 i = 0; i < max; ++i) {
            if (pred()) return true;
            main_loop_pass();
        }
        return pred();
    }
};

} // namespace pseltest
