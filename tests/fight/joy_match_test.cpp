// A whole match of two human fighters on scripted pads: walking, side steps, crouching, guards
// with their blocked hits, jumps, jump kicks and style changes mixed with attacks until the
// knock-out. The attack buttons' dispatch is not in this game yet: the pads' attack presses are
// stood in for by the test, which starts a fixture jab (or turns a take-off into a kick, as the
// dispatch will) at fixed ticks. Frames are grabbed at fixed ticks (GAME_TEST_DUMP), and the
// per-tick digest of both fighter records must repeat exactly in a second run.
#include "fight/joy.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "fight/collision.h"
#include "fight/move_primitives_hit.h"
#include "fight/reactions.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using fighttest::FightFixture;

constexpr u32 kJab = 30;

// A jab with a timed voice and swing that hits the opponent once if it reaches him.
f32 fixture_jab() {
    init_ground_move_no_aniproc();
    set_my_state(ST_ATTACK);
    const qxa_hdr* jab = static_cast<const qxa_hdr*>(plyr_pdata->style_anims->anims[kJab]);
    attack_to_frame_x2(jab, (3u << 16) | 1u, (5u << 16) | 2u, ANIM_MODE_HOLD, 5.0f, 0.1f, 1.0f, 1.0f);
    start_plyr_attack(0.0f);
    for (s32 i = 0; i < 6; ++i) {
        if (plyr_pdata->contact_result == 0 && collision_2(6, 1.5f, 0.35f)) {
            set_collision_made_flag();
            reaction_xfer_him(30, 0, 0.3f); // the face jab's stagger, on the spot
        }
        ani_1_frame();
        qxproc_sleep(1.0f);
    }
    ani_to_blend_frame(4.0f);
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

u64 mix(u64 h, u64 v) {
    return (h ^ v) * 0x100000001B3ull;
}
u64 mix_f(u64 h, f32 f) {
    u32 u = 0;
    std::memcpy(&u, &f, sizeof u);
    return mix(h, u);
}

// The value fields of a fighter record and its object and body player: no pointers.
u64 digest(const qxpdata_plyr* r, const qxobj* o) {
    u64 h = 0xCBF29CE484222325ull;
    h = mix(h, r->state);
    h = mix(h, r->previous_state);
    h = mix(h, u32(r->active_style_slot));
    h = mix(h, r->attack_counter);
    h = mix(h, u32(r->blocked_in_a_row));
    h = mix(h, r->contact_result);
    h = mix(h, r->last_away_press_tick);
    for (f32 f : {o->pos.x, o->pos.y, o->pos.z, o->ang.y, o->vel.x, o->vel.y, o->vel.z})
        h = mix_f(h, f);
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    if (const auto* p = proc ? reinterpret_cast<const qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr) {
        h = mix_f(h, p->cur.frame);
        h = mix_f(h, p->cur.rate);
        h = mix(h, p->cur.anim ? *reinterpret_cast<const u32*>(p->cur.anim) : 0xFFFFFFFFu);
    }
    return h;
}

// Player 1 on port 0, player 2 on port 1; frames from the start of the fighting.
const char* kPads = "0 0 RIGHT\n"
                    "0 1 -\n"
                    "40 0 -\n"
                    "60 0 DOWN\n"       // side step
                    "64 0 -\n"
                    "90 0 DOWN+LEFT\n"  // crouch
                    "125 0 -\n"
                    "135 0 L\n"         // style change
                    "136 0 -\n"
                    "150 0 UP+RIGHT\n"  // jump toward (a kick at take-off)
                    "151 0 -\n"
                    "190 1 R\n"         // player 2 guards
                    "300 1 R+DOWN\n"    // down into the crouch guard
                    "330 1 -\n"
                    "350 1 L\n"         // player 2 changes style
                    "351 1 -\n"
                    "370 1 UP+RIGHT\n"  // and jumps away (right is away for player 2)
                    "371 1 -\n"
                    "430 1 RIGHT\n"     // two presses away: dash back
                    "431 1 -\n"
                    "436 1 RIGHT\n"
                    "437 1 -\n"
                    "480 1 LEFT\n"      // and back in
                    "500 1 -\n"
                    "530 0 RIGHT\n"     // player 1 closes in for the jabs (the blocked
                    "620 0 -\n"         // jabs pushed player 2 back)
                    "700 0 RIGHT\n"     // and again after each stagger
                    "712 0 -\n"
                    "745 0 RIGHT\n"
                    "757 0 -\n"
                    "790 0 RIGHT\n"
                    "802 0 -\n";

class JoyMatch : public FightFixture {
  protected:
    struct result {
        std::vector<u64> digests;
        std::set<u32> p1_states, p2_states;
        s32 end_tick = -1;
        u32 hits = 0;
    };

    result play(bool grab) {
        result out;
        fighttest::fight_setup s;
        s.p1_fighter = 0;
        s.p2_fighter = 2;
        s.round_time = 99;
        s.rounds_to_win = 1;
        s.p2_handicap = 0.35f;
        main_set_random_seed(1234);
        start_fight(s);
        EXPECT_TRUE(run_until_fighting());
        EXPECT_TRUE(pad_test_set_script(kPads));
        f32 life = p2_life;
        run(1200, [&](s32 t) {
            if (!p1_pdata || !p2_pdata || !p1_obj || !p2_obj) return false; // the match is over
            if (p2_life < life) ++out.hits;
            life = p2_life;
            // The attack presses: jabs into player 2's guard, then at him until he falls.
            const bool p1_free = p1_proc->code == p_joy_loop;
            if (p1_free && ((t >= 200 && t <= 290 && t % 30 == 0) || (t >= 590 && t % 45 == 0)))
                xfer_proc(p1_proc, fixture_jab);
            if (t >= 150 && t < 165 && p1_pdata->state == ST_JUMP_TOWARD) p1_pdata->state = ST_JUMP_TOWARD_ATTACK_34;
            out.p1_states.insert(p1_pdata->state);
            out.p2_states.insert(p2_pdata->state);
            out.digests.push_back(digest(p1_pdata, p1_obj) * 31 + digest(p2_pdata, p2_obj));
            if (grab && (t == 30 || t == 100 || t == 160 || t == 240 || t == 310 || t == 430)) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("joy_match_" + std::to_string(t), &rgb, &w, &h));
            }
            if (round_winner != 0 && out.end_tick < 0) out.end_tick = t;
            return out.end_tick < 0 || t < out.end_tick + 60;
        });
        return out;
    }
};

TEST_F(JoyMatch, BothFightersOnThePadsUntilTheKnockOutTheSameTwice) {
    const result a = play(true);
    for (u32 st : {ST_STEP_FORWARD, ST_CROUCHED, ST_JUMP_ATTACK, ST_ATTACK})
        EXPECT_TRUE(a.p1_states.count(st)) << std::hex << st;
    for (u32 st : {ST_BLOCK, ST_BLOCK_STEP_1, ST_DUCK_BLOCK, ST_JUMP_AWAY, ST_DASH_BACK,
                   ST_STEP_FORWARD, ST_HIT_REACTION})
        EXPECT_TRUE(a.p2_states.count(st)) << "player 2 " << st;
    EXPECT_GE(a.end_tick, 0) << "player 2 was knocked out";
    EXPECT_EQ(round_winner, 1);
    EXPECT_GE(a.hits, 3u);

    TearDown();
    SetUp();
    const result b = play(false);
    ASSERT_EQ(a.digests.size(), b.digests.size());
    for (size_t i = 0; i < a.digests.size(); ++i)
        ASSERT_EQ(a.digests[i], b.digests[i]) << "tick " << i + 1;
}

} // namespace
