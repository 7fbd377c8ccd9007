// The fighter effect family's table, user words and loop blocks, then its shared smokes, each on
// hand-placed objects run by the kernel's process walk.
#include "ZypFixture.h"

#include "effects/blood.h"
#include "effects/zol.h"
#include "effects/zol_smoke.h"
#include "fight/game.h"
#include "kernel/qx_proc.h"

#include <cstring>
#include <vector>

namespace {

// ---- the table ----

TEST(ZolTable, EveryRowLeavesTextureToItsStarterAndHasNoEngineMotion) {
    for (s32 r = 0; r < IZK_PFX_ROWS; ++r) {
        const pfx_template& t = izk_pfx_table[r];
        SCOPED_TRACE(r);
        EXPECT_TRUE(t.flags & PFXT_CALLER_TEXTURE);
        EXPECT_EQ(t.lifetime, r == 0 ? 25 : 0);
        EXPECT_FALSE(t.kill_x_on || t.kill_y_on || t.kill_z_on);
        EXPECT_EQ(t.accel_x, 0.0f);
        EXPECT_EQ(t.accel_y, 0.0f);
        EXPECT_EQ(t.accel_z, 0.0f);
        EXPECT_EQ(t.camera_space, 0);
        EXPECT_LE(t.birth_rate, t.capacity);
        EXPECT_EQ(t.builder != nullptr, r == 1);
    }
    // Spot rows across the table, so a shifted row shows.
    struct spot {
        s32 row;
        u32 flags, render, props;
        s32 births, capacity;
        f32 alpha;
    };
    const spot spots[] = {{0, 4, 0x222, 0x3, 10, 250, 175}, {1, 5, 0x72, 0x2, 5, 55, 255},
                          {27, 5, 0x32, 0x43, 50, 150, 0},  {35, 4, 0x232, 0x3, 20, 1000, 255},
                          {66, 4, 0x32, 0xD3, 2, 30, 255},  {71, 4, 0x232, 0x3, 1, 150, 255}};
    for (const spot& s : spots) {
        const pfx_template& t = izk_pfx_table[s.row];
        SCOPED_TRACE(s.row);
        EXPECT_EQ(t.flags, s.flags);
        EXPECT_EQ(t.render_mask, s.render);
        EXPECT_EQ(t.prop_mask, s.props);
        EXPECT_EQ(t.birth_rate, s.births);
        EXPECT_EQ(t.capacity, s.capacity);
        EXPECT_EQ(t.alpha, s.alpha);
    }
}

TEST(ZolTable, TheSplatBuilderLaysQuadsFlatAndNudgesThemDown) {
    pfx_instance inst{};
    izk_pfx_table[1].builder(&inst);
    EXPECT_TRUE(inst.iflags & PFXI_FIXED_AXES);
    const f32 want[2][3] = {{1, 0, 0}, {0, 0, 1}};
    for (s32 a = 0; a < 2; ++a)
        for (s32 k = 0; k < 3; ++k)
            EXPECT_EQ(inst.fixed_axes[a][k], want[a][k]);
    EXPECT_FLOAT_EQ(inst.z_nudge, -0.05f);
}

// ---- pure loop blocks ----

TEST(ZolLoop, TheFourRoomFormsAtTheirEdge) {
    pfx_instance inst{};
    inst.capacity = 10;
    inst.live_count = 6; // after removals; the tick began with 8
    struct row {
        zol_room_form form;
        s32 last_pass, first_fail;
    };
    const row rows[] = {{ZOL_ROOM_START, 1, 2},
                        {ZOL_ROOM_START_PLUS1, 2, 3},
                        {ZOL_ROOM_AFTER, 3, 4},
                        {ZOL_ROOM_AFTER_PLUS1, 4, 5}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.form));
        EXPECT_TRUE(zol_room(&inst, r.form, 8, r.last_pass));
        EXPECT_FALSE(zol_room(&inst, r.form, 8, r.first_fail));
    }
}

TEST(ZolLoop, BirthsAreAllOrNone) {
    pfx_instance inst{};
    inst.capacity = 10;
    inst.live_count = 7;
    EXPECT_EQ(zol_births(&inst, 4), -1);
    EXPECT_EQ(inst.live_count, 7); // never cut down to the room left
    EXPECT_EQ(zol_births(&inst, 3), 7);
    EXPECT_EQ(inst.live_count, 10);
    EXPECT_EQ(zol_births(&inst, 0), 10);
    EXPECT_EQ(zol_births(&inst, -1), -1);
}

TEST(ZolLoop, FadeStepsAt50HzAndFadesNeverWrap) {
    game_speed = 1.2f;
    const s32 k[] = {2, 3, 4, 5, 7, 10, 30};
    const s32 want[] = {2, 3, 4, 6, 8, 12, 36};
    for (size_t i = 0; i < std::size(k); ++i)
        EXPECT_EQ(zol_step(f32(k[i])), want[i]) << k[i];
    game_speed = 1.0f;

    u8 glow = 20;
    EXPECT_TRUE(zol_fade(glow, 30, 2)); // dies on its first fade of 30
    EXPECT_EQ(glow, 20);                // nothing stored, no wrap to 246
    u8 a = 100;
    EXPECT_FALSE(zol_fade(a, 30, 40));
    EXPECT_EQ(a, 70);
    EXPECT_TRUE(zol_fade(a, 30, 40)); // 40 is at the floor
    EXPECT_EQ(zol_byte_add(250, 10), 4); // a named byte addition stays one
}

TEST(ZolLoop, UnitVectorOfZeroIsZero) {
    const RwV3d z = zol_unit({0, 0, 0});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
    const RwV3d u = zol_unit({3, 0, 4});
    EXPECT_FLOAT_EQ(u.x, 0.6f);
    EXPECT_FLOAT_EQ(u.z, 0.8f);
}

TEST(ZolLoop, AdjustColorsNeverPassesTheEnd) {
    struct row {
        s32 kind;
        u8 in[4], out[4];
    };
    const row rows[] = {
        {0, {255, 255, 255, 255}, {255, 255, 255, 250}}, // only alpha moves
        {0, {255, 255, 255, 3}, {255, 255, 255, 0}},     // a fall past 0 gives 0
        {2, {20, 13, 5, 200}, {7, 0, 0, 187}},           // all four fall by 13, held at 0
        {3, {255, 255, 255, 2}, {255, 255, 255, 0}},
        {4, {10, 20, 30, 0}, {10, 20, 30, 0}},           // at the end: stays
    };
    for (const row& r : rows) {
        u8 c[4];
        std::memcpy(c, r.in, 4);
        adjust_colors(c, r.kind);
        EXPECT_EQ(std::memcmp(c, r.out, 4), 0) << r.kind << " " << int(c[0]) << "," << int(c[3]);
    }
    u8 c[4] = {1, 2, 3, 4};
    adjust_colors(c, SMOKE_KINDS); // outside the table: untouched
    adjust_colors(c, -1);
    EXPECT_EQ(c[3], 4);
}

TEST(ZolVordask, OnlyTheBuiltIdsStartAnything) {
    const u32 bound[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                         24, 25, 26, 27, 28, 29, 30, 31, 33};
    for (u32 id = 0; id < 40; ++id) {
        const bool want = std::find(std::begin(bound), std::end(bound), id) != std::end(bound);
        EXPECT_EQ(vordask_id_bound(id), want) << id;
    }
    EXPECT_FALSE(vordask_id_bound(0xFFFFFFFFu)); // a negative script argument
}

// ---- on effects run by the process walk ----

class Zol : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        saved_p1_ = p1_obj;
        saved_p2_ = p2_obj;
        saved_r1_ = p1_pdata;
        saved_r2_ = p2_pdata;
        p1_pdata = p2_pdata = nullptr; // no fighter records: the dead test reads the hidden flag
        current_bgnd = -1;
        for (smoke_kind& k : gSmokeTable)
            k.obj = nullptr, k.prev_emission = {0, 0, 0};
        qxitem_clear(&p1_acid_smoke_item);
        qxitem_clear(&p2_acid_smoke_item);
        f_round_over = 0;
    }
    void TearDown() override {
        p1_obj = saved_p1_;
        p2_obj = saved_p2_;
        p1_pdata = saved_r1_;
        p2_pdata = saved_r2_;
        qxitem_clear(&p1_acid_smoke_item);
        qxitem_clear(&p2_acid_smoke_item);
        for (smoke_kind& k : gSmokeTable)
            k.obj = nullptr;
        ZypTest::TearDown();
    }
    // A fighter-like object: 40 bones at the object's position, the id of player n.
    qxobj* fighter(s32 n, RwV3d at = {0, 1, 0}) {
        qxobj* o = boned_object(40);
        o->oid = n == 1 ? 0x1001 : 0x1002;
        o->pos = at;
        RwFrameGetMatrix(o->frame)->pos = at;
        (n == 1 ? p1_obj : p2_obj) = o;
        return o;
    }
    static pfx* running(u32 pid) { return zol_find(pid); }
    static u8 alpha(pfx* e, s32 i, s32 frame = -2) {
        return reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i, frame))[3];
    }
    static RwV3d pos(pfx* e, s32 i, s32 frame = -2) {
        const f32* p = field(e, PFXRF_POSITION, i, frame);
        return {p[0], p[1], p[2]};
    }
    // Sets particle i in the current frame (the next tick's previous one).
    static void plant(pfx* e, s32 i, RwV3d at, u8 a, f32 tag) {
        f32* p = field(e, PFXRF_POSITION, i);
        p[0] = at.x, p[1] = at.y, p[2] = at.z;
        u8* c = reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i));
        c[0] = c[1] = c[2] = c[3] = a;
        *field(e, PFXRF_SIZE, i) = 0.7f;
        f32* v = velocity(e, i);
        v[0] = v[1] = v[2] = 0.0f;
        age(e, i) = tag;
    }
    static s32 splats() {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&bleed_splat_pfx_list); p; p = next_qxptr(p))
            if (p->object && p->object->vtbl == &vtbl_pfx)
                n += reinterpret_cast<pfx*>(p->object)->instance.live_count;
        return n;
    }
    // Ticks until no process of the id is left, at most max; true when it went.
    static bool run_until_gone(u32 pid, s32 max) {
        for (s32 t = 0; t < max; ++t) {
            if (!zol_find(pid)) return true;
            tick();
        }
        return !zol_find(pid);
    }
    qxobj* saved_p1_ = nullptr;
    qxobj* saved_p2_ = nullptr;
    qxpdata_plyr* saved_r1_ = nullptr;
    qxpdata_plyr* saved_r2_ = nullptr;
};

TEST_F(Zol, StartingStepsOfAMember) {
    plyr_obj = fighter(1);
    vordask_function(19);
    pfx* e = running(0xA02C);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sort_bias, -1000.0f);
    EXPECT_EQ(e->instance.spawn.birth_rate, 12);
    EXPECT_EQ(e->instance.capacity, 360);
    EXPECT_EQ(user_float<0>(e), 100.0f);
    EXPECT_EQ(user_float<1>(e), 50.0f);
    EXPECT_EQ(user_obj(e), plyr_obj);
    EXPECT_EQ(e->instance.flipbook.loop, 0);
    // The user words live where the family numbers them.
    EXPECT_EQ(&user_int<0>(e), &e->user[2].i);
    EXPECT_EQ(&user_int<3>(e), &e->user[5].i);
    EXPECT_EQ(&user_float<4>(e), &e->user[10].f);
    set_user_point(e, {1, 2, 3});
    EXPECT_EQ(e->user[13].f, 3.0f);
    zol_set_rates(e, 4, 999); // never raised
    EXPECT_EQ(e->instance.capacity, 360);
}

// Binding to an object never makes the effect its owner, and an effect's own frame object is
// destroyed through its weak reference: ending the effect afterwards finds it gone.
TEST_F(Zol, BoundObjectsOutliveTheirEffectsAndOwnObjectsDieOnce) {
    qxobj* o = fighter(1);
    pfx* e = zol_create(0xA025, idle_run, 51);
    ASSERT_NE(e, nullptr);
    zol_bind_to_obj(e, o);
    EXPECT_FALSE(e->flags & PFX_OWNS_EMITTER_OBJ);
    qxitem held = {};
    qxitem_set(&held, &o->header);
    qxhdr_destroy(qxitem_get(&e->proc));
    tick(4);
    EXPECT_TRUE(alive(held)) << "the fighter did not die with the effect";

    pfx* own = zol_create(0xA002, idle_run, IZK_FATMAN_BARF_SPLAT); // flag 1: a frame object
    ASSERT_NE(own, nullptr);
    qxitem frame = own->emitter_obj;
    ASSERT_TRUE(alive(frame));
    zol_destroy_own_obj(own);
    EXPECT_FALSE(alive(frame));
    qxhdr_destroy(qxitem_get(&own->proc)); // the engine's destroy finds nothing left to end
    tick(4);
    EXPECT_EQ(zol_find(0xA002), nullptr);
}

TEST_F(Zol, IdsOutsideTheTableDoNothing) {
    plyr_obj = fighter(1);
    fighter(2);
    for (u32 id : {32u, 34u, 1000u, 0xFFFFFFFFu})
        vordask_function(id);
    EXPECT_TRUE(effects().empty());
}

TEST_F(Zol, RemovalCopiesTheLastParticleRetestedOrUpdated) {
    plyr_obj = fighter(1);
    start_bone_smoke_trail(4);
    pfx* e = running(0xA02B);
    ASSERT_NE(e, nullptr);
    e->instance.live_count = 4;
    for (s32 i = 0; i < 4; ++i)
        plant(e, i, {f32(i), 1, 0}, u8(100 + i), f32(i));
    pfx_frame_begin(&e->instance); // what was planted is the previous frame now
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE,
                          PFXPM_VELOCITY | PFXPM_AGE);
    ASSERT_TRUE(w.ok);
    struct run {
        zol_moved moved;
        std::vector<s32> tested, kept;
    };
    for (run r : {run{ZOL_MOVED_RETESTED, {0, 1, 1, 2}, {0, 1, 2}},
                  run{ZOL_MOVED_UPDATED, {0, 1, 2}, {0, 1, 2}}}) {
        e->instance.live_count = 4;
        for (s32 i = 0; i < 4; ++i) { // the previous frame afresh
            f32* p = pfx_f32_at(w.pos0, w.rs, i);
            p[0] = f32(i);
            w.colour0(i)[3] = u8(100 + i);
            w.age_of(i) = f32(i);
        }
        std::vector<s32> tested, kept;
        // The middle particle (1) dies; the last moves into its slot.
        zol_walk(
            w, r.moved,
            [&](s32 i) {
                tested.push_back(i);
                return w.age_of(i) == 1.0f;
            },
            [&](s32 i) { kept.push_back(i); });
        EXPECT_EQ(tested, r.tested);
        EXPECT_EQ(kept, r.kept);
        EXPECT_EQ(e->instance.live_count, 3);
        EXPECT_EQ(w.age_of(1), 3.0f); // the last particle's properties
        EXPECT_EQ(w.at0(1)[0], 3.0f); // and its previous render data
        EXPECT_EQ(w.colour0(1)[3], 103);
    }
    // The last particle removed: copied onto itself, the count falls and the walk ends.
    std::vector<s32> kept;
    zol_walk(
        w, ZOL_MOVED_UPDATED, [&](s32 i) { return i == 2; }, [&](s32 i) { kept.push_back(i); });
    EXPECT_EQ(kept, (std::vector<s32>{0, 1}));
    EXPECT_EQ(e->instance.live_count, 2);
}

TEST_F(Zol, AMissingFieldHaltsTheEffectWithoutAWrite) {
    plyr_obj = fighter(1);
    // Row 13 has no velocity: the trail's routine cannot run on it.
    pfx* e = nullptr;
    ASSERT_TRUE(create_pfx(0xA02B, 0xA02B, pfx_attach_smoke_to_bone_proc, &e, &izk_pfx_table[13]));
    ASSERT_NE(e, nullptr);
    user_float<1>(e) = 10.0f;
    user_float<0>(e) = 10.0f;
    set_user_obj(e, plyr_obj);
    e->instance.live_count = 3;
    const u32 bytes = pfx_particle_memory_size(&e->instance);
    const std::vector<u8> before(e->particle_memory, e->particle_memory + bytes);
    pfx* const saved = apfx;
    apfx = e;
    EXPECT_EQ(pfx_attach_smoke_to_bone_proc(), -1.0f);
    apfx = saved;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), e->particle_memory));
    EXPECT_EQ(e->instance.live_count, 3);
    EXPECT_FALSE(pfx_reports().empty());
}

TEST_F(Zol, ZeroBirthsMakeNothingAndAnEmptyTrailEndsThatTick) {
    plyr_obj = fighter(1);
    start_bone_smoke_trail(4);
    pfx* e = running(0xA02B);
    ASSERT_NE(e, nullptr);
    e->instance.spawn.birth_rate = 0;
    tick();
    EXPECT_EQ(running(0xA02B), nullptr);
}

TEST_F(Zol, TrailGetsOneOrTwoParticlesATick) {
    qxobj* o = fighter(1, {0, 1, 0});
    plyr_obj = o;
    start_bone_smoke_trail(4); // births 1
    pfx* e = running(0xA02B);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gSmokeTable[4].obj, o);
    tick();
    ASSERT_EQ(e->instance.live_count, 1); // odd: one, and the emission point kept
    EXPECT_FLOAT_EQ(gSmokeTable[4].prev_emission.x, 0.0f);
    o->pos = {1, 1, 0};
    tick();
    ASSERT_EQ(e->instance.live_count, 3); // even after adding: a midpoint and one at the bone
    EXPECT_FLOAT_EQ(pos(e, 1).x, 0.5f);
    EXPECT_FLOAT_EQ(pos(e, 2).x, 1.0f);
    EXPECT_FLOAT_EQ(pos(e, 1).y, 1.0f);
    // The first particle rose by the kind's rise unscaled, its size grew toward 0.7.
    game_speed = 1.2f;
    tick();
    EXPECT_EQ(e->instance.live_count, 5);
    EXPECT_FLOAT_EQ(pos(e, 0).y, 1.0f); // kind 4 has no rise
    EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 0), 0.6f + 0.02f + 0.02f * 1.2f);
}

TEST_F(Zol, Kind2DiesAtAlpha21BeforeAnyChannelWraps) {
    plyr_obj = fighter(1);
    start_bone_smoke_trail(2);
    pfx* e = running(0xA02B);
    ASSERT_NE(e, nullptr);
    user_float<1>(e) = 0.0f; // no emission: watch one particle
    e->instance.live_count = 1;
    plant(e, 0, {0, 1, 0}, 34, 0.0f);
    tick();
    ASSERT_EQ(e->instance.live_count, 1);
    EXPECT_EQ(alpha(e, 0), 21); // all four channels fell by 13
    EXPECT_EQ(reinterpret_cast<u8*>(field(e, PFXRF_COLOR, 0))[0], 21);
    tick(); // 21 <= 13 + 10: gone, not faded to 8
    EXPECT_EQ(running(0xA02B), nullptr);
}

TEST_F(Zol, BodySmokeAlternatesSegmentSetsAndSurvivesItsObject) {
    qxobj* o = fighter(1);
    // Segment 0 runs from bone 24 (set 0) or bone 15 (set 1) to bone 20, the object's origin.
    o->bones[24].pos = {5, 0, 0};
    o->bones[15].pos = {-5, 0, 0};
    start_body_smoke(o, 3.0f);
    pfx* e = running(0xA02C);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(user_int<0>(e), 0);
    tick();
    EXPECT_EQ(e->instance.live_count, 12);
    EXPECT_EQ(user_int<0>(e), 1);
    EXPECT_GE(pos(e, 0).x, -0.121f); // on set 0's segment, within its 0.12 spread
    tick();
    EXPECT_EQ(e->instance.live_count, 24);
    EXPECT_EQ(user_int<0>(e), 0);
    EXPECT_LE(pos(e, 12).x, 0.121f); // on set 1's
    // The followed object goes mid-emission: no more births, no crash, the smoke fades out.
    qxhdr_destroy(&o->header);
    p1_obj = nullptr;
    tick();
    EXPECT_LE(e->instance.live_count, 24);
    tick(100);
    EXPECT_EQ(running(0xA02C), nullptr);
}

TEST_F(Zol, AcidSmokeRunsThroughItsStatuses) {
    qxobj* o = fighter(1);
    start_buddah_acid_smoke(o);
    pfx* e = zol_handle(p1_acid_smoke_item);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(buddah_acid_smoke_status(o), ACID_SMOKE_IDLE);
    start_buddah_acid_smoke(o); // a second start while it lives makes nothing
    EXPECT_EQ(effects().size(), 1u);
    tick(2);
    EXPECT_EQ(e->instance.live_count, 0); // idle: no births
    update_buddah_acid_smoke_status(o, ACID_SMOKE_BIRTHS);
    tick(3);
    EXPECT_EQ(e->instance.live_count, 3);
    EXPECT_EQ(user_int<2>(e), 1); // the pair of segments changed after two ticks
    update_buddah_acid_smoke_status(o, ACID_SMOKE_IDLE);
    tick(5);
    EXPECT_EQ(e->instance.live_count, 3);
    update_buddah_acid_smoke_status(o, ACID_SMOKE_STOP);
    ASSERT_TRUE(run_until_gone(0xA047, 400));
    EXPECT_EQ(qxitem_get(&p1_acid_smoke_item), nullptr);
    // Updates on an empty and on a stale handle do nothing.
    update_buddah_acid_smoke_status(o, ACID_SMOKE_BIRTHS);
    EXPECT_EQ(buddah_acid_smoke_status(o), -1);
    update_buddah_acid_smoke_status(nullptr, ACID_SMOKE_BIRTHS);
}

TEST_F(Zol, AcidSmokeOnADeadFighterEndsAtOnce) {
    qxobj* o = fighter(2);
    o->state_flags |= QXOBJ_HIDDEN;
    start_buddah_acid_smoke(o);
    ASSERT_NE(zol_handle(p2_acid_smoke_item), nullptr);
    update_buddah_acid_smoke_status(o, ACID_SMOKE_BIRTHS);
    tick();
    EXPECT_EQ(zol_find(0xA047), nullptr);
    EXPECT_EQ(qxitem_get(&p2_acid_smoke_item), nullptr);
}

TEST_F(Zol, SpitBelowTheFloorIsGoneInItsFirstTickWithOneSplat) {
    qxobj* o = fighter(1, {0, -0.5f, 0});
    start_spit(o, 0x80E30013, 0x80E30016, nullptr);
    pfx* e = running(0xA02D);
    ASSERT_NE(e, nullptr);
    tick();
    const s32 born = e->instance.live_count;
    ASSERT_EQ(born, 10);
    EXPECT_EQ(age(e, 0), 0.0f);
    const u8 grey = reinterpret_cast<u8*>(field(e, PFXRF_COLOR, 0))[0];
    EXPECT_EQ(grey, 150); // the acid splat's drops are grey
    const s32 before = splats();
    user_float<1>(e) = 0.0f; // no more births
    tick();
    EXPECT_EQ(splats() - before, born); // one splat per drop
    EXPECT_EQ(running(0xA02D), nullptr);
}

TEST_F(Zol, SpitFallsWithoutAgeing) {
    qxobj* o = fighter(1, {0, 1.5f, 0});
    start_spit(o, 0x80E30013, 0x80E30016, nullptr);
    pfx* e = running(0xA02D);
    ASSERT_NE(e, nullptr);
    tick();
    const f32 vy = velocity(e, 0)[1];
    tick();
    EXPECT_FLOAT_EQ(velocity(e, 0)[1], vy - 0.005f);
    EXPECT_EQ(age(e, 0), 0.0f);
    EXPECT_EQ(e->instance.live_count, 20); // two ticks of emission, then none
    tick();
    EXPECT_EQ(e->instance.live_count, 20);
}

TEST_F(Zol, GetupDustSpreadsOnTheFloorAtAFist) {
    qxobj* o = fighter(1, {2, 1, 3});
    plyr_obj = o;
    start_getup_fist_smoke();
    pfx* e = running(0xA044);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(user_int<0>(e), 37);
    tick();
    ASSERT_EQ(e->instance.live_count, 10);
    for (s32 i = 0; i < 10; ++i) {
        const RwV3d p = pos(e, i);
        EXPECT_EQ(p.y, 0.01f);
        EXPECT_NEAR(p.x, 2.0f, 0.05f);
        const f32* v = velocity(e, i);
        EXPECT_LE(v[0] * v[0] + v[2] * v[2], 0.03f * 0.03f + 1e-6f);
    }
    tick(2);
    EXPECT_EQ(e->instance.live_count, 30); // three ticks of emission fill it
    ASSERT_TRUE(run_until_gone(0xA044, 200));
}

} // namespace
