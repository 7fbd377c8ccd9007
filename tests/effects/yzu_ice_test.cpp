// Trails of moving objects, the ice fighters' tables, thaw shards and the erupt test, and the ice
// effects (slides, the freeze beam, the ice man and the ice body), on fights of the built-in
// disc with fighter 19 against fighter 11 in the ice palace. With GAME_TEST_DUMP the finishing
// effects' frames are written as yzu_ice_<tick>.tga.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "finishing/projectile3d.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_math.h"
#include "kernel/qx_sobj.h"
#include "kernel/qx_struct.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/os/CRand.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using fxtest::age_of;
using fxtest::effects_of;
using fxtest::pos_of;

std::function<void()>& body() {
    static std::function<void()> b;
    return b;
}
void reseed() {
    crt_srand(11);
    sgenrand(11);
    reseed_rnd_tbl = 0;
}
bool& body_done() {
    static bool d = false;
    return d;
}
f32 p_body() {
    body()();
    body_done() = true;
    for (;;)
        qxproc_sleep(1.0f);
}

RwV3d vec_of(pfx* e, u32 field, s32 i) {
    pfx_instance* inst = &e->instance;
    return *reinterpret_cast<RwV3d*>(pfx_f32_at(inst->prop_ptr[field - PFXPP_VELOCITY], pfx_get_struct_size(inst, field), i));
}

s32 splats() {
    return fxtest::live(&bleed_splat_pfx_list);
}

bool alive(pfx* e) {
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
        if (n->object == &e->header) return true;
    return false;
}

// Every block of fighter 19's clean-up.
std::vector<const void*> volkrash_blocks() {
    return {table_attack_iceslide_trail_size.data, table_attack_iceslide_trail_alpha.data,
            table_attack_iceslide_mist_size.data,  table_attack_iceslide_mist_alpha.data,
            attack_iceslide_mist_pos_sphere,       attack_iceslide_mist_vel_sphere,
            table_attack_iceball_mist_size.data,   table_attack_iceball_mist_alpha.data,
            attack_iceball_mist_pos_sphere,        attack_iceball_mist_vel_sphere,
            table_attack_iceball_tail_size.data,   table_attack_iceball_tail_alpha.data,
            attack_iceball_tail_pos_sphere,        attack_iceball_tail_vel_sphere,
            table_attract_ice_magic_alpha.data,    attract_ice_magic_sphere,
            table_attack_iceball_shard_alpha.data};
}

s32 count_present(const std::vector<const void*>& v) {
    s32 n = 0;
    for (const void* p : v)
        n += p != nullptr;
    return n;
}

class YzuIce : public fxtest::EffectsFixture {
  protected:
    void TearDown() override {
        destroy_pfx_volkrash(nullptr);
        destroy_pfx_zirvela(nullptr);
        EffectsFixture::TearDown();
    }
    void ice_fight(s32 gore = 4) { start_effects_fight({.gore = gore, .arena = 6, .p1_fighter = 19, .p2_fighter = 11}); }
    // Runs the body in the fighter's own process; true when it ended within max passes.
    bool as(qxpdata_plyr* r, std::function<void()> b, s32 max = 10) {
        body() = std::move(b);
        body_done() = false;
        xfer_proc(r == p1_pdata ? p1_proc : p2_proc, p_body);
        return run_until([] { return body_done(); }, max);
    }
    template <class T>
    T as_get(qxpdata_plyr* r, const std::function<T()>& start) {
        T out{};
        EXPECT_TRUE(as(r, [&] { out = start(); }));
        return out;
    }
    s32 run_until_gone(pfx* e, s32 most) {
        for (s32 pass = 1; pass <= most; ++pass) {
            run(1);
            if (!alive(e)) return pass;
        }
        return -1;
    }
    // Particles born in the last tick (a newborn's AGE is 1.0 and its walk goes no further).
    static s32 newborns(pfx* e) {
        s32 n = 0;
        for (s32 i = 0; i < e->instance.capacity; ++i)
            n += age_of(e, i) == 1.0f;
        return n;
    }
};

// ---- trails ----

// A mist on bone 6 emits while its effect is younger than the life, then lets its particles
// fly out their life and ends.
TEST_F(YzuIce, ABoneTrailStopsEmittingAtItsLifeAndEndsWhenSpent) {
    ice_fight();
    pfx* e = start_qxpfx_3dp_efx(obj_of(p1_pdata), YZU_ICESLIDE_MIST_VOLKRASH, 6, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->user[YZU_LIFE].i, 60);
    // A shorter life, so the emission ends before the capacity does (8 a tick into 240).
    const s32 life = 20;
    e->user[YZU_LIFE].i = life;
    s32 last_birth_tick = -1;
    for (s32 tick = 1; tick <= 3 * life && alive(e); ++tick) {
        run(1);
        if (alive(e) && newborns(e) > 0) last_birth_tick = tick;
    }
    EXPECT_GE(last_birth_tick, life - 3);
    EXPECT_LE(last_birth_tick, life + 1);
    EXPECT_FALSE(alive(e)) << "ended once its particles were spent";
}

// Particle 0 of a trail with the blood trail's splat row (every 20th index) lies on the floor:
// it splats every tick it lies there and does not die; particle 1 lies there too but splats
// nothing.
TEST_F(YzuIce, ALandedParticleOnASplatIndexSplatsEveryTick) {
    ice_fight();
    pfx* e = start_qxpfx_3dp_efx(obj_of(p2_pdata), YZU_ICEBALL_MIST, -1, p2_pdata);
    ASSERT_NE(e, nullptr);
    e->user[YZU_SPLAT].i = YZU_TRAIL_SPLAT;
    run(1);
    for (s32 i : {0, 1}) {
        age_of(e, i) = 2.0f;
        pfx_instance* inst = &e->instance;
        auto* p = reinterpret_cast<RwV3d*>(
            pfx_f32_at(pfx_get_field(inst, -2, PFXRF_POSITION), inst->frames[0].stride, i));
        *p = {0.4f + 0.2f * f32(i), 0.0005f, 0.3f};
    }
    s32 before = splats();
    for (s32 tick = 0; tick < 4; ++tick) {
        run(1);
        EXPECT_EQ(splats(), before + 1) << "tick " << tick;
        before = splats();
        EXPECT_GT(age_of(e, 0), 0.0f);
        EXPECT_FLOAT_EQ(pos_of(e, 0).y, 0.001f);
        EXPECT_FLOAT_EQ(pos_of(e, 0).x, 0.4f);
    }
}

// The flip-book walk with 4 ticks a cell: a particle's cell (its AGE) moves on once every 4
// ticks. The starter is as the burning projectile will use it, on the thaw shards' row.
TEST_F(YzuIce, AFlipBookTrailAtFourTicksACellMovesOnEveryFourTicks) {
    ice_fight();
    qxpfx_init_attack_iceball_shard();
    const pfx_template& row = pfx_yzu_table[YZU_ICEBALL_SHARDS];
    qxobj* o = lone_object({0.0f, 1.0f, 0.0f});
    ASSERT_NE(o, nullptr);
    pfx* e = nullptr;
    ASSERT_NE(pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr, PID_YZU_3DP,
                                      p_qxpfx_3dp_trails_anim, &e),
              nullptr);
    pfx_user_item_set(e, YZU_OBJ, &o->header);
    e->instance.spawn.birth_rate = 1;
    pfx_texture_animate(&e->instance, row.fb_sheet, row.fb_cell_w, row.fb_cell_h, row.fb_frames, 1.0f);
    e->user[YZU_COLOURS].p = const_cast<void*>(table_attack_iceball_shard_alpha.data);
    e->user[YZU_BONE].i = 4;
    yzu_fill_ages(e, static_cast<f32>(row.fb_frames));
    run(1);
    ASSERT_EQ(age_of(e, 0), 0.0f) << "born";
    std::vector<f32> ages;
    for (s32 tick = 0; tick < 12; ++tick) {
        run(1);
        ages.push_back(age_of(e, 0));
    }
    EXPECT_EQ(ages, (std::vector<f32>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
}

// Spurts are behind gore gate 8; a blood trail on an object leaves it where it is, and without
// one makes a dummy at the point.
TEST_F(YzuIce, SpurtsHonourTheGoreGateAndBloodTrailsTheirObject) {
    ice_fight(2);
    qxpfx_init_attack_icebody_dust();
    const RwV3d at = {0.5f, 1.0f, -0.2f}, up = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(start_qxpfx_3dp_spurt(YZU_ICEBODY_DUST, &at, &up, p2_pdata), nullptr);
    blood_type_level = 4;
    qxobj* d = start_qxpfx_3dp_spurt(YZU_ICEBODY_DUST, &at, &up, p2_pdata);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->oid, OID_YZU_DUMMY);
    EXPECT_NEAR(d->ang.x, 1.5708f, 1e-3f) << "turned up";

    qxobj* o = lone_object({-0.7f, 0.9f, 0.1f});
    EXPECT_EQ(start_qxpfx_3dp_blood_trail(YZU_BLOOD_TRAIL, o, &at, p2_pdata), o);
    EXPECT_EQ(o->pos.x, -0.7f) << "the position is ignored";
    qxobj* dummy = start_qxpfx_3dp_blood_trail(YZU_BLOOD_TRAIL, nullptr, &at, p2_pdata);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->pos.x, at.x);
    EXPECT_EQ(dummy->oid, OID_YZU_DUMMY);
}

// In frame placement a newborn's velocity is its table entry turned with the object.
TEST_F(YzuIce, FramePlacementFollowsTheObjectsTurn) {
    ice_fight();
    qxobj* o = lone_object({0.0f, 1.0f, 0.0f});
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->frame, nullptr);
    o->ang.y = 1.5707963f;
    o->motion_flags |= QXOBJ_ANG_DIRTY;
    update_qxobj(o);
    pfx* e = start_qxpfx_3dp_efx(o, YZU_ICEBALL_TAIL, -1, nullptr);
    ASSERT_NE(e, nullptr);
    static const RwV3d table[148] = {{0.01f, 0.0f, 0.0f}};
    e->user[YZU_3DP_FRAME].f = 1.0f;
    e->user[YZU_3DP_VELOCITY].p = const_cast<RwV3d*>(table);
    run(1);
    ASSERT_EQ(age_of(e, 0), 1.0f);
    const RwV3d v = vec_of(e, PFXPP_VEC4, 0);
    const RwMatrix& m = *RwFrameGetMatrix(o->frame);
    EXPECT_NEAR(v.x, 0.01f * m.right.x, 1e-6f);
    EXPECT_NEAR(v.z, 0.01f * m.right.z, 1e-6f);
    EXPECT_NEAR(std::fabs(v.z), 0.01f, 1e-5f) << "x turned a quarter onto z";
}

// ---- fighter 19's tables ----

TEST_F(YzuIce, FighterNineteensTablesLiveWithHimAndTheShardTableFromTheFirstThaw) {
    start_effects_fight({.p1_fighter = 0, .p2_fighter = 4});
    EXPECT_EQ(count_present(volkrash_blocks()), 0) << "no fighter 19, no tables";
    TearDown();
    SetUp();
    ice_fight();
    std::vector<const void*> b = volkrash_blocks();
    EXPECT_EQ(count_present(b), 16) << "all but the shards'";
    EXPECT_EQ(table_attack_iceball_shard_alpha.data, nullptr);
    ASSERT_TRUE(as(p2_pdata, [] { start_iceball_unfreeze_shards(get_shared_art_section_for_player(p1_proc)); }));
    const void* shards = table_attack_iceball_shard_alpha.data;
    ASSERT_NE(shards, nullptr);
    ASSERT_TRUE(as(p2_pdata, [] { start_iceball_unfreeze_shards(get_shared_art_section_for_player(p1_proc)); }));
    EXPECT_EQ(table_attack_iceball_shard_alpha.data, shards) << "built once";
    const u8* last = static_cast<const u8*>(shards) + 4 * ICEBALL_SHARD_FADE;
    EXPECT_EQ(last[3], 0) << "the entry read on the fade's last tick is clear";
    destroy_pfx_volkrash(nullptr);
    EXPECT_EQ(count_present(volkrash_blocks()), 0);
    destroy_pfx_volkrash(nullptr); // every block null: skipped
    EXPECT_EQ(count_present(volkrash_blocks()), 0);
}

// Row 1 is engine-driven: its particles come out of the box and rise, pushed up by 0.002 a tick
// on top of their own small velocity.
TEST_F(YzuIce, EruptTestParticlesRiseFromTheirBox) {
    ice_fight();
    reseed();
    pfx* e = nullptr;
    ASSERT_NE(create_pfx(0x7003, 0x6070, pfx_generic_run, &e, &pfx_yzu_table[YZU_ERUPT_TEST]), nullptr);
    ASSERT_STREQ(e->instance.name, "PFX_YZU_ATTACK_ERUPT_TEST");
    run(1);
    ASSERT_GT(e->instance.live_count, 0);
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        const RwV3d p = pos_of(e, i);
        EXPECT_GE(p.x, -0.33f);
        EXPECT_LE(p.x, 0.33f);
        EXPECT_LE(p.y, 0.25f);
    }
    std::vector<f32> y;
    for (s32 tick = 0; tick < 3; ++tick) {
        run(1);
        y.push_back(pos_of(e, 0).y);
    }
    EXPECT_NEAR(y[2] - 2.0f * y[1] + y[0], 0.002f, 1e-4f) << "accelerating upward";
}

// A failed allocation leaves the tables null (both of a pair), and then the starters make
// nothing; the thaw makes no shards it could not fade.
TEST_F(YzuIce, MissingTablesMakeNoEffect) {
    ice_fight();
    destroy_pfx_volkrash(nullptr);
    _jqMemHeapParams params, none;
    jqMemHeapGetParams(wave_heap, &params);
    none = params;
    none.overflowAllowed = 0;
    jqMemHeapSetParams(wave_heap, &none);
    std::vector<void*> held;
    testing::internal::CaptureStderr();
    for (u32 size : {1u << 20, 1u << 16, 1u << 12, 256u, 16u})
        while (void* b = _jqMemMalloc(wave_heap, size, jqMEM_ALIGN_NONE))
            held.push_back(b);
    init_pfx_volkrash();
    testing::internal::GetCapturedStderr();
    for (void* b : held)
        _jqMemFree(b);
    jqMemHeapSetParams(wave_heap, &params);
    EXPECT_EQ(count_present(volkrash_blocks()), 0);

    qxobj* o = lone_object({0.0f, 1.0f, 0.0f});
    const s32 before = s32(effects_of(PID_YZU_3DP).size());
    for (s32 kind : {YZU_ICEBALL_TAIL, YZU_ICEBALL_MIST, YZU_ICESLIDE_MIST_VOLKRASH})
        EXPECT_EQ(start_qxpfx_3dp_efx(o, kind, -1, nullptr), nullptr) << kind;
    EXPECT_EQ(start_qxpfx_3dp_efx(o, YZU_ICEBALL_SHARDS, -1, nullptr), nullptr) << "a row with no tables at all";
    EXPECT_EQ(start_qxpfx_iceslide(o, YZU_ICESLIDE_TRAIL_VOLKRASH, -1), nullptr);
    EXPECT_EQ(s32(effects_of(PID_YZU_3DP).size()), before) << "nothing left behind";
    init_pfx_volkrash();
    EXPECT_NE(start_qxpfx_3dp_efx(o, YZU_ICEBALL_TAIL, -1, nullptr), nullptr);
}

// ---- ice ----

// The strip lies flat, laid three patches across the foot, and stays where it was laid.
TEST_F(YzuIce, TheIceSlideStripIsFlatThreeWideAndStill) {
    ice_fight();
    pfx* e = as_get<pfx*>(p2_pdata, [] { return start_qxpfx_iceslide(plyr_obj, YZU_ICESLIDE_TRAIL_ZIRVELA, 10); });
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->instance.iflags & PFXI_FIXED_AXES);
    EXPECT_EQ(e->instance.fixed_axes[0][0], 1.0f);
    EXPECT_EQ(e->instance.fixed_axes[1][2], 1.0f);
    const RwV3d a = vec_of(e, PFXPP_VEC3, 0), m = vec_of(e, PFXPP_VEC3, 1), b = vec_of(e, PFXPP_VEC3, 2);
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_NEAR(std::hypot(b.x - a.x, b.z - a.z), 0.3f, 1e-5f);
    EXPECT_EQ(a.y, 0.001f);
    // Across the foot: square to the fighter's facing.
    RwV3d f;
    uv_from_angle_y(&f, obj_of(p2_pdata)->ang.y);
    EXPECT_NEAR((b.x - a.x) * f.x + (b.z - a.z) * f.z, 0.0f, 1e-4f);
    run(2);
    ASSERT_GT(age_of(e, 0), 0.0f);
    const RwV3d laid = pos_of(e, 0);
    run(5);
    EXPECT_EQ(pos_of(e, 0).x, laid.x);
    EXPECT_EQ(pos_of(e, 0).y, laid.y);
    EXPECT_EQ(pos_of(e, 0).z, laid.z);
}

// A beam particle that flies past the victim's distance dies and is born again in the same
// tick; with the emitting flag cleared the beam ends when its particles are gone.
TEST_F(YzuIce, TheFreezeBeamRebirthsAndEndsOnItsFlag) {
    ice_fight();
    pfx* e = as_get<pfx*>(p2_pdata, [] { return start_zirvela_freeze_icebeam(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->user[BEAM_EMITTING].i, 1);
    run(8);
    ASSERT_GE(age_of(e, 0), 0.0f);
    // Particle 0 is far past the victim.
    pfx_instance* inst = &e->instance;
    auto* p = reinterpret_cast<RwV3d*>(pfx_f32_at(pfx_get_field(inst, -2, PFXRF_POSITION), inst->frames[0].stride, 0));
    *p = {30.0f, 1.0f, 30.0f};
    age_of(e, 0) = 5.0f;
    run(1);
    EXPECT_EQ(age_of(e, 0), 1.0f) << "reborn in the same tick";
    EXPECT_LT(std::hypot(pos_of(e, 0).x, pos_of(e, 0).z), 3.0f) << "at the hand";
    e->user[BEAM_EMITTING].i = 0;
    EXPECT_GT(run_until_gone(e, 60), 0);
}

class YzuIceMan : public YzuIce {
  protected:
    iceman_data* start() {
        iceman_data* d = as_get<iceman_data*>(p2_pdata, [] { return start_zirvela_freeze_galdreth_iceman(); });
        EXPECT_NE(d, nullptr);
        return d;
    }
    static bool shown(const iceman_data* d, s32 k) { return d->pieces[k]->pos.y > -500.0f; }
    static u8 alpha_of(qxobj* model, s32 stage) {
        RpAtomic* a = get_xth_atomic_from_clumps_list(model->clump[0], 8 - stage);
        RpGeometry* g = RpAtomicGetGeometry(a);
        return RpMaterialGetColor(RpGeometryGetMaterial(g, 0))->alpha;
    }
};

// The model's pieces are its sub-objects in order, and piece k's atomic is index 8 - k of the
// kit's atomic list (which runs backward against the model's order).
TEST_F(YzuIceMan, PieceKIsAtomicEightMinusK) {
    ice_fight();
    iceman_data* d = start();
    ASSERT_NE(d, nullptr);
    qxobj* model = reinterpret_cast<qxobj*>(qxitem_get(&d->model));
    for (s32 k = 0; k < ICEMAN_PIECES; ++k) {
        ASSERT_NE(d->pieces[k], nullptr);
        EXPECT_EQ(d->pieces[k]->atomic, get_xth_atomic_from_clumps_list(model->clump[0], 8 - k)) << k;
        EXPECT_FALSE(shown(d, k));
    }
    const RwV3d s = zirvela_freeze_size(p1_pdata->fighter_id); // the victim's
    EXPECT_EQ(d->pieces[0]->scale.x, s.x);
}

// Stage jumps show only the piece named; a piece fading from 9 reaches 180 on the 17th tick.
TEST_F(YzuIceMan, StagesShowOnePieceAndFadeIn) {
    ice_fight();
    iceman_data* d = start();
    ASSERT_NE(d, nullptr);
    qxobj* model = reinterpret_cast<qxobj*>(qxitem_get(&d->model));
    d->stage = 2;
    run(1);
    d->stage = 5;
    run(1);
    for (s32 k = 0; k < ICEMAN_PIECES; ++k)
        EXPECT_EQ(shown(d, k), k == 2 || k == 5) << k;
    d->stage = 1;
    std::vector<s32> alphas;
    for (s32 tick = 1; tick <= 17; ++tick) {
        run(1);
        alphas.push_back(alpha_of(model, 1));
    }
    EXPECT_LT(alphas[15], 180);
    EXPECT_EQ(alphas[16], 180);
    d->stage = 8;
    run(1);
    RpGeometry* g = RpAtomicGetGeometry(get_xth_atomic_from_clumps_list(model->clump[0], 0));
    EXPECT_EQ(RpGeometryGetFlags(g) & (rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR | rpGEOMETRYPRELIT),
              u32(rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR));
    EXPECT_EQ(alpha_of(model, 8), 255);
    d->stage = 9;
    run(2);
    EXPECT_EQ(find_qxproc_pid(PID_ZIRVELA_ICE), nullptr) << "stage 9 ends the process";
    EXPECT_NE(qxitem_get(&d->model), nullptr) << "the model stays";
}

// A mirrored victim gets pieces mirrored in x and turned the other way; fighter 23, who has no
// row, gets his ice at its own size.
TEST_F(YzuIceMan, MirroredAndRowlessVictims) {
    ice_fight();
    qxobj* victim = obj_of(p1_pdata);
    struct row {
        bool mirrored;
        s32 id;
        f32 sx, turn;
    };
    const f32 yaw = victim->ang.y;
    const RwV3d s19 = zirvela_freeze_size(19);
    for (const row& r : {row{false, 19, s19.x, -0.84f}, row{true, 19, -s19.x, 0.84f}, row{false, 23, 1.0f, -0.84f}}) {
        victim->state_flags = r.mirrored ? victim->state_flags | QXOBJ_MIRRORED : victim->state_flags & ~QXOBJ_MIRRORED;
        const s32 id = p1_pdata->fighter_id;
        p1_pdata->fighter_id = r.id;
        iceman_data* d = start();
        p1_pdata->fighter_id = id;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->flipped != 0, r.mirrored);
        EXPECT_FLOAT_EQ(d->pieces[3]->scale.x, r.sx) << r.id << r.mirrored;
        EXPECT_NEAR(d->pieces[3]->ang.y, yaw + r.turn, 1e-5f);
        if (r.id == 23) {
            EXPECT_EQ(d->pieces[3]->scale.y, 1.0f);
        }
    }
    victim->state_flags &= ~QXOBJ_MIRRORED;
}

// The ice body carries the chest pieces on bone 6; the shatter takes away pieces 4 to 7 only.
TEST_F(YzuIceMan, TheShatterRemovesTheChestPiecesOnly) {
    ice_fight();
    iceman_data* d = start();
    ASSERT_NE(d, nullptr);
    for (s32 k = 0; k < ICEMAN_PIECES; ++k) {
        d->stage = k;
        run(1);
    }
    std::vector<RwV3d> placed;
    for (s32 k = 0; k < ICEMAN_PIECES; ++k)
        placed.push_back(d->pieces[k]->pos);
    icebody_data* b = as_get<icebody_data*>(p2_pdata, [d] { return start_zirvela_freeze_galdreth_icebody(d); });
    ASSERT_NE(b, nullptr);
    run(2);
    qxobj* victim = obj_of(p1_pdata);
    const RwV3d chest = force_calc_bone_world_mat(victim, 6)->world.pos;
    const RwMatrix* m = RwFrameGetMatrix(d->pieces[5]->frame);
    EXPECT_NEAR(m->pos.x, chest.x, 0.05f) << "rides the chest";
    EXPECT_NEAR(m->pos.y, chest.y, 0.05f);
    b->shatter = 1;
    run(1);
    for (s32 k = 0; k < ICEMAN_PIECES; ++k) {
        const f32 expected = k >= 4 && k <= 7 ? -1000.0f : placed[size_t(k)].y;
        EXPECT_EQ(d->pieces[k]->pos.y, expected) << k;
    }
    qxobj* dust = as_get<qxobj*>(p2_pdata, [] { return start_zirvela_freeze_galdreth_icebody_floor(); });
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->oid, OID_YZU_DUMMY);
}

// ---- the fight ----

// Fighter 19 against fighter 11 in the ice palace: both slide on ice, 19's ice ball flies with
// its tail and mist, a thawed fighter throws shards, and 11's finishing effects run in their
// order as a top process would: the magic, the beam, the ice man piece by piece, the ice body,
// the floor burst and the shatter. The frames at each step; two runs give the same ones.
class YzuIceFight : public YzuIce {
  protected:
    std::vector<std::vector<u8>> frames_;
    void grab(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame("yzu_ice_" + name, &rgb, &w, &h));
        frames_.push_back(std::move(rgb));
    }
    static std::vector<std::string> trail_names(qxobj* o) {
        std::vector<std::string> out;
        for (pfx* e : effects_of(PID_YZU_3DP))
            if (yzu_obj(e) == o && e->instance.name) out.emplace_back(e->instance.name);
        return out;
    }
    void play() {
        frames_.clear();
        reseed();
        ice_fight();
        const s32 before = s32(effects_of(PID_YZU_3DP).size());
        reseed();
        ASSERT_TRUE(as(p1_pdata, [] { start_zirvela_iceslide(); }));
        reseed();
        ASSERT_TRUE(as(p2_pdata, [] { start_zirvela_iceslide(); }));
        EXPECT_EQ(s32(effects_of(PID_YZU_3DP).size()), before + 8) << "two strips and two mists each";
        run(30);
        grab("slide");
        reseed();
        ASSERT_TRUE(as(p1_pdata, [] { start_3d_projectile_iceball(); }));
        run(6);
        qxproc* ball = find_qxproc_pid(PID_3D_PROJECTILE);
        ASSERT_NE(ball, nullptr);
        auto* bd = reinterpret_cast<qxpdata_3d_projectile*>(pdata_of_proc(ball));
        qxobj* bo = reinterpret_cast<qxobj*>(qxitem_get(&bd->obj));
        ASSERT_NE(bo, nullptr);
        const std::vector<std::string> names = trail_names(bo);
        EXPECT_EQ(names.size(), 2u);
        grab("ball");
        run(60);
        const s32 shards = s32(effects_of(PID_YZU_SHARDS).size());
        reseed();
        ASSERT_TRUE(as(p2_pdata, [] { start_iceball_unfreeze_shards(get_shared_art_section_for_player(p1_proc)); }));
        EXPECT_EQ(s32(effects_of(PID_YZU_SHARDS).size()), shards + 1);
        run(12);
        grab("thaw");
        reseed();
        ASSERT_TRUE(as(p2_pdata, [] { EXPECT_GT(start_qxpfx_attract_to_plyr(YZU_ICE_MAGIC_ZIRVELA, 26), 0); }));
        run(40);
        grab("magic");
        reseed();
        pfx* beam = as_get<pfx*>(p2_pdata, [] { return start_zirvela_freeze_icebeam(); });
        ASSERT_NE(beam, nullptr);
        run(20);
        grab("beam");
        beam->user[BEAM_EMITTING].i = 0;
        reseed();
        iceman_data* d = as_get<iceman_data*>(p2_pdata, [] { return start_zirvela_freeze_galdreth_iceman(); });
        ASSERT_NE(d, nullptr);
        for (s32 k = 0; k < ICEMAN_PIECES; ++k) {
            d->stage = k;
            run(6);
            if (k == 4) grab("man_half");
        }
        grab("man");
        reseed();
        icebody_data* b = as_get<icebody_data*>(p2_pdata, [d] { return start_zirvela_freeze_galdreth_icebody(d); });
        ASSERT_NE(b, nullptr);
        reseed();
        ASSERT_NE(as_get<qxobj*>(p2_pdata, [] { return start_zirvela_freeze_galdreth_icebody_floor(); }), nullptr);
        run(20);
        b->shatter = 1;
        d->stage = 9;
        run(10);
        grab("shatter");
        EXPECT_EQ(find_qxproc_pid(PID_ZIRVELA_ICE), nullptr) << "the ice body ends at the shatter";
    }
};

TEST_F(YzuIceFight, SlidesIceBallThawAndTheFinishingEffects) {
    play();
    if (HasFatalFailure()) return;
    const std::vector<std::vector<u8>> first = frames_;
    TearDown();
    SetUp();
    play();
    ASSERT_EQ(frames_.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(frames_[i] == first[i]) << "frame " << i;
}

} // namespace
