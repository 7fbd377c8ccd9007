#pragma once
// The finishing moves through a real match on the built-in disc: a one-round match won by
// the attacker with a knock-out, the move entered through the sequence's test seam, which runs
// the fighter row's routine and records when it returned.
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "frontend/pselect.h"
#include "finishing/galdreth.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "tests/fight/FightFixture.h"

#include <functional>

namespace galdrethtest {

using fighttest::sounds;

inline s32 g_routine_fighter = -1;
inline bool g_returned = false;
inline bool g_finished_seen = false; // the finished flag was set (a screen change clears it)
inline s32 g_return_pass = 0;
inline s32 g_pass = 0;

inline void run_fighters_routine() {
    g_returned = false;
    if (u32(g_routine_fighter) < NUM_FIGHTERS)
        if (plyr_finishing_routine r = plyr_table[g_routine_fighter].finishing_routine) r();
    g_returned = true;
    g_return_pass = g_pass;
}

inline s32 count_objs(u32 oid) {
    s32 n = 0;
    for (qxptr* q = first_qxptr(&fgnd_qxobj_list); q; q = next_qxptr(q))
        n += reinterpret_cast<const qxobj*>(q->object)->oid == oid;
    return n;
}

inline s32 count_procs(u32 pid) {
    s32 n = 0;
    for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q))
        n += reinterpret_cast<qxproc*>(q->object)->pid == pid;
    return n;
}

class GaldrethMoves : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        galdreth_set_test_routine(false, nullptr);
        FightFixture::TearDown();
    }
    // A one-round match won by the attacker (player 1) with a knock-out, the move entered.
    void enter(s32 attacker, s32 victim, bool attacker_is_p2 = false, u32 attacker_select = 0) {
        fighttest::fight_setup s;
        s.p1_fighter = attacker_is_p2 ? victim : attacker;
        s.p2_fighter = attacker_is_p2 ? attacker : victim;
        s.rounds_to_win = 1;
        s.round_time = 99;
        game_settings.gore_level = 1;
        (attacker_is_p2 ? p2_select_flags : p1_select_flags) = attacker_select;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(10);
        if (attacker_is_p2)
            adjust_p1_life(-1.0f);
        else
            adjust_p2_life(-1.0f);
        sounds().clear();
        g_routine_fighter = attacker;
        g_returned = false;
        galdreth_set_test_routine(true, run_fighters_routine);
        ASSERT_TRUE(enter_finishing_move()) << "the finishing sequence did not start";
    }
    // Passes until the routine returned (or the screen changed after the end), at most max; each
    // pass's hook after it.
    s32 play(s32 max, const std::function<void(s32)>& each = {}) {
        g_pass = 0;
        g_finished_seen = false;
        return run(max, [&](s32 i) {
            g_pass = i;
            if (each) each(i);
            // Also done when the screen changed (which clears the flag) under a move the fight
            // flow did not wait for.
            g_finished_seen = g_finished_seen || f_galdreth_finished;
            return !g_returned && !(g_finished_seen && !galdreth_proc(&plyr_proc));
        });
    }
};

} // namespace galdrethtest
