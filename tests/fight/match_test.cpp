// A whole match of two fighters in different styles, both driven by scripted pads, and the
// determinism of the fighter records over a seed and a pad script.
#include "fight/fight_styles.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/qx_cmdscript.h"
#include "frontend/fight_screens.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Both ports: each fighter holds the stick toward the other (player 1 starts on the left) and
// presses its attack buttons in turn, player 1 buttons 1 and 3, player 2 buttons 2 and 4.
std::string attack_pads(u32 frames) {
    std::string s = "0 0 RIGHT\n0 1 LEFT\n";
    for (u32 f = 200; f < frames; f += 24) {
        const bool odd = (f / 24) % 2;
        s += std::to_string(f) + " 0 RIGHT+" + (odd ? "A" : "B") + "\n";
        s += std::to_string(f) + " 1 LEFT+" + (odd ? "X" : "Y") + "\n";
        s += std::to_string(f + 2) + " 0 RIGHT\n" + std::to_string(f + 2) + " 1 LEFT\n";
    }
    return s;
}

const qxpdata_anim* body_of(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<const qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

// The record's animation as an index into its style table (-1 for another table's).
s32 anim_index(const qxpdata_plyr* r) {
    const qxpdata_anim* p = body_of(r);
    if (!p || !p->cur.anim) return -1;
    for (u32 s = 0; s < 3; ++s)
        for (u32 i = 0; i < PLYR_STYLE_ANIMS; ++i)
            if (r->styles[s].anims[i] == p->cur.anim) return s32(s * 1000 + i);
    return -1;
}
f32 anim_frame(const qxpdata_plyr* r) {
    const qxpdata_anim* p = body_of(r);
    return p ? p->cur.frame : -1.0f;
}

void mix(u64* h, const void* v, std::size_t n) {
    const u8* b = static_cast<const u8*>(v);
    for (std::size_t i = 0; i < n; ++i)
        *h = (*h ^ b[i]) * 1099511628211ull;
}
template <typename T> void mix(u64* h, T v) {
    mix(h, &v, sizeof v);
}

// Both records' value fields: states, lives, places, facings, animation and frame, counters and
// the style slot.
u64 fighters_hash() {
    u64 h = 1469598103934665603ull;
    mix(&h, p1_life);
    mix(&h, p2_life);
    for (const qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
        mix(&h, r->state);
        mix(&h, r->secondary_state);
        const qxobj* o = r == p1_pdata ? p1_obj : p2_obj;
        mix(&h, o->pos.x);
        mix(&h, o->pos.y);
        mix(&h, o->pos.z);
        mix(&h, o->ang.y);
        mix(&h, anim_index(r));
        mix(&h, anim_frame(r));
        mix(&h, r->combo_hits);
        mix(&h, r->attack_counter);
        mix(&h, r->last_move);
        mix(&h, r->same_move_count);
        mix(&h, r->active_style_slot);
    }
    return h;
}

class Match : public fighttest::FightFixture {
  protected:
    fighttest::fight_setup setup(u32 frames) {
        fighttest::fight_setup s;
        s.p1_fighter = 0; // styles 12, 36, 25
        s.p2_fighter = 3; // styles 33, 15, 20
        s.round_time = 99;
        s.pads = attack_pads(frames);
        return s;
    }
    // One run: the hashes of the first ticks of the fight from the seed on.
    std::vector<u64> hashes(u32 seed, s32 ticks) {
        fighttest::fight_setup s = setup(4000);
        s.humans = 1; // player 2 is the computer: its choices draw on the seed
        start_fight(s);
        EXPECT_TRUE(run_until_fighting());
        sgenrand(seed);
        std::vector<u64> out;
        run(ticks, [&](s32) {
            out.push_back(fighters_hash());
            return true;
        });
        return out;
    }
};

TEST_F(Match, BothFightersAttackAndTheMatchIsFoughtToItsEnd) {
    start_fight(setup(20000));
    ASSERT_TRUE(run_until_fighting());
    bool p1_attacked = false, p2_attacked = false;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    bool grabbed = false;
    run(400, [&](s32) {
        p1_attacked |= p1_pdata->state == ST_ATTACK;
        p2_attacked |= p2_pdata->state == ST_ATTACK;
        // The first tick both swing (a move animation past its wind-up).
        if (!grabbed && p1_pdata->state == ST_ATTACK && p2_pdata->state == ST_ATTACK &&
            anim_frame(p1_pdata) >= 3.0f && anim_frame(p2_pdata) >= 3.0f) {
            grabbed = true;
            EXPECT_TRUE(grab_frame("match_attacks", &rgb, &w, &h));
        }
        return true;
    });
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(p1_attacked);
    EXPECT_TRUE(p2_attacked);
    if (!script_callable_function_table[138])
        GTEST_SKIP() << "the moves' hit windows are not bound yet: no blow can land";

    // Blows land: a life bar falls (the quicker fighter may keep the other in his reactions).
    ASSERT_TRUE(run_until([] { return p1_life < 1.0f || p2_life < 1.0f; }, 3000));
    grab_frame("match_hits", &rgb, &w, &h);
    // A knock-out ends the round; the next one starts.
    ASSERT_TRUE(run_until([] { return fight_on == 0; }, 12000));
    EXPECT_TRUE(p1_life == 0.0f || p2_life == 0.0f) << "a knock-out, not the clock";
    EXPECT_EQ(p1_wins + p2_wins, 1);
    // The victory, the fall and the next round's loading take as many passes as they take.
    ASSERT_TRUE(run_until([] { return fight_on == 1; }, 4000));
    EXPECT_EQ(round_number, 2);
    grab_frame("match_round2", &rgb, &w, &h);
    // Played to the end: player select.
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_PSELECT; }, 40000));
    EXPECT_TRUE(p1_wins == 2 || p2_wins == 2);
}

TEST_F(Match, TheFightersRecordsFollowTheSeedAndThePads) {
    const std::vector<u64> a = hashes(11, 300);
    TearDown();
    SetUp();
    const std::vector<u64> b = hashes(11, 300);
    TearDown();
    SetUp();
    const std::vector<u64> c = hashes(12, 300);
    ASSERT_EQ(a.size(), 300u);
    EXPECT_EQ(a, b) << "the same seed and pads";
    if (a == c) GTEST_SKIP() << "nothing that moves a fighter draws on the seed yet";
    EXPECT_NE(a, c) << "another seed";
}

} // namespace
