#pragma once
// A fight on the built-in disc in which a test runs a small native move in player 1's main
// process: the move's body (a callable) and then the routine it continues at, which must lead
// back to an idle loop. The trace of the run is kept for the test to read.
#include "fight/arm_blade.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "fight/game.h"
#include "fight/joy.h"
#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"
#include "opponent/ai.h"
#include "rig/anim_proc.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace fighttest {

inline std::function<void()>& move_body() {
    static std::function<void()> f;
    return f;
}
inline qxproc_code& move_exit() {
    static qxproc_code c = nullptr;
    return c;
}
// Player 1's move: the body, then the exit (which never returns).
inline f32 p_test_move() {
    move_body()();
    return move_exit()();
}

inline qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

inline bool contains(const std::vector<qxproc_code>& v, qxproc_code c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

class MoveFixture : public FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        fight_setup s;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        // A held animation long enough to end in any of the cases: the crouch of style 0.
        move_anim = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[20]);
        ASSERT_NE(move_anim, nullptr);
    }
    void TearDown() override {
        move_body() = {};
        f_galdreth_available = 0;
        FightFixture::TearDown();
    }
    static bool idle(qxproc_code c) {
        return c == p_joy_start || c == p_joy_entry || c == p_joy_loop || c == drone_start ||
               c == victory;
    }
    // Runs the body and then the exit in player 1's process; the routines the process was
    // jumped to, in order, until it is back in an idle loop or held at the control loop's entry
    // (its joystick wait), before the entry blends the fighter into its stance.
    std::vector<qxproc_code> run_exit(std::function<void()> body, qxproc_code exit, s32 max = 200) {
        move_body() = std::move(body);
        move_exit() = exit;
        qxproc_trace_clear();
        qxproc_trace_enable(true);
        p1_pdata->joy_disabled_until = game_tick_ctr + 1000;
        xfer_proc(p1_proc, p_test_move);
        // Read tick by tick into kept_trace_: the arena's and the effects' processes fill the
        // trace's ring too.
        kept_trace_.clear();
        std::vector<qxproc_code> jumps;
        const auto collect = [&] {
            for (u32 i = 0; i < qxproc_trace_count(); ++i) {
                const qxtrace_entry* e = qxproc_trace_entry(i);
                kept_trace_.push_back(*e);
                if (e->pid == PID_PLYR1 && e->event == QXTRACE_JUMPED) jumps.push_back(e->routine);
            }
            qxproc_trace_clear();
        };
        run_until([&] {
            collect();
            return idle(p1_proc->code);
        }, max);
        qxproc_trace_enable(false);
        collect();
        return jumps;
    }
    // The move animation held at frame hi - before_end at the given rate.
    void hold_move_at(f32 before_end, f32 rate) {
        qxpdata_anim* p = plyr_anim_pdata;
        transition_to_anim_script(p, move_anim, ANIM_MODE_HOLD, 1.0f);
        p->xfade = 1.0f;
        p->cur.frame = p->cur.hi_frame - before_end;
        p->cur.rate = rate;
    }
    const qxa_hdr* move_anim = nullptr;
    std::vector<qxtrace_entry> kept_trace_; // the last run_exit's whole trace
};

} // namespace fighttest
