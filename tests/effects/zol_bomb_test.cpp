// Fighter 6's bomb in fights on the built-in disc: the long throw through both fighters, the
// rebounds and their alternation, the kick, the fuse and the warning at 50 Hz, the blast's reach,
// the ring's particles and the obstacle shock test in the tomb and the lair.
#include "EffectFixture.h"

#include "effects/zol_bomb.h"
#include "effects/zyp_breakables.h"
#include "fight/qx_cmdscript.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "kernel/mtRand2.h"
#include "opponent/ai.h"
#include "rig/bone_hierarchy.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// These tests play real fights from a fixed seed and steer fighter 6's bomb by hand. A throw goes
// through vordask_function, the test then overwrites the bomb's record, position or velocity, and
// the next run() shows what the fight makes of it. The bomb lives in a process, so its record and
// object are looked up afresh, and a failed lookup is the sign that it has gone off. Later tests
// start the explosion alone around a lone object and judge it by its particles and by the
// processes it adds to the active list.
class ZolBomb : public zoltest::FighterEffects {
  protected:
    // The record is the first item on the process's data list. It is null once no process has the
    // bomb's id, so a pointer kept across a run() that ends the fuse must not be used.
    static bomb_pdata* bomb_data() {
        qxproc* p = find_qxproc_pid(PELSKOR_BOMB_ID);
        return p ? reinterpret_cast<bomb_pdata*>(first_qxhdr(&p->data_list)) : nullptr;
    }
    // Follows the record's item link to the object, so it is null as well when the bomb has ended.
    static qxobj* bomb_obj() {
        bomb_pdata* d = bomb_data();
        return d ? reinterpret_cast<qxobj*>(qxitem_get(&d->bomb)) : nullptr;
    }
    // Fighter 6 (player 1) throws: effect id 6 (long) or 7 (short).
    void throw_bomb(u32 id) {
        as_fighter(p1_pdata, [id] { vordask_function(id); });
        // An ASSERT in a helper leaves only the helper. A test that goes on after a failed throw
        // would read a null record.
        ASSERT_NE(bomb_obj(), nullptr);
    }
    static RwV3d chest(qxpdata_plyr* r) {
        RwV3d p = {0, 0, 0};
        get_bone_world_pos(obj_of(r), 0, &p);
        return p;
    }
    // The bomb held at p with velocity v for the next pass (before the object process moves it).
    static void hold_at(const RwV3d& p, const RwV3d& v) {
        qxobj* b = bomb_obj();
        // One step of v is taken off beforehand, so that the pass's own movement brings the bomb
        // to p: for p.x = 1.0 and v.x = 0.02 it is put at 0.98.
        b->pos = {p.x - v.x, p.y - v.y, p.z - v.z};
        b->vel = v;
        update_qxobj(b);
    }
    static s32 count_pid_all() {
        s32 n = 0;
        for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q)) n += q->object != nullptr;
        return n;
    }
    // The tests compare this count before and after an action, because other processes with the
    // same pid may be running already.
    static s32 count_pid(u32 pid) {
        s32 n = 0;
        for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q))
            n += q->object && reinterpret_cast<qxproc*>(q->object)->pid == pid;
        return n;
    }
};

TEST_F(ZolBomb, TheLongThrowPassesBothFightersLandsThriceWithItsSoundsAndRests) {
    start_effects_fight({.p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    throw_bomb(6);
    bomb_pdata* d = bomb_data();
    // Id 6 gives a bomb that does not collide with the fighters; id 7, used for the rebounds,
    // gives collides = 1.
    EXPECT_EQ(d->collides, 0);
    EXPECT_EQ(d->fuse, 100);
    EXPECT_EQ(d->thrower_index, 0);
    EXPECT_FLOAT_EQ(bomb_obj()->scale.x, 1.5f);
    EXPECT_EQ(bomb_obj()->light_mask, 0x10u);
    // The opponent's place at the throw is the mark that the farthest x is measured against after
    // the run.
    const f32 p2_x = obj_of(p2_pdata)->pos.x;
    fighttest::sounds().clear();
    std::vector<u32> landing_sounds;
    s32 bounces = 0;
    f32 farthest = -100.0f;
    // 90 passes of a fuse of 100 leave the bomb lying there to be examined, and the 20 passes
    // allowed further down are enough for the blast.
    run(90, [&](s32) {
        bomb_pdata* b = bomb_data();
        if (!b) return false;
        farthest = std::max(farthest, bomb_obj()->pos.x);
        // A change of the counter marks a landing. The sound list is emptied each time, so that a
        // sound is not counted again at the next landing.
        if (b->bounces != bounces) {
            bounces = b->bounces;
            // The filter lets 221 in although the check after the run accepts 218 to 220 only, so
            // a landing that plays 221 fails the test instead of going unnoticed.
            for (u32 s : fighttest::sounds())
                if (s >= 218 && s <= 221) landing_sounds.push_back(s);
            fighttest::sounds().clear();
        }
        return true;
    });
    ASSERT_NE(bomb_data(), nullptr) << "the fuse still runs";
    EXPECT_EQ(bomb_data()->bounces, 3);
    ASSERT_EQ(landing_sounds.size(), 3u);
    for (u32 s : landing_sounds) EXPECT_TRUE(s >= 218 && s <= 220) << s;
    EXPECT_GT(farthest, p2_x + 0.5f) << "through the opponent, not off him";
    EXPECT_FLOAT_EQ(bomb_obj()->pos.y, 0.16f);
    EXPECT_EQ(bomb_obj()->vel.x, 0.0f);
    EXPECT_EQ(bomb_obj()->vel.y, 0.0f);
    EXPECT_EQ(bomb_obj()->spin.y, 0.0f);
    // Far from both at the blast: nobody is hurt.
    ASSERT_TRUE(run_until([] { return !bomb_data(); }, 20));
    EXPECT_EQ(p1_life, 1.0f);
    EXPECT_EQ(p2_life, 1.0f);
}

TEST_F(ZolBomb, ReboundsAlternateBetweenTheFightersAndAKickSendsItBackToTheOther) {
    start_effects_fight({.p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    throw_bomb(7);
    ASSERT_EQ(bomb_data()->collides, 1);
    const RwV3d in = {0.02f, 0.0f, 0.01f};
    // Who the bomb is held at each pass, and whether it rebounds there.
    struct step {
        qxpdata_plyr* at;
        bool rebounds;
        const char* why;
    };
    const step steps[] = {
        {p2_pdata, true, "the opponent first"},
        {p2_pdata, false, "touching: this test only clears the flag"},
        {p2_pdata, false, "not off the same fighter twice"},
        {p1_pdata, true, "then the thrower"},
        {p1_pdata, false, "touching"},
        {p2_pdata, true, "and the opponent again"},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.why);
        // The bomb is put back for each step, since the pass before has moved it and may have
        // turned it round.
        hold_at(chest(s.at), in);
        // At three bounces the bomb counts as resting and contact kicks it instead of rebounding
        // it, so landings must not add up over the steps.
        bomb_data()->bounces = 0;
        run(1);
        const RwV3d v = bomb_obj()->vel;
        if (s.rebounds) {
            // The rebound turns the velocity round and keeps three tenths of it: 0.02 across
            // becomes -0.006, and 0.01 in z becomes -0.003.
            EXPECT_FLOAT_EQ(v.x, -0.3f * in.x);
            EXPECT_FLOAT_EQ(v.z, -0.3f * in.z);
            EXPECT_EQ(bomb_data()->last_off_thrower, s.at == p1_pdata ? 1 : 0);
        } else {
            // Without a rebound the bomb flies on with the velocity it was given.
            EXPECT_FLOAT_EQ(v.x, in.x);
        }
    }
    // At rest against the opponent: kicked toward the thrower, 0.04 across and 0.03 up.
    bomb_pdata* d = bomb_data();
    d->bounces = 3;
    // The last step ended in contact. With the flag still set, this pass would only clear it and
    // there would be no kick.
    d->touching = 0;
    hold_at(chest(p2_pdata), {0, 0, 0});
    run(1);
    const RwV3d v = bomb_obj()->vel;
    // The kick sets the count back from 3 to 1, which is why two more landings bring the bomb to
    // rest.
    EXPECT_EQ(d->bounces, 1);
    EXPECT_FLOAT_EQ(v.y, 0.03f);
    EXPECT_NEAR(std::hypot(v.x, v.z), 0.04f, 1e-4f);
    EXPECT_LT(v.x, 0.0f) << "toward the thrower at -x";
    // The last rebound was off the opponent too, so the rule against the same fighter twice in a
    // row does not hold back a kick.
    EXPECT_EQ(d->last_off_thrower, 0);
    EXPECT_NE(bomb_obj()->spin.z, 0.0f);
    // Two more landings and it rests again.
    ASSERT_TRUE(run_until([] { return bomb_data() && bomb_data()->bounces == 3; }, 60));
    EXPECT_FLOAT_EQ(bomb_obj()->pos.y, 0.16f);
}

TEST_F(ZolBomb, At50HzTheFuseStillLasts100TicksAndTheComputerIsWarnedOnceAt50) {
    start_effects_fight({.game_speed = 1.2f, .p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    // A request left over from before the throw would be counted as a warning.
    g_DroneAI2.bomb_request = 0;
    throw_bomb(6);
    s32 warned_at = -1, warnings = 0, ended_at = -1;
    run(120, [&](s32 pass) {
        if (g_DroneAI2.bomb_request) {
            ++warnings;
            if (warned_at < 0) warned_at = pass;
            // Taking the request back each time lets a second warning show up as a second count.
            g_DroneAI2.bomb_request = 0;
        }
        if (!bomb_data() && ended_at < 0) ended_at = pass;
        return ended_at < 0;
    });
    // The fuse counts passes and is not scaled by the game speed. Scaled by 1.2, it would run out
    // after about 84 passes.
    EXPECT_EQ(ended_at, 100);
    EXPECT_EQ(warned_at, 50);
    EXPECT_EQ(warnings, 1);
    EXPECT_GE(g_DroneAI2.bomb_pos[1], 0.159f) << "where the bomb is, above the floor";
}

TEST_F(ZolBomb, TheBlastHurtsOnlyTheOpponentWithinReach) {
    start_effects_fight({.p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    // These are copies, so the blast places stay where the fighters stood at the start even if a
    // fighter moves later.
    const RwV3d p1 = obj_of(p1_pdata)->pos, p2 = obj_of(p2_pdata)->pos;
    struct blast {
        RwV3d at;
        bool hurts;
        const char* why;
    };
    // The case that hurts comes last, so the two harmless blasts are tried before a blow can move
    // the opponent.
    const blast cases[] = {
        {{p1.x, 0.16f, p1.z}, false, "at the thrower's feet: never the thrower"},
        {{p2.x + 2.5f, 0.16f, p2.z}, false, "beyond reach of the opponent"},
        {{p2.x - 0.3f, 0.16f, p2.z}, true, "next to the opponent"},
    };
    for (const blast& c : cases) {
        SCOPED_TRACE(c.why);
        throw_bomb(6);
        bomb_pdata* d = bomb_data();
        // The bomb is made to lie still, armed and with one tick left, so that the single pass
        // below sets it off exactly where it is held.
        d->bounces = 3;
        d->armed = 1;
        d->fuse = 1;
        hold_at(c.at, {0, 0, 0});
        // Life and the attack count are read just before the blast, so each case is judged by its
        // own change alone.
        const f32 life1 = p1_life, life2 = p2_life;
        const u32 attacks = trial_trace.attack.count;
        run(1);
        EXPECT_EQ(bomb_data(), nullptr);
        EXPECT_EQ(p1_life, life1);
        EXPECT_EQ(p2_life < life2, c.hurts);
        // A blast that hurts is recorded as one attack and a harmless one adds none, so the count
        // must not rise for a miss.
        EXPECT_EQ(trial_trace.attack.count, attacks + (c.hurts ? 1u : 0u));
        if (c.hurts) {
            EXPECT_EQ(trial_trace.attack.last_player, p1_pdata->player_number);
            EXPECT_EQ(trial_trace.attack.last_attack, 3);
            EXPECT_EQ(trial_trace.attack.last_region, 52);
            EXPECT_EQ(p1_pdata->contact_result, 1u);
        }
        EXPECT_EQ(plyr_pdata, nullptr) << "the thrower's context left again";
        EXPECT_NE(zol_find(PELSKOR_FLAMES_ID), nullptr);
        // Gives the flames and the opponent's reaction time to pass before the next throw.
        run(150);
    }
}

TEST_F(ZolBomb, TheRingMakes180ParticlesInNineTicks) {
    start_effects_fight({.p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    qxobj* at = lone_object({0.0f, 0.16f, 2.0f});
    fighttest::sounds().clear();
    start_pelskor_bomb_explosion_flames(obj_of(p1_pdata), at);
    EXPECT_EQ(fighttest::count_of(PELSKOR_BLAST_SOUND), 1);
    for (u32 id : {PELSKOR_FLAMES_ID, PELSKOR_CLOUD_ID, PELSKOR_RING_ID, PELSKOR_SHRAPNEL_ID})
        EXPECT_NE(zol_find(id), nullptr) << std::hex << id;
    std::vector<s32> ring;
    run(12, [&](s32) {
        ring.push_back(zoltest::live_of(PELSKOR_RING_ID));
        return true;
    });
    // Twenty particles are born a tick: 20 after the first pass, 8 x 20 = 160 after the eighth,
    // 180 after the ninth, and none are added or lost in the three passes after that.
    EXPECT_EQ(ring[0], 20);
    EXPECT_EQ(ring[7], 160);
    EXPECT_EQ(ring[8], 180);
    EXPECT_EQ(ring[11], 180);
    for (const zoltest::particle_view& p : zoltest::particles_of(PELSKOR_RING_ID))
        EXPECT_LT(p.pos.y, 0.02f) << "on the floor";
    qxhdr_destroy(&at->header);
}

// The explosion d from obstacle 0 toward the arena's centre; the ring grows past it.
struct shock_case {
    s32 arena;
    // Distance from obstacle 0 to the explosion, measured along the floor.
    f32 d;
    u32 pid; // the process it starts, 0 none
};

class ZolBombShock : public ZolBomb, public ::testing::WithParamInterface<shock_case> {};

TEST_P(ZolBombShock, TheRingBreaksOrRocksObstaclesOnceEach) {
    const shock_case c = GetParam();
    start_effects_fight({.arena = c.arena, .p1_fighter = 6, .p2_fighter = 0, .seed = 5});
    const bgnd_obstacle& row = bgnd_table[c.arena].obstacles[0];
    // The arena's centre is the origin, so the negated place of the obstacle points toward it; y
    // is left out to keep the distance level.
    const RwV3d dir = zol_unit({-row.x, 0.0f, -row.z});
    qxobj* at = lone_object({row.x + dir.x * c.d, 0.16f, row.z + dir.z * c.d});
    const s32 breaks = count_pid(PID_BREAKABLE_BREAK), wobbles = count_pid(PID_BREAKABLE_WOBBLE);
    start_pelskor_bomb_explosion_flames(obj_of(p1_pdata), at);
    EXPECT_EQ(num_objs, 4);
    s32 started_at = -1;
    u32 started = 0;
    run(30, [&](s32 pass) {
        // Polled after each pass, so that a process which soon ends is still seen. Only the first
        // rise is kept, and anything started later cannot replace it.
        for (u32 pid : {PID_BREAKABLE_BREAK, PID_BREAKABLE_WOBBLE})
            if (started_at < 0 && count_pid(pid) > (pid == PID_BREAKABLE_BREAK ? breaks : wobbles))
                started_at = pass, started = pid;
        return true;
    });
    EXPECT_EQ(started, c.pid);
    EXPECT_EQ(obj_status[0], c.pid ? 1 : 0);
    for (s32 i = 1; i < 4; ++i) EXPECT_EQ(obj_status[i], 0) << "out of the ring's reach";
    if (c.pid) {
        // Reached again by the same explosion: nothing more.
        const s32 before = count_pid(c.pid);
        const f32 centre[3] = {at->pos.x, at->pos.y, at->pos.z};
        // Called directly with a radius half a unit past the obstacle, 2.5 for d = 2, so obstacle
        // 0 is in reach again and only its status can hold the test back.
        do_bkgnd_obj_collision_test(centre, c.d + 0.5f);
        EXPECT_EQ(count_pid(c.pid), before);
    }
    qxhdr_destroy(&at->header);
}

INSTANTIATE_TEST_SUITE_P(TombAndLair, ZolBombShock,
                         ::testing::Values(shock_case{9, 2.0f, PID_BREAKABLE_BREAK},
                                           shock_case{9, 3.0f, PID_BREAKABLE_WOBBLE},
                                           shock_case{24, 2.0f, PID_BREAKABLE_BREAK},
                                           shock_case{24, 3.0f, 0}),
                         [](const ::testing::TestParamInfo<shock_case>& i) {
                             // The distance is cut to a whole number, giving names such as
                             // TombAt2. A new case at 2.5 in the same arena would get the same
                             // name, and gtest wants the names to be unique.
                             return std::string(i.param.arena == 9 ? "Tomb" : "Lair") + "At" +
                                    std::to_string(s32(i.param.d));
                         });

} // namespace

namespace {

// Every effect id through the script function of slot 135 in a running fight, as a command
// script reaches them: each bound id starts something (an effect, a projectile or the bomb), the
// ids outside the table nothing.
TEST_F(ZolBomb, EveryIdThroughSlot135StartsItsEffectsAndTheOthersNothing) {
    start_effects_fight({.p1_fighter = 6, .p2_fighter = 20, .seed = 5});
    ASSERT_NE(script_callable_function_table[135], nullptr);
    // Returns the net change in active processes, so one that ends during the call would hide one
    // that starts.
    auto started_by = [&](u32 id) {
        const s32 before = count_pid_all();
        as_fighter(p1_pdata, [id] {
            // The script function takes its arguments as an array of words, here an array of one.
            const u32 word = id;
            script_callable_function_table[135](&global_script_interpreter, &word, 1);
        });
        return count_pid_all() - before;
    };
    std::vector<u32> waiting;
    for (u32 id = 0; id < VORDASK_IDS; ++id) {
        SCOPED_TRACE(id);
        if (!vordask_id_bound(id)) {
            waiting.push_back(id);
            EXPECT_EQ(started_by(id), 0);
            continue;
        }
        if (id == 32) continue;
        EXPECT_GT(started_by(id), 0);
        p1_pdata->projectile_in_flight = 0; // the next projectile may leave at once
        run(3);
    }
    EXPECT_EQ(waiting, std::vector<u32>{32}) << "every id but 32 is bound";
    // The largest u32 is -1 when read as signed, so a range check done on signed numbers would
    // show up here.
    for (u32 id : {32u, 34u, 0xFFFFFFFFu}) EXPECT_EQ(started_by(id), 0) << id;
    // The fight goes on with all of it running.
    run(60);
    EXPECT_EQ(fight_on, 1);
}

} // namespace
