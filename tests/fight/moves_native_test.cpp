// The native special moves and the per-fighter callbacks against a standing opponent in a real
// fight: each move's own collision rules, its props (spear, arm, beam) and its exits, and the
// callbacks' rules that a script cannot see.
#include "effects/zol_telekinesis.h"
#include "effects/yzu_moves.h"
#include "fight/arm_blade.h"
#include "fight/game.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/moves_native.h"
#include "fight/vyk.h"
#include "finishing/galdreth_pelskor.h"
#include "finishing/galdreth_pelskor.h"
#include "finishing/weapon.h"
#include "finishing/spear.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A move ends back in the control loop within this many passes.
constexpr s32 kMoveBound = 500;

std::function<void()> g_probe;
f32 probe_routine() {
    g_probe();
    set_my_state(ST_NORMAL);
    return continue_at(j_exit);
}

class NativeMoves : public fighttest::FightFixture {
  protected:
    void begin(s32 p1_fighter, s32 p2_fighter = 3) {
        fighttest::fight_setup s;
        s.round_time = 0;
        s.p1_fighter = p1_fighter;
        s.p2_fighter = p2_fighter;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(5);
    }
    // Player 2 at a ground distance from player 1, at an angle off player 1's facing.
    void place_p2(f32 distance, f32 off_facing = 0.0f) {
        const f32 a = p1_obj->ang.y + off_facing;
        p2_obj->pos = {p1_obj->pos.x + distance * std::sin(a), p2_obj->pos.y,
                       p1_obj->pos.z + distance * std::cos(a)};
    }
    static bool idle() {
        return p1_proc->code == p_joy_loop;
    }
    // Starts the routine on player 1; the passes until it is idle again, or -1. The hook sees
    // every pass.
    s32 run_move(qxproc_code routine, const std::function<void(s32)>& each = {}, s32 bound = kMoveBound) {
        p1_pdata->disabled_moves[0] = p1_pdata->disabled_moves[1] = {};
        p1_pdata->state = ST_NORMAL;
        xfer_proc(p1_proc, routine);
        for (s32 i = 1; i <= bound; ++i) {
            run(1);
            if (each) each(i);
            if (idle()) return i;
        }
        return -1;
    }
    // Runs code in player 1's process (it may sleep); the passes it took.
    s32 in_p1(const std::function<void()>& code) {
        g_probe = code;
        return run_move(probe_routine);
    }
};

// Counts the steps down of a life, tick by tick.
struct life_watch {
    const f32* life;
    f32 last;
    std::vector<s32> drops; // the passes of each drop
    explicit life_watch(const f32* l) : life(l), last(*l) {}
    void operator()(s32 pass) {
        if (*life < last) drops.push_back(pass);
        last = *life;
    }
};

TEST_F(NativeMoves, TheSpinHitsThreeTimes) {
    begin(6);
    place_p2(1.0f);
    life_watch w(&p2_life);
    ASSERT_GT(run_move(pelskor_spin, [&](s32 i) { w(i); }), 0);
    EXPECT_EQ(w.drops.size(), 3u);
}

TEST_F(NativeMoves, TheSlideIsHighOrLowAtRandomWithTheMatchingCounter) {
    begin(11);
    s32 high = 0;
    for (u32 seed = 1; seed <= 40; ++seed) {
        sgenrand(seed * 2654435761u);
        trial_trace.state = {};
        p1_pdata->attack_height = -1;
        xfer_proc(p1_proc, super_slide);
        run(1);
        const s32 h = p1_pdata->attack_height;
        ASSERT_TRUE(h == 0 || h == 1) << "seed " << seed;
        ASSERT_GE(trial_trace.state.count, 1u);
        xfer_proc(p1_proc, j_exit);
        run(2);
        high += h;
        // The counter is the move's first quest event: 8 goes with the high class, 7 the low.
        EXPECT_EQ(trial_trace.state.first_event, h ? 8u : 7u) << "seed " << seed;
    }
    EXPECT_GT(high, 10);
    EXPECT_LT(high, 30);
}

qxproc* spear_of(const qxpdata_plyr* r) {
    return reinterpret_cast<qxproc*>(qxitem_get(&r->spear_proc));
}
qxobj* aux_of(const qxpdata_plyr* r) {
    return reinterpret_cast<qxobj*>(qxitem_get(&r->aux_weapon));
}

TEST_F(NativeMoves, ASecondSpearPutsTheFirstAway) {
    begin(0);
    place_p2(8.0f);
    xfer_proc(p1_proc, throw_spear);
    ASSERT_TRUE(run_until([] { return spear_of(p1_pdata) && spear_of(p1_pdata)->code == p_vz_spear2; }, 200));
    qxitem first = p1_pdata->spear_proc;
    xfer_proc(p1_proc, throw_spear);
    run(2);
    EXPECT_EQ(qxitem_get(&first), nullptr);
    EXPECT_TRUE(run_until(idle, kMoveBound));
}

TEST_F(NativeMoves, TheSpearThrowEndsWithoutASpearOrWhenItStaysSilent) {
    begin(0);
    place_p2(30.0f);
    // No spear ready: the throw fails and the move ends.
    qxobj* spear = aux_of(p1_pdata);
    ASSERT_NE(spear, nullptr);
    spear->oid = 0x1F00;
    const s32 bare = run_move(throw_spear);
    EXPECT_GT(bare, 0);
    EXPECT_LT(bare, 300);
    EXPECT_EQ(spear_of(p1_pdata), nullptr);
    spear->oid = OID_VZ_SPEAR_STOWED;

    // A spear that never answers: the thrower waits its bound, then takes it for a miss.
    s32 silenced = 0;
    const s32 silent = run_move(throw_spear, [&](s32 i) {
        qxproc* s = spear_of(p1_pdata);
        if (s && s->code == p_vz_spear2) {
            xfer_proc(s, p_idle);
            silenced = i;
        }
    });
    ASSERT_GT(silenced, 0);
    EXPECT_GE(silent - silenced, SPEAR_WAIT_TICKS - 40);
    EXPECT_LE(silent - silenced, SPEAR_WAIT_TICKS + 60);
    // Put away, it is back at the hip.
    ASSERT_NE(spear_of(p1_pdata), nullptr);
    xfer_proc(spear_of(p1_pdata), p_vz_spear_kill);
    run(2);
    EXPECT_EQ(spear_of(p1_pdata), nullptr);
    EXPECT_EQ(spear->oid, OID_VZ_SPEAR_STOWED);
}

TEST_F(NativeMoves, TheGunTestsFromItsSixteenthTickAndSparesANearOpponentBeside) {
    begin(1);
    place_p2(1.5f);
    fighttest::sounds().clear();
    s32 loop_start = 0;
    life_watch w(&p2_life);
    ASSERT_GT(run_move(hexmor_fire_gun,
                       [&](s32 i) {
                           // The shot's sound comes just before the tests' loop.
                           if (!loop_start && fighttest::count_of(103) > 0) loop_start = i;
                           w(i);
                       }),
              0);
    ASSERT_GT(loop_start, 0);
    ASSERT_EQ(w.drops.size(), 1u);
    EXPECT_GE(w.drops[0] - loop_start, 15);
    EXPECT_LE(w.drops[0] - loop_start, 17);

    // Near and just outside the facing: never hit, though the shot's cylinder reaches him.
    run(30);
    constexpr f32 kBeside = 0.46f; // cos 0.46 < 0.9
    // The nearest distance where the cylinder touches him there.
    f32 near = 0.0f;
    for (f32 d : {0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, 1.7f, 1.9f}) {
        place_p2(d, kBeside);
        run(1);
        place_p2(d, kBeside);
        s32 reaches = 0;
        in_p1([&] { reaches = cylinder_ahead_touches(0.1f, 4.5f); });
        if (reaches) {
            near = d;
            break;
        }
    }
    ASSERT_GT(near, 0.0f);
    life_watch beside(&p2_life);
    ASSERT_GT(run_move(hexmor_fire_gun,
                       [&](s32 i) {
                           // Kept beside him while the shot lasts, then left to be faced.
                           if (i < 120) place_p2(near, kBeside);
                           beside(i);
                       }),
              0);
    EXPECT_TRUE(beside.drops.empty());
}

TEST_F(NativeMoves, TheArmExtendsOnlyWithAnArm) {
    begin(6);
    place_p2(8.0f);
    s32 ticks = -1;
    const qxitem arm = p1_pdata->weapon1;
    qxitem_clear(&p1_pdata->weapon1);
    in_p1([&] {
        const u32 t0 = exec_tick_ctr;
        pelskor_arm_extend();
        ticks = s32(exec_tick_ctr - t0);
    });
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(find_qxproc_pid(PID_PELSKOR_ARM_SCALE), nullptr);

    // With an arm: out, scaled, in again and hidden, at most 90 ticks of reach.
    qxobj* blade = reinterpret_cast<qxobj*>(qxitem_get(&arm));
    if (!blade) {
        blade = get_qxobj_frame(0x7A01, nullptr);
        ASSERT_NE(blade, nullptr);
        hide_obj(blade);
    }
    qxitem_set(&p1_pdata->weapon1, &blade->header);
    f32 widest = 0.0f;
    bool scaled = false;
    g_probe = [] { pelskor_arm_extend(); };
    const s32 passes = run_move(probe_routine, [&](s32) {
        scaled = scaled || find_qxproc_pid(PID_PELSKOR_ARM_SCALE);
        if (qxobj* b = reinterpret_cast<qxobj*>(qxitem_get(&p1_pdata->weapon1)))
            widest = std::max(widest, b->scale.z);
    });
    EXPECT_GT(passes, 90);
    EXPECT_LT(passes, 90 + 60);
    EXPECT_TRUE(scaled);
    // The scaling tests before it steps: full size, passed by at most one step for a tick.
    EXPECT_GE(widest, 1.0f);
    EXPECT_LE(widest, 1.0f + 0.1f + 1e-4f);
    EXPECT_TRUE(blade->state_flags & QXOBJ_HIDDEN);
}

TEST_F(NativeMoves, TheLaserBeamGrowsToFiveForEightyTicksAtMost) {
    begin(21);
    place_p2(12.0f);
    s32 longest = 0;
    f32 end_gap = 1.0f; // from the longest beam's last point to its fixed end
    s32 beam_ticks = 0;
    ASSERT_GT(run_move(vrego_eye_laser2,
                       [&](s32) {
                           place_p2(12.0f);
                           if (pfx* b = laser_beam_of(&p1_pdata->laser_beam)) {
                               pfx_instance* inst = &b->instance;
                               if (inst->live_count > longest) {
                                   longest = inst->live_count;
                                   const f32* q = pfx_f32_at(pfx_get_field(inst, -2, PFXRF_POSITION),
                                                             pfx_get_struct_size(inst, PFXRF_POSITION),
                                                             longest - 1);
                                   end_gap = std::hypot(q[0] - b->user[YZU_POINT].f,
                                                        q[2] - b->user[YZU_POINT + 2].f);
                               }
                               ++beam_ticks;
                           }
                       }),
              0);
    // The beam reaches the point 5 units ahead of the fighter and stops there.
    EXPECT_GT(longest, 60);
    EXPECT_LT(end_gap, 0.1f);
    EXPECT_GE(beam_ticks, 79);
    EXPECT_LE(beam_ticks, 81);
    EXPECT_EQ(laser_beam_of(&p1_pdata->laser_beam), nullptr);

    // In reach it strikes once and the beam goes 50 ticks later.
    run(30);
    place_p2(2.5f);
    life_watch w(&p2_life);
    beam_ticks = 0;
    ASSERT_GT(run_move(vrego_eye_laser2,
                       [&](s32 i) {
                           w(i);
                           if (laser_beam_of(&p1_pdata->laser_beam)) ++beam_ticks;
                       }),
              0);
    ASSERT_EQ(w.drops.size(), 1u);
    EXPECT_LT(beam_ticks, 80);
}

// ---- Callbacks.

TEST_F(NativeMoves, TheCallbackTableRefusesAnIndexOutsideIt) {
    begin(0);
    for (s32 n = 0; n < NUM_VYK_FUNCTIONS; ++n)
        EXPECT_NE(vyk_function_pointers[n], nullptr) << n;
    in_p1([] {
        vyk_call(-1);
        vyk_call(NUM_VYK_FUNCTIONS);
        vyk_call(1000);
    });
    EXPECT_EQ(p1_pdata->state, ST_NORMAL);
}

TEST_F(NativeMoves, TheTauntGainsLessEachTimeAndNothingOnAnEmptyBar) {
    begin(0);
    p1_life = 0.5f;
    std::vector<f32> gains;
    in_p1([&] {
        for (s32 i = 0; i < 3; ++i) {
            const f32 before = p1_life;
            vyk_call(13);
            gains.push_back(p1_life - before);
        }
    });
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_NEAR(gains[0], 0.1f, 1e-5f);
    EXPECT_NEAR(gains[1], 0.08f, 1e-5f);
    EXPECT_NEAR(gains[2], 0.064f, 1e-5f);
    EXPECT_TRUE(until_tick_holds(p1_pdata->attack5_disabled_until[p1_pdata->active_style_slot < 0
                                                                      ? 0
                                                                      : p1_pdata->active_style_slot]));

    p1_pdata->taunt_strength = 1.0f;
    for (f32* empty : {&p2_life, &p1_life}) {
        p1_life = p2_life = 0.5f;
        *empty = 0.0f;
        const f32 before = p1_life;
        in_p1([] { vyk_call(13); });
        EXPECT_EQ(p1_life, before);
    }
}

TEST_F(NativeMoves, TheGunnersThrowingVoiceIsSilentAQuarterOfTheTime) {
    begin(1);
    sgenrand(7);
    s32 silent = 0;
    for (s32 i = 0; i < 400; ++i) {
        fighttest::sounds().clear();
        hexmor_throwing();
        if (fighttest::sounds().empty()) ++silent;
    }
    EXPECT_GT(silent, 70);
    EXPECT_LT(silent, 130);
}

// The gunner's reversal voice is called from the reversal test inside a hit window: it comes
// ten ticks later without holding the caller up.
TEST_F(NativeMoves, TheReversalVoiceComesLaterWithoutStallingTheCaller) {
    begin(0, 1);
    fighttest::sounds().clear();
    s32 waited = -1;
    in_p1([&] {
        const u32 t0 = exec_tick_ctr;
        vyk_call(42);
        waited = s32(exec_tick_ctr - t0);
    });
    EXPECT_EQ(waited, 0);
    const auto voiced = [] {
        return fighttest::count_of(120) + fighttest::count_of(123) + fighttest::count_of(112);
    };
    EXPECT_EQ(voiced(), 0);
    EXPECT_TRUE(run_until([&] { return voiced() == 1; }, 20));
}

TEST_F(NativeMoves, TheKissNeverHitsFighterFive) {
    for (s32 opponent : {0, 5}) {
        begin(9, opponent);
        place_p2(2.0f);
        bool thrown = false;
        g_probe = [] { vyk_call(24); };
        run_move(probe_routine, [&](s32) { thrown = thrown || first_qxptr(&p1_pdata->projectiles); });
        EXPECT_EQ(thrown, opponent != 5) << "against fighter " << opponent;
        get_clean_system();
    }
}

TEST_F(NativeMoves, TheRollScanStopsAtItsFirstContactOrAfterThirtyTicks) {
    begin(16);
    place_p2(15.0f);
    trial_trace.collision = {};
    s32 miss_pass = 0;
    g_probe = [] { vyk_call(11); };
    ASSERT_GT(run_move(probe_routine,
                       [&](s32 i) {
                           if (!miss_pass && trial_trace.collision.count) miss_pass = i;
                       }),
              0);
    // Started in the first pass, 30 ticks of tests, then the miss.
    EXPECT_GE(miss_pass, 30);
    EXPECT_LE(miss_pass, 32);
    EXPECT_EQ(trial_trace.collision.count, 1u);
    EXPECT_EQ(trial_trace.collision.last_hit, 0);

    run(30);
    place_p2(0.6f);
    life_watch w(&p2_life);
    g_probe = [] { vyk_call(11); };
    ASSERT_GT(run_move(probe_routine, [&](s32 i) {
                  place_p2(0.6f);
                  w(i);
              }),
              0);
    EXPECT_EQ(w.drops.size(), 1u);
}

// Every native target of every fighter's sequences runs to its exit on the fighter's own
// animations.
TEST_F(NativeMoves, EveryFightersNativeMovesRunToTheirExits) {
    const s32 fighters[] = {0, 1, 5, 6, 7, 11, 13, 19, 21};
    for (s32 f : fighters) {
        begin(f);
        std::vector<qxproc_code> routines;
        for (s32 b = 1; b <= 4; ++b) {
            const u32* w = switch_sequence_table(f, b);
            while (w && *w != SEQ_END) {
                if ((w[1] >> 24) == SEQ_ROUTINE && w[0] != SEQ_FINISHING)
                    if (qxproc_code c = move_routine(w[2])) routines.push_back(c);
                w += 3;
                while (*w != SEQ_END && (*w & 0x80000000u))
                    ++w;
            }
        }
        EXPECT_FALSE(routines.empty()) << "fighter " << f;
        for (u32 i = 0; i < PLYR_OWN_ANIMS && i < 10; ++i)
            EXPECT_NE(p1_pdata->own_anims[i], nullptr) << "fighter " << f << " own " << i;
        for (qxproc_code c : routines) {
            place_p2(1.5f);
            EXPECT_GT(run_move(c), 0) << "fighter " << f;
            run(20);
        }
        get_clean_system();
    }
}

} // namespace
