// Fighter 11's ground ice and fighter 2's ellipse fire balls on fights of the built-in disc: the
// growing line and its reach, blocking it, the melt, interruptions, the shared effects' limits;
// the half-ellipses' times, the explosion at the meeting point, ball B's lack of one, balls never
// launched, and a launch during the ice's wind-up.
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "rig/anim_proc.h"
#include "rig/qx_anim.h"
#include "tests/finishing/ProjectileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using projtest::ProjectileFixture;

class IceAndFire : public ProjectileFixture {
  protected:
    // The fighter's body held in his own animation k (in another of his own when k is negative).
    static void play_own(qxpdata_plyr* r, s32 k) {
        auto* p = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
        ASSERT_NE(p, nullptr);
        auto* a = reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p));
        const void* anim = k >= 0 ? r->own_anims[k] : r->own_anims[FREEZEHILL_OWN_ANIM + 1];
        ASSERT_NE(anim, nullptr);
        set_anim_script(a, static_cast<const qxa_hdr*>(anim), ANIM_MODE_HOLD);
        ASSERT_EQ(a->cur.anim, anim);
        a->cur.rate = 0.0f;
    }
    // Player 2 moved to the distance from player 1 along the line between them.
    static void victim_at(f32 distance) {
        const RwV3d a = p1_obj->pos, b = p2_obj->pos;
        const f32 l = gap();
        p2_obj->pos = {a.x + (b.x - a.x) / l * distance, b.y, a.z + (b.z - a.z) / l * distance};
        update_qxobj(p2_obj);
    }
    // Player 2 moved behind player 1, out of every path ahead.
    static void step_behind() {
        const RwV3d a = p1_obj->pos, b = p2_obj->pos;
        const f32 l = gap();
        p2_obj->pos = {a.x - (b.x - a.x) / l * 2.0f, b.y, a.z - (b.z - a.z) / l * 2.0f};
        update_qxobj(p2_obj);
    }
    // Runs body in player 2's process; true when it ended.
    bool in_p2(std::function<void()> b) {
        projtest::body() = std::move(b);
        projtest::body_done() = false;
        xfer_proc(p2_proc, projtest::p_test_body);
        return run_until([] { return projtest::body_done(); }, 50);
    }
    // Fighter 11 throws the ice in her own animation 2; the projectile.
    tra_projectile_pdata* throw_ice() {
        play_own(p1_pdata, FREEZEHILL_OWN_ANIM);
        return throw_by([] { plyr_start_freezehill(); });
    }
    static pebble* pebble_of(const tra_projectile_pdata* t) {
        qxobj* o = obj_of(t);
        qxsobj* s = o ? obj_first_sobj(o) : nullptr;
        return s ? reinterpret_cast<pebble*>(qxitem_get(&s->user_data)) : nullptr;
    }
    static f32 melt_scale(const pebble* p, s32 i) {
        return reinterpret_cast<const f32*>(p->extra_bytes + i * 8)[1];
    }
    static s32 live_particles(u32 pid) {
        s32 n = 0;
        for (qxptr* q = first_qxptr(&pfx_render_list); q; q = next_qxptr(q)) {
            pfx* e = reinterpret_cast<pfx*>(q->object);
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) n += e->instance.live_count;
        }
        return n;
    }
    // Player 1's projectiles, newest first.
    static std::vector<tra_projectile_pdata*> projectiles() {
        std::vector<tra_projectile_pdata*> v;
        for (qxptr* n = first_qxptr(&p1_pdata->projectiles); n; n = next_qxptr(n))
            v.push_back(reinterpret_cast<tra_projectile_pdata*>(
                pdata_of_proc(reinterpret_cast<qxproc*>(n->object))));
        return v;
    }
    // Fighter 2 spawns the pair in his own animation 0; ball A, ball B.
    std::pair<tra_projectile_pdata*, tra_projectile_pdata*> spawn_pair(f32 distance) {
        play_own(p1_pdata, ELLIPSE_FIREBALL_OWN_ANIM);
        if (!in_p1([distance] { plyr_start_ellipse_fireballs(distance); })) return {};
        tra_projectile_pdata *a = nullptr, *b = nullptr;
        for (tra_projectile_pdata* t : projectiles())
            (obj_of(t)->oid == ELLIPSE_FIREBALL_A ? a : b) = t;
        return {a, b};
    }
    static void launch() {
        qxpdata_plyr* saved = plyr_pdata;
        plyr_pdata = p1_pdata;
        plyr_launch_tra_projectile();
        plyr_pdata = saved;
    }
    // The explosion: the one 0x501E effect with room for 200.
    static pfx* explosion() {
        for (qxptr* q = first_qxptr(&pfx_render_list); q; q = next_qxptr(q)) {
            pfx* e = reinterpret_cast<pfx*>(q->object);
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == PID_EFB_FLAME &&
                e->instance.capacity == 200)
                return e;
        }
        return nullptr;
    }
};

// ---- the ground ice ----

// Eight ticks of wind-up, then one spike a tick from 1.35 ahead on the floor, each copy a spike
// length further out; a victim in line is reached only when the line's length gets to him.
TEST_F(IceAndFire, TheLineGrowsASpikeATickAndReachesTheVictim) {
    fight(11, 19);
    for (const f32 d : {2.5f, 3.5f, 4.5f}) {
        SCOPED_TRACE(testing::Message() << "victim at " << d);
        hold_still();
        victim_at(d);
        tra_projectile_pdata* t = throw_ice();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 12));
        const freezehill_words* w = freezehill_of(t);
        EXPECT_EQ(obj_of(t)->pos.y, 0.0f);
        const f32 dx = obj_of(t)->pos.x - p1_obj->pos.x, dz = obj_of(t)->pos.z - p1_obj->pos.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.35f, 1e-3f);
        s32 last = w->spike_count, hit_at = 0;
        for (s32 tick = 0; tick < 26 && t->state == TRA_FLYING; ++tick) {
            run(1);
            if (t->state != TRA_FLYING) {
                hit_at = w->spike_count;
                break;
            }
            EXPECT_LE(w->spike_count - last, 1) << "at most one spike a tick";
            last = w->spike_count;
        }
        // The line's end reaches the victim's body (about a third of a unit deep).
        const f32 reach = 1.35f + static_cast<f32>(hit_at) * 0.27f;
        EXPECT_GT(hit_at, 0) << "hit";
        EXPECT_GT(reach, d - 0.6f);
        EXPECT_LT(reach, d + 0.3f);
        const pebble* p = pebble_of(t);
        ASSERT_NE(p, nullptr);
        for (s32 i = 1; i < w->spike_count; ++i)
            EXPECT_NEAR(std::hypot(p->matrices[i].pos.x, p->matrices[i].pos.z), 0.27f * i, 1e-3f);
        EXPECT_EQ(fighttest::count_of(213), 1);
        ASSERT_TRUE(in_p1([] { plyr_kill_tra_projectile(); }));
        run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 80);
    }
}

// Low: a crouching or standing-guard victim is hit, a low guard stops it.
TEST_F(IceAndFire, OnlyALowBlockStopsTheIce) {
    fight(11, 19);
    const struct {
        u32 state;
        s32 contact; // 1 hit, 2 blocked
    } cases[] = {{ST_CROUCHED, 1}, {ST_BLOCK, 1}, {ST_DUCK_BLOCK, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        hold_still();
        victim_at(3.0f);
        p2_pdata->computer_controlled = 1; // blocks by its state word
        p2_pdata->block_disabled = 1;      // and never by reflex
        tra_projectile_pdata* t = throw_ice();
        ASSERT_NE(t, nullptr);
        p2_pdata->state = c.state;
        ASSERT_TRUE(run_until([&] { return t->state == TRA_DYING; }, 40));
        EXPECT_EQ(p1_pdata->contact_result, c.contact);
        p2_pdata->block_disabled = 0;
        ASSERT_TRUE(in_p1([] { plyr_kill_tra_projectile(); }));
        run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 80);
    }
}

// At the end of its life spike i waits 1.5 i ticks, then shrinks for 25 ticks giving off smoke;
// the process ends with the last spike.
TEST_F(IceAndFire, TheSpikesMeltOneAfterAnother) {
    fight(11, 19);
    tra_projectile_pdata* t = throw_ice();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 12));
    step_behind(); // after the aim is taken
    ASSERT_TRUE(run_until([&] { return t->state == TRA_DYING; }, 40));
    const pebble* p = pebble_of(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(freezehill_of(t)->spike_count, FREEZEHILL_SPIKES);
    std::vector<s32> first_melt(FREEZEHILL_SPIKES, -1), gone(FREEZEHILL_SPIKES, -1);
    s32 tick = 0, smoke = 0;
    // The pebble goes with the object when the last spike is gone.
    while (live(PID_TRA_PROJECTILE) > 0 && tick < 80) {
        for (s32 i = 0; i < FREEZEHILL_SPIKES; ++i) {
            const f32 s = melt_scale(p, i);
            if (first_melt[i] < 0 && s < 1.0f) first_melt[i] = tick;
            if (gone[i] < 0 && s <= 0.0f) gone[i] = tick;
        }
        smoke = std::max(smoke, live_particles(PID_FREEZEHILL_SMOKE));
        run(1);
        ++tick;
    }
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
    for (s32& g : gone)
        if (g < 0) g = tick;
    for (s32 i : {0, 1, 10, 22}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(first_melt[i] - first_melt[0], 1.5f * i, 1.0f);
        EXPECT_NEAR(gone[i] - first_melt[i], 24, 1);
    }
    EXPECT_GT(smoke, 20) << "a puff a melting spike";
}

// Interrupted after the wind-up, the line melts at once; with the thrower gone during the
// wind-up, the projectile waits out its life and leaves no line.
TEST_F(IceAndFire, Interruptions) {
    fight(11, 19);
    tra_projectile_pdata* t = throw_ice();
    ASSERT_NE(t, nullptr);
    step_behind();
    ASSERT_TRUE(run_until([&] { return freezehill_of(t)->spike_count == 5; }, 20));
    play_own(p1_pdata, -1);
    run(2);
    EXPECT_EQ(t->state, TRA_DYING);
    ASSERT_NE(pebble_of(t), nullptr);
    EXPECT_LT(melt_scale(pebble_of(t), 0), 1.0f) << "melting";
    EXPECT_EQ(freezehill_of(t)->spike_count, 5) << "no longer growing";
    ASSERT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 80));

    hold_still();
    t = throw_ice();
    ASSERT_NE(t, nullptr);
    step_behind();
    run(3);
    qxitem_clear(&t->owner_obj);
    s32 ticks = 3;
    ASSERT_TRUE(run_until(
        [&] {
            ++ticks;
            return live(PID_TRA_PROJECTILE) == 0;
        },
        60));
    EXPECT_NEAR(ticks, 31, 2) << "its life";
    EXPECT_EQ(live_particles(PID_FREEZEHILL_SMOKE), 0) << "no line to melt";
}

// Both fighters' ices share one ray and one smoke effect, at most 100 rays and 200 puffs.
TEST_F(IceAndFire, TwoIcesShareTheRaysAndTheSmoke) {
    fight(11, 11);
    play_own(p1_pdata, FREEZEHILL_OWN_ANIM);
    play_own(p2_pdata, FREEZEHILL_OWN_ANIM);
    ASSERT_TRUE(in_p1([] { plyr_start_freezehill(); }));
    ASSERT_TRUE(in_p2([] { plyr_start_freezehill(); }));
    s32 rays = 0, smoke = 0, ray_effects = 0;
    for (s32 tick = 0; tick < 100 && live(PID_TRA_PROJECTILE) > 0; ++tick) {
        run(1);
        rays = std::max(rays, live_particles(PID_FREEZEHILL_RAY));
        smoke = std::max(smoke, live_particles(PID_FREEZEHILL_SMOKE));
        s32 n = 0;
        for (qxptr* q = first_qxptr(&pfx_render_list); q; q = next_qxptr(q)) {
            const qxhdr* p = qxitem_get(&reinterpret_cast<pfx*>(q->object)->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == PID_FREEZEHILL_RAY) ++n;
        }
        ray_effects = std::max(ray_effects, n);
    }
    EXPECT_EQ(ray_effects, 1);
    EXPECT_LE(rays, 100);
    EXPECT_GT(rays, 80) << "at the capacity";
    EXPECT_LE(smoke, 200);
    EXPECT_GT(smoke, 150) << "at the capacity";
}

// A launch during the wind-up first lays the line out ahead of the thrower.
TEST_F(IceAndFire, ALaunchDuringTheWindUpLaysTheLineFirst) {
    fight(11, 19);
    play_own(p1_pdata, FREEZEHILL_OWN_ANIM);
    tra_projectile_pdata* t = throw_by([] {
        plyr_start_freezehill();
        qxproc_sleep(2.0f);
        plyr_launch_tra_projectile();
    });
    ASSERT_NE(t, nullptr);
    step_behind();
    EXPECT_EQ(t->state, TRA_FLYING);
    EXPECT_LT(freezehill_of(t)->windup_time, 8.0f);
    EXPECT_EQ(freezehill_of(t)->spike_count, 1);
    ASSERT_NE(pebble_of(t), nullptr);
    const f32 dx = obj_of(t)->pos.x - p1_obj->pos.x, dz = obj_of(t)->pos.z - p1_obj->pos.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.35f, 1e-3f);
    EXPECT_EQ(obj_of(t)->pos.y, 0.0f);
    ASSERT_TRUE(run_until([&] { return freezehill_of(t)->spike_count == 6; }, 10)) << "grows";
}

// ---- the ellipse fire balls ----

// Far and close: 25 and 15 ticks to the meeting point, swinging out to opposite sides.
TEST_F(IceAndFire, TheHalfEllipsesTake25And15Ticks) {
    fight(2, 19);
    for (const auto& [distance, ticks] : {std::pair{5.0f, 25}, std::pair{3.0f, 15}}) {
        SCOPED_TRACE(distance);
        hold_still();
        victim_at(5.0f);
        auto [a, b] = spawn_pair(distance);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        step_behind();
        EXPECT_EQ(a->reaction, distance == 5.0f ? 196 : 197);
        run(3);
        EXPECT_EQ(a->state, TRA_AT_BONE);
        launch();
        s32 n = 0;
        f32 widest = 0.0f;
        while (a->life > 31.0f && n < 40) {
            run(1);
            ++n;
            const RwV3d pa = obj_of(a)->pos, pb = obj_of(b)->pos;
            widest = std::max(widest, std::hypot(pa.x - pb.x, pa.z - pb.z));
        }
        EXPECT_NEAR(n, ticks + 1, 1) << "the half ellipse, then the hit routine";
        // Swung out 0.7 of the distance each way, a little less along the floor when aimed
        // down at the opponent's feet, and the hands' own gap between them.
        EXPECT_NEAR(widest, 2.0f * 0.7f * distance, 0.1f * 2.0f * 0.7f * distance);
        EXPECT_EQ(a->hit_radius_sq, 2.0f);
        EXPECT_NE(explosion(), nullptr);
        ASSERT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 40));
    }
}

// A victim where the balls meet is hit by the explosion though neither touched him in flight.
TEST_F(IceAndFire, TheExplosionHitsAVictimWhereTheBallsMeet) {
    fight(2, 19);
    victim_at(4.9f);
    auto [a, b] = spawn_pair(5.0f);
    ASSERT_NE(a, nullptr);
    run(2);
    launch();
    run(18);
    EXPECT_EQ(p2_life, 1.0f) << "not touched in flight";
    ASSERT_TRUE(run_until([] { return p2_life < 1.0f; }, 20));
    pfx* e = explosion();
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->instance.live_count, 150);
}

// Ball B alone: no explosion, only its flame swelling.
TEST_F(IceAndFire, BallBAloneMakesNoExplosion) {
    fight(2, 19);
    auto [a, b] = spawn_pair(3.0f);
    ASSERT_NE(b, nullptr);
    step_behind();
    run(3);
    launch();
    for (qxptr* n = first_qxptr(&p1_pdata->projectiles); n; n = next_qxptr(n)) {
        auto* p = reinterpret_cast<qxproc*>(n->object);
        if (pdata_of_proc(p) == &a->header) xfer_proc(p, a->die_fn);
    }
    ASSERT_TRUE(run_until([&] { return b->life <= 30.0f; }, 30));
    const pfx* flame = reinterpret_cast<const pfx*>(qxitem_get(ellipse_fireball_flame(b)));
    ASSERT_NE(flame, nullptr);
    const f32 size = flame->instance.global_size;
    run(5);
    EXPECT_GT(flame->instance.global_size, size);
    EXPECT_EQ(explosion(), nullptr);
}

// Never launched, the balls burn at the hands for their 120 ticks and vanish without an
// explosion; a change of animation ends them at once.
TEST_F(IceAndFire, BallsNeverLaunchedVanish) {
    fight(2, 19);
    auto [a, b] = spawn_pair(5.0f);
    ASSERT_NE(a, nullptr);
    run(110);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 2);
    EXPECT_EQ(a->state, TRA_AT_BONE);
    ASSERT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 15));
    EXPECT_EQ(explosion(), nullptr);

    hold_still();
    spawn_pair(5.0f);
    run(3);
    play_own(p1_pdata, -1);
    run(2);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
}

} // namespace
