// The straight-flying families on fights of the built-in disc: the spawn table read back by
// every start, their edge cases, fighter 10's bolt with its companion, and the
// three-dimensional projectile with fighter 19's ice ball.
#include "effects/blood.h"
#include "effects/yzu.h"
#include "effects/zol.h"
#include "effects/zol_blood_ball.h"
#include "effects/zol_soul_fireball.h"
#include "assets/section.h"
#include "effects/zol_telekinesis.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "render/ani_texture.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/finishing/ProjectileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

struct start_case {
    s32 row;
    void (*start)();
};
const start_case kStarts[] = {
    {TRA_TORCH_FIRE_BALL, start_torch_fire_ball},
    {TRA_YRVAN_FIRE_BALL, start_yrvan_fire_ball},
    {TRA_OKTHAR_ZAP, start_okthar_zap},
    {TRA_IRBETH_KISS, start_irbeth_kiss_collision},
    {TRA_WESKAGHOLAN_ZAP, start_weskagholan_zap},
    {TRA_ULVENT_ZAP, start_ulvent_zap},
    {TRA_ZOGMAR_ACID_SPIT, start_zogmar_acid_spit},
    {TRA_VAMP_F_BLOOD_BALL, start_vamp_f_blood_ball},
};

class Families : public ProjectileFixture {
  protected:
    // Player 2 crouched: the families that spare the low let their projectiles pass.
    void duck() { p2_pdata->state = ST_CROUCHED; }
    // Passes until the process kind is gone; the passes it took, or -1.
    s32 until_gone(u32 pid, s32 max = 400) {
        for (s32 i = 1; i <= max; ++i) {
            run(1);
            if (live(pid) == 0) return i;
        }
        return -1;
    }
};

// Every start spawns its row of the table: object id, bone, offset, reaction, class, spare low,
// damage, radius, life and speed.
TEST_F(Families, EachStartReadsBackItsRow) {
    fight(4, 19);
    for (const start_case& c : kStarts) {
        const tra_projectile_family& f = tra_projectile_families[c.row];
        SCOPED_TRACE(f.start);
        hold_still();
        // Read at the spawn: some die at their first run (fighter 10's bolt without its model).
        tra_projectile_pdata copy = {};
        tra_projectile_pdata* const t = &copy;
        s32 flipped = -1;
        u32 oid = 0;
        ASSERT_TRUE(in_p1([&] {
            flipped = am_i_flipped();
            c.start();
            if (tra_projectile_pdata* n = newest()) {
                copy = *n;
                if (const qxobj* o = obj_of(n)) oid = o->oid;
            }
        }));
        EXPECT_EQ(oid, f.oid);
        EXPECT_EQ(t->bone, flipped && f.bone_rule == TRA_BONE_BY_FLIP ? f.bone_flipped : f.bone);
        EXPECT_EQ(t->bone_offset, f.has_offset ? &f.offset : nullptr);
        EXPECT_EQ(t->reaction, f.reaction);
        EXPECT_EQ(t->block_class, f.block_class);
        EXPECT_EQ(t->spare_low, f.spare_low);
        EXPECT_EQ(t->damage, f.damage);
        EXPECT_EQ(t->hit_radius_sq, f.hit_radius_sq);
        EXPECT_EQ(t->speed, f.speed);
        EXPECT_EQ(t->owner_pdata, p1_pdata);
        EXPECT_EQ(t->victim.pdata, p2_pdata);
        EXPECT_EQ(t->victim.obj, p2_obj);
        EXPECT_EQ(t->life, f.life);
        EXPECT_EQ(t->state, TRA_AT_BONE);
    }
    // The table's other families, told in their own Parts, are listed with their numbers too.
    EXPECT_EQ(tra_projectile_families[TRA_FREEZEHILL].model_art, 0x80CF0005u);
    EXPECT_EQ(tra_projectile_families[TRA_ELLIPSE_FIREBALLS].oid2, 0x5009u);
}

// One tick at the hand, then flying forward at its speed with its trail and sound; a hit gives
// the reaction, and the burst, and the process ends.
TEST_F(Families, TheBoltOfFighter4FromHandToHit) {
    fight(4, 19);
    tra_projectile_pdata* t = nullptr;
    ASSERT_TRUE(in_p1([&] {
        start_weskagholan_zap();
        t = newest();
    }));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 5));
    EXPECT_EQ(running(pfx_weskagholan_zap_trail), 1);
    EXPECT_EQ(fighttest::count_of(320), 1);
    pfx* e = reinterpret_cast<pfx*>(qxitem_get(&t->pfx));
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->instance.texture, nullptr) << "the sheet of the thrower's shared art";
    EXPECT_EQ(e->instance.flipbook.cells_shown, 4);
    EXPECT_EQ(e->instance.global_size, 10.3f);
    const qxobj* o = obj_of(t);
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(std::sqrt(o->vel.x * o->vel.x + o->vel.z * o->vel.z), 0.15f, 1e-5f);
    EXPECT_EQ(o->vel.y, 0.0f);
    const s32 took = until_gone(PID_TRA_PROJECTILE);
    ASSERT_GT(took, 0);
    EXPECT_LT(p2_life, 1.0f);
    EXPECT_EQ(running(pfx_weskagholan_zap_explode), 1);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
}

// A thrower whose object is gone at the hand: the die routine at once, no launch, trail or
// sound.
TEST_F(Families, TheThrowerGoneAtTheHand) {
    fight(4, 19);
    ASSERT_TRUE(in_p1([&] {
        start_weskagholan_zap();
        qxitem_clear(&newest()->owner_obj);
    }));
    EXPECT_GT(until_gone(PID_TRA_PROJECTILE, 5), 0);
    EXPECT_EQ(running(pfx_weskagholan_zap_trail), 0);
    EXPECT_EQ(fighttest::count_of(320), 0);
}

// Fighter 22's fire ball thrown by anyone else takes the other arts; a second one ends the
// first, so only one flies.
TEST_F(Families, TheTorchFireBallByAnotherThrowerAndTwoInARow) {
    fight(4, 19);
    duck();
    ASSERT_TRUE(in_p1([] { start_torch_fire_ball(); }));
    run(3);
    const pfx* trail = zol_find(FIRE_BALL_TRAIL_ID);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->instance.texture, load_tga(zol_shared_slot(p1_obj), 0x80ED000D));
    EXPECT_EQ(fighttest::count_of(309), 1);
    ASSERT_TRUE(in_p1([] { start_torch_fire_ball(); }));
    run(3);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 1);
    EXPECT_EQ(live(0xA043), 1) << "one ball's particle";
    s32 balls = 0;
    for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n; n = next_qxptr(n))
        if (reinterpret_cast<qxobj*>(n->object)->oid == 0xA043) ++balls;
    EXPECT_EQ(balls, 1);
}

// The kiss: its particles always, its projectile never against fighter 5; it glides to a stop.
TEST_F(Families, TheKissSparesFighter5AndGlidesToAStop) {
    fight(4, 19);
    p2_pdata->fighter_id = 5;
    ASSERT_TRUE(in_p1([] { irbeth_kiss_collision(); }));
    EXPECT_EQ(fxtest::effects_of(IRBETH_KISS_ID).size(), 1u);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
    p2_pdata->fighter_id = 19;
    duck();
    tra_projectile_pdata* t = nullptr;
    ASSERT_TRUE(in_p1([&] {
        irbeth_kiss_collision();
        t = newest();
    }));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 5));
    const qxobj* o = obj_of(t);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->motion_flags & QXOBJ_VELOCITY) << "it moves itself";
    const f32 v0 = std::hypot(o->vel.x, o->vel.z);
    run(10);
    EXPECT_NEAR(std::hypot(o->vel.x, o->vel.z), v0 * std::pow(0.925f, 10.0f), 1e-4f);
    EXPECT_GT(until_gone(PID_TRA_PROJECTILE, 60), 0) << "its life of 50";
    EXPECT_EQ(p2_life, 1.0f);
}

// Fighter 14's lob: landing in the arena it bursts with no reaction; meeting the victim in the
// air it gives reaction 192, and bursts one tick later.
TEST_F(Families, TheLobOfFighter14) {
    fight(4, 19);
    duck();
    tra_projectile_pdata* t = nullptr;
    ASSERT_TRUE(in_p1([&] {
        start_ulvent_zap();
        t = newest();
    }));
    ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 5));
    const qxobj* o = obj_of(t);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->gravity, -0.007f);
    EXPECT_TRUE(o->motion_flags & QXOBJ_GRAVITY);
    ASSERT_GT(until_gone(PID_TRA_PROJECTILE, 100), 0);
    EXPECT_EQ(running(pfx_ulvent_zap_explode), 1);
    EXPECT_EQ(p2_life, 1.0f);
    destroy_qxprocs_pid(ULVENT_ZAP_EXPLODE_ID);

    hold_still();
    u32 hit_tick = 0, burst_tick = 0;
    ASSERT_TRUE(in_p1([&] {
        start_ulvent_zap();
        t = newest();
    }));
    for (s32 i = 0; i < 100 && live(PID_TRA_PROJECTILE); ++i) {
        run(1);
        if (!hit_tick && p2_life < 1.0f) hit_tick = exec_tick_ctr;
        if (!burst_tick && running(pfx_ulvent_zap_explode))
            burst_tick = exec_tick_ctr;
    }
    ASSERT_NE(hit_tick, 0u);
    EXPECT_EQ(burst_tick, hit_tick + 1);
}

// The blood ball: its spray and sound at the launch; on a hit its burst and the victim bleeding
// large at region 9.
TEST_F(Families, TheBloodBallMakesTheVictimBleed) {
    fight(4, 19);
    ASSERT_TRUE(in_p1([] { start_vamp_f_blood_ball(); }));
    bool spat = false, trailed = false, burst = false; // spit drops (effect 0xA02D), trail, burst
    for (s32 i = 0; i < 200 && live(PID_TRA_PROJECTILE); ++i) {
        run(1);
        spat |= zol_find(0xA02D) != nullptr;
        trailed |= zol_find(BLOOD_BALL_TRAIL_ID) != nullptr;
        burst |= zol_find(BLOOD_BALL_BURST_ID) != nullptr;
    }
    ASSERT_FALSE(live(PID_TRA_PROJECTILE));
    EXPECT_TRUE(spat);
    EXPECT_TRUE(trailed);
    EXPECT_EQ(fighttest::count_of(336), 1);
    EXPECT_TRUE(burst || zol_find(BLOOD_BALL_BURST_ID));
    bool bleeds_at_9 = false;
    for (const bleed_record* b : fxtest::bleed_records()) bleeds_at_9 |= b->hit_bone == 9;
    EXPECT_TRUE(bleeds_at_9) << "the victim bleeds at region 9";
}

// Fighter 10's bolt thrown by a fighter whose art has no bolt model: it dies at once, leaving no
// companion or model behind.
TEST_F(Families, ABoltWithoutItsModelDies) {
    fight(4, 19);
    ASSERT_TRUE(in_p1([] { start_okthar_zap(); }));
    EXPECT_GT(until_gone(PID_TRA_PROJECTILE, 5), 0);
    EXPECT_EQ(live(PID_OKTHAR_ZAP), 0);
    for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n; n = next_qxptr(n))
        EXPECT_NE(reinterpret_cast<qxobj*>(n->object)->oid, PID_OKTHAR_ZAP);
}

class BoltOfFighter10 : public Families {
  protected:
    void SetUp() override {
        Families::SetUp();
        fight(10, 19);
    }
    // The bolt's companion (its tail effect shares the process id).
    static qxpdata_okthar_zap* companion() {
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            qxproc* p = reinterpret_cast<qxproc*>(n->object);
            if (p->pid == PID_OKTHAR_ZAP && p->code == pfx_okthar_zap)
                return reinterpret_cast<qxpdata_okthar_zap*>(pdata_of_proc(p));
        }
        return nullptr;
    }
};

// The model rides the projectile with its axes scaled by 1.4 and its animated "electricball"
// materials; a blocked hit gives the reaction as a block and the explosion but no burst.
TEST_F(BoltOfFighter10, TheModelAndABlockedHit) {
    p2_pdata->computer_controlled = 1;
    p2_pdata->state = ST_BLOCK;
    ASSERT_TRUE(in_p1([] { start_okthar_zap(); }));
    run(2);
    qxpdata_okthar_zap* z = companion();
    ASSERT_NE(z, nullptr);
    auto* model = reinterpret_cast<qxobj*>(qxitem_get(&z->model));
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(
        std::sqrt(z->right.x * z->right.x + z->right.y * z->right.y + z->right.z * z->right.z),
        1.4f, 1e-4f);
    EXPECT_NEAR(std::sqrt(z->at.x * z->at.x + z->at.z * z->at.z), 1.4f, 1e-4f);
    EXPECT_NEAR(z->up.y, 1.4f, 1e-4f) << "up stays up";
    const ani_texture_control* control = nullptr;
    for (qxptr* n = first_qxptr(&model->owned_list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_ani_texture_control)
            control = reinterpret_cast<const ani_texture_control*>(n->object);
    ASSERT_NE(control, nullptr) << "the electricball materials animated";
    EXPECT_EQ(control->rate, 0.8f);
    EXPECT_EQ(control->frame_count, 4);
    EXPECT_EQ(running(pfx_okthar_zap_tail), 1);
    ASSERT_GT(until_gone(PID_TRA_PROJECTILE, 100), 0);
    EXPECT_EQ(p1_pdata->contact_result, 2u) << "blocked";
    EXPECT_EQ(running(pfx_okthar_zap_explode), 1);
    EXPECT_EQ(running(pfx_okthar_body_explode), 0);
    run(2);
    EXPECT_EQ(companion(), nullptr) << "ended by the hit flag";
    EXPECT_EQ(qxitem_get(&z->model), nullptr);
    // Unblocked, the victim's body crackles.
    hold_still();
    ASSERT_TRUE(in_p1([] { start_okthar_zap(); }));
    ASSERT_GT(until_gone(PID_TRA_PROJECTILE, 100), 0);
    EXPECT_EQ(running(pfx_okthar_body_explode), 1);
}

// The companion holds the projectile weakly: the projectile's object destroyed by anyone, it
// ends at its next tick with the model; left alone it ends at age 200.
TEST_F(BoltOfFighter10, TheCompanionEndsOnItsOwn) {
    duck();
    tra_projectile_pdata* t = nullptr;
    ASSERT_TRUE(in_p1([&] {
        start_okthar_zap();
        t = newest();
    }));
    run(3);
    ASSERT_NE(companion(), nullptr);
    qxhdr_destroy(&obj_of(t)->header);
    run(1);
    EXPECT_EQ(companion(), nullptr);

    hold_still();
    duck();
    ASSERT_TRUE(in_p1([&] {
        start_okthar_zap();
        t = newest();
    }));
    run(2);
    t->life = 1000.0f;
    ASSERT_NE(companion(), nullptr);
    s32 took = 0;
    while (companion() && took < 300) {
        run(1);
        ++took;
    }
    EXPECT_GE(took, 195);
    EXPECT_LE(took, 200);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 1) << "the projectile flies on";
}

// ---- the three-dimensional projectile ----

class IceBall : public Families {
  protected:
    void SetUp() override {
        Families::SetUp();
        fight(19, 4);
    }
    qxpdata_3d_projectile* throw_ball() {
        qxpdata_3d_projectile* d = nullptr;
        EXPECT_TRUE(in_p1([&] {
            start_3d_projectile_iceball();
            qxproc* p = find_qxproc_pid(PID_3D_PROJECTILE);
            d = p ? reinterpret_cast<qxpdata_3d_projectile*>(pdata_of_proc(p)) : nullptr;
        }));
        return d;
    }
};

// The ball leaves the hand along the fighter's facing at 0.14, dressed as the table asks; it
// hits with reaction 120 and row 42's explosion.
TEST_F(IceBall, FliesAndHitsWithItsReactionAndExplosion) {
    qxpdata_3d_projectile* d = throw_ball();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, ICEBALL_EXPLOSION_ROW);
    auto* o = reinterpret_cast<qxobj*>(qxitem_get(&d->obj));
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(std::hypot(o->vel.x, o->vel.z), 0.14f, 1e-5f);
    EXPECT_TRUE(o->motion_flags & QXOBJ_VELOCITY);
    EXPECT_TRUE(o->motion_flags & QXOBJ_SCALE);
    EXPECT_EQ(o->scale.x, 1.3f);
    EXPECT_NEAR(o->ang.y, p1_obj->ang.y + 1.57f, 1e-5f);
    const qxsobj* core = obj_find_sobj_by_id(o, 1);
    const qxsobj* shell = obj_find_sobj_by_id(o, 2);
    const qxsobj* glow = obj_find_sobj_by_id(o, 3);
    ASSERT_TRUE(core && shell && glow) << "the model's three parts";
    EXPECT_EQ(core->spin.x, 0.4f);
    EXPECT_EQ(core->sort_bias, -50.0f);
    EXPECT_FALSE(shell->motion_flags & QXSOBJ_BACKFACE_CULL);
    EXPECT_TRUE(shell->render_flags & QXSOBJ_NO_ZWRITE);
    EXPECT_TRUE(glow->render_flags & QXSOBJ_BILLBOARD);
    EXPECT_EQ(glow->sort_bias, -100.0f);
    std::vector<std::string> trails;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
        if (n->object && n->object->vtbl == &vtbl_pfx) {
            pfx* e = reinterpret_cast<pfx*>(n->object);
            if (yzu_obj(e) == o && e->instance.name) trails.emplace_back(e->instance.name);
        }
    EXPECT_THAT(trails, ::testing::UnorderedElementsAre("PFX_YZU_ATTACK_ICEBALL_MIST",
                                                        "PFX_YZU_ATTACK_ICEBALL_TRAIL"));
    const RwV3d start = o->pos;
    run(1);
    EXPECT_NEAR(std::hypot(o->pos.x - start.x, o->pos.z - start.z), 0.14f, 1e-4f);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 1u);
    ASSERT_GT(until_gone(PID_3D_PROJECTILE, 200), 0);
    EXPECT_NE(p2_proc->code, p_idle) << "reaction 120";
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    bool explosion = false;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        const pfx* e = reinterpret_cast<const pfx*>(n->object);
        if (e->instance.capacity == pfx_yzu_table[ICEBALL_EXPLOSION_ROW].capacity &&
            e->instance.texture && e->instance.flipbook.cells_shown == 16)
            explosion = true;
    }
    EXPECT_TRUE(explosion) << "row 42's burst with fighter 19's frost sheet";
}

// A crouching victim is flown through; past him it flies on, clearing the word every tick,
// until 15 units from the thrower.
TEST_F(IceBall, ACrouchingVictimIsPassedThrough) {
    qxpdata_3d_projectile* d = throw_ball();
    ASSERT_NE(d, nullptr);
    p2_pdata->state = ST_CROUCHED;
    auto* o = reinterpret_cast<qxobj*>(qxitem_get(&d->obj));
    ASSERT_NE(o, nullptr);
    const RwV3d from = p1_obj->pos;
    bool passed = false;
    for (s32 i = 0; i < 200 && live(PID_3D_PROJECTILE); ++i) {
        p2_pdata->state = ST_CROUCHED;
        run(1);
        if (!live(PID_3D_PROJECTILE)) break;
        const f32 dx = o->pos.x - from.x, dz = o->pos.z - from.z;
        if (dx * dx + dz * dz > gap() * gap() + 1.0f) {
            passed = true;
            EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
        }
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(live(PID_3D_PROJECTILE), 0) << "ended beyond 15 units";
    EXPECT_EQ(p2_proc->code, p_idle) << "never hit";
}

// Without angles it stays where it was made; a bare frame is hidden and not moved; a model that
// cannot be loaded leaves nothing.
TEST_F(IceBall, StillBareAndMissing) {
    qxpdata_3d_projectile* d = nullptr;
    qxobj* made = nullptr;
    qxobj* bare = nullptr;
    qxobj* missing = reinterpret_cast<qxobj*>(1);
    ASSERT_TRUE(in_p1([&] {
        made = create_3d_projectile(24, s32(0x80DE0005u), nullptr, nullptr, p_idle, &d, 0.5f);
        RwV3d angles = {0, 0, 0};
        bare = create_3d_projectile(24, -1, &angles, nullptr, p_idle, nullptr, 0.5f);
        missing =
            create_3d_projectile(24, s32(0x80960077u), &angles, nullptr, p_idle, nullptr, 0.5f);
    }));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->vel.x, 0.0f);
    EXPECT_EQ(made->vel.z, 0.0f);
    const RwV3d at = made->pos;
    run(3);
    EXPECT_EQ(made->pos.x, at.x);
    EXPECT_EQ(made->pos.z, at.z);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->state_flags & QXOBJ_HIDDEN);
    EXPECT_FALSE(bare->motion_flags & QXOBJ_VELOCITY);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(live(PID_3D_PROJECTILE), 2);
}

} // namespace
