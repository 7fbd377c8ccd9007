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

// Costume and variant flags of either side, the arena, and a computer-controlled second player:
// the optional choices of a match.
struct choices {
    u8 attacker_flags = 0, victim_flags = 0;
    s32 arena = -1;
    s32 humans = 2;
    u32 attacker_select = 0; // the attacker's select flags as given, when not 0
};

class GaldrethMoves : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        galdreth_set_test_routine(false, nullptr);
        FightFixture::TearDown();
    }
    // A one-round match won by the attacker with a knock-out, the move entered; the attacker's
    // select flags as given.
    void enter(s32 attacker, s32 victim, bool attacker_is_p2, u32 attacker_select) {
        choices c;
        c.attacker_select = attacker_select;
        enter(attacker, victim, attacker_is_p2, c);
    }
    // A one-round match won by the attacker (player 1) with a knock-out, the move entered.
    void enter(s32 attacker, s32 victim, bool attacker_is_p2 = false, choices c = {}) {
        fighttest::fight_setup s;
        s.p1_fighter = attacker_is_p2 ? victim : attacker;
        s.p2_fighter = attacker_is_p2 ? attacker : victim;
        s.rounds_to_win = 1;
        s.round_time = 99;
        s.arena = c.arena;
        s.humans = c.humans;
        // The front end's choice of the second costume, as player select leaves it.
        auto costume = [](u8 flags) { return (flags & PLYR_SEL_COSTUME2) ? SEL_ALT_COSTUME : 0u; };
        p1_select_flags = costume(attacker_is_p2 ? c.victim_flags : c.attacker_flags);
        p2_select_flags = costume(attacker_is_p2 ? c.attacker_flags : c.victim_flags);
        if (c.attacker_select) (attacker_is_p2 ? p2_select_flags : p1_select_flags) = c.attacker_select;
        game_settings.gore_level = 1;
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
        if (c.humans == 1) {
            // The computer's winner (fighters 22 and 23 have no finishing input of their own)
            // goes into the sequence the way the fight flow sends him.
            ASSERT_TRUE(run_until([] { return p1_pdata && p1_pdata->state == ST_DIZZY && f_galdreth_available; }, 1500));
            f_galdreth_was_done = 1;
            xfer_proc(p2_proc, start_galdreth);
            return;
        }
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
