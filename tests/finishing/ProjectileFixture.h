#pragma once
// A fight on the built-in disc for the projectiles: both fighters held still (player 2 in an
// idle routine, player 1 in a body the test gives), the projectile's effects and quest calls
// recorded, and a few arena obstacles whose knocks are counted.
#include "effects/zol_bolts.h"
#include "effects/zol_kick_acid.h"
#include "fight/constrain.h"
#include "fight/move_primitives.h"
#include "finishing/projectile3d.h"
#include "finishing/weapon.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <functional>
#include <string>

namespace projtest {

inline std::function<void()>& body() {
    static std::function<void()> b;
    return b;
}
inline bool& body_done() {
    static bool d = false;
    return d;
}
inline f32 p_test_body() {
    body()();
    body_done() = true;
    for (;;)
        qxproc_sleep(1.0f);
}

inline s32& knocks() {
    static s32 k = 0;
    return k;
}
inline s32 count_knock(u32, const RwV3d*, s32) {
    ++knocks();
    return 0;
}

class ProjectileFixture : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        body() = {};
        arena_obstacles = saved_obstacles_;
        arena_obstacle_cb = saved_cb_;
        game_speed = 1.0f;
        inverse_game_speed = 1.0f;
        FightFixture::TearDown();
    }

    // Runs the ticks, grabbing a frame named name + tick at each listed one; the hook runs
    // before every tick.
    void shoot(const std::string& name, s32 ticks, const std::vector<s32>& at,
               const std::function<void(s32)>& hook = {}) {
        for (s32 tick = 1; tick <= ticks; ++tick) {
            if (hook) hook(tick);
            run(1);
            for (s32 a : at)
                if (a == tick) {
                    std::vector<u8> rgb;
                    int w = 0, h = 0;
                    EXPECT_TRUE(grab_frame(name + std::to_string(tick), &rgb, &w, &h));
                    EXPECT_FALSE(rgb.empty());
                }
        }
    }

    void fight(s32 p1, s32 p2, s32 arena = -1) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.arena = arena;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        saved_obstacles_ = arena_obstacles;
        saved_cb_ = arena_obstacle_cb;
        hold_still();
    }
    // Player 2 idle, both at the round's start state, their words cleared.
    void hold_still() {
        for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
            r->state = r->previous_state = ST_NORMAL;
            r->secondary_state = 0;
            r->computer_controlled = 0;
            r->contact_result = 0;
            r->combo_hits = 0;
            r->projectile_in_flight = 0;
        }
        p1_life = p2_life = 1.0f;
        xfer_proc(p2_proc, p_idle);
        trial_trace.attack = {};
        fighttest::sounds().clear();
        run(2);
    }
    // Runs body in player 1's process (the thrower); true when it ended within max passes.
    bool in_p1(std::function<void()> b, s32 max = 50) {
        body() = std::move(b);
        body_done() = false;
        xfer_proc(p1_proc, p_test_body);
        return run_until([] { return body_done(); }, max);
    }
    // Player 1 throws by the start; the projectile it spawned, or null.
    tra_projectile_pdata* throw_by(const std::function<void()>& start) {
        tra_projectile_pdata* t = nullptr;
        if (!in_p1([&] {
                start();
                t = newest();
            }))
            return nullptr;
        return t;
    }
    // One standing obstacle of radius r at the point, its knocks counted.
    void obstacle_at(const RwV3d& at, f32 r = 0.2f) {
        obstacles_[0] = {7, 1, at.x, at.z, r, 3.0f};
        obstacles_[1] = {};
        arena_obstacles = obstacles_;
        arena_obstacle_cb = count_knock;
        knocks() = 0;
    }
    // The live projectile processes of the kind.
    static s32 live(u32 pid) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&active_proc_list); p; p = next_qxptr(p))
            if (reinterpret_cast<qxproc*>(p->object)->pid == pid) ++n;
        return n;
    }
    // The live effects run by the routine.
    static s32 running(f32 (*routine)()) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&active_proc_list); p; p = next_qxptr(p))
            if (reinterpret_cast<qxproc*>(p->object)->code == routine) ++n;
        return n;
    }
    // The newest projectile of player 1, or null.
    static tra_projectile_pdata* newest() {
        qxptr* n = first_qxptr(&p1_pdata->projectiles);
        if (!n) return nullptr;
        return reinterpret_cast<tra_projectile_pdata*>(
            pdata_of_proc(reinterpret_cast<qxproc*>(n->object)));
    }
    static qxobj* obj_of(const tra_projectile_pdata* t) {
        return reinterpret_cast<qxobj*>(qxitem_get(&t->obj));
    }
    // A point on the ground line from player 1 through player 2, at f of their distance.
    static RwV3d along(f32 f) {
        const RwV3d a = p1_obj->pos, b = p2_obj->pos;
        return {a.x + (b.x - a.x) * f, 1.0f, a.z + (b.z - a.z) * f};
    }
    static f32 gap() {
        const f32 dx = p2_obj->pos.x - p1_obj->pos.x, dz = p2_obj->pos.z - p1_obj->pos.z;
        return std::sqrt(dx * dx + dz * dz);
    }

  private:
    bgnd_obstacle obstacles_[2] = {};
    bgnd_obstacle* saved_obstacles_ = nullptr;
    bgnd_obstacle_callback saved_cb_ = nullptr;
};

// Two runs from one seed drew the same frames, none of them empty.
inline void expect_same_frames(const std::vector<std::vector<u8>>& a,
                               const std::vector<std::vector<u8>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(a[i].empty());
        EXPECT_TRUE(a[i] == b[i]) << "two runs, one seed";
    }
}

} // namespace projtest
