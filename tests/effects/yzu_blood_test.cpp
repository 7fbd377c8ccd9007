// Blood and sweat thrown off fighters: glops and their chunks, clumps in the hands, growing
// pools, the spurt builders, the bit-mask entry points, bursts and gore shards; one gore table
// over every blood starter; and a fight with scripted hits. With GAME_TEST_DUMP the fight's
// frames are written as yzu_blood_<level>_<tick>.tga.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu.h"
#include "effects/zyp_shards.h"
#include "frontend/journey_mode.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "opponent/ai_hit_fx.h"
#include "rig/bone_hierarchy.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace {

using fxtest::age_of;
using fxtest::effects_of;
using fxtest::pos_of;

// Particle data lies in interleaved records, so the field's base pointer is stepped by the record
// size to reach particle i. The vector is returned by value, so changing the result leaves the
// particle alone, and i is not checked against the capacity.
RwV3d velocity_of(pfx* e, s32 i) {
    pfx_instance* inst = &e->instance;
    return *reinterpret_cast<RwV3d*>(pfx_f32_at(pfx_get_field(inst, -2, PFXPP_VELOCITY),
                                                pfx_get_struct_size(inst, PFXPP_VELOCITY), i));
}

// The tests compare this count before and after a step, because splats of an earlier case may
// still be live when the next one starts.
s32 splats() {
    return fxtest::live(&bleed_splat_pfx_list);
}

// Walks the foreground objects and counts those marked as decals. Entries without an object or an
// instance are passed over before the cast, since the cast and the read of oid need a real object
// behind the pointer.
s32 decals_alive() {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&fgnd_qxobj_list); p; p = next_qxptr(p))
        if (p->object && p->object->instance &&
            reinterpret_cast<qxobj*>(p->object)->oid == OID_DECAL)
            ++n;
    return n;
}

// Holds the helpers shared by the blood tests. They start a clump by hand, wait for a kind of
// effect to die out, and set the globals that name the fighter being worked on.
class YzuBlood : public fxtest::EffectsFixture {
  protected:
    // The clump as the script effects will start it: row 8 on the object, in the mode, with the
    // fighter's blood; like all blood, not below the glops' gore gate.
    static pfx* start_clump(qxobj* o, s32 mode, s32 capacity) {
        const pfx_template& row = pfx_yzu_table[YZU_BLOOD_HANDS_CLUMP];
        // A closed gate returns null before anything is made. The fight at level 0 calls this
        // helper too and relies on it to see no clump on any tick.
        if (!blood_gate_open(BLOOD_GATE_GLOPS)) return nullptr;
        pfx* e = nullptr;
        if (!pfx_create_raw_userdata(0, 0, capacity, row.render_mask, row.prop_mask, nullptr,
                                     PID_YZU_CLUMP, p_qxpfx_blood_clump_run, &e))
            return nullptr;
        // The texture comes from player 2's blood whatever object the clump is put on, so a lone
        // object can carry a clump as well.
        yzu_set_row_texture(e, row, p2_pdata);
        e->instance.iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
        e->instance.global_size = row.global_size;
        e->sort_bias = -256.0f;
        e->user[YZU_CLUMP_MODE].i = mode;
        // The effect gets a pointer to the shared table, not a copy, so the table has to exist as
        // long as the clump does.
        e->user[YZU_VECTORS].p = plyr_blood_clump_sphere;
        // The object is tied to the effect here. That tie is how a clump ends by itself on the
        // next pass after its object is destroyed.
        pfx_user_item_set(e, YZU_OBJ, &o->header);
        return e;
    }
    // Runs until no effect of the pid is left; the passes taken, or -1.
    s32 run_until_gone(u32 pid, s32 most) {
        // A pass is run before the list is looked at, so the result is at least 1, even if no such
        // effect was there at the call. Callers test for a result above 0, which also catches the
        // -1 for effects that outlived the limit.
        for (s32 pass = 1; pass <= most; ++pass) {
            run(1);
            if (effects_of(pid).empty()) return pass;
        }
        return -1;
    }
    // The bit-mask entry points take no fighter, so a test names him through these two globals
    // first. They are set together so that the data and the object belong to the same fighter.
    void as_fighter(qxpdata_plyr* r) {
        plyr_pdata = r;
        plyr_obj = obj_of(r);
    }
};

// ---- the rows ----

TEST(YzuBloodRows, TheGlopClumpSplatAndSpurtRowsHoldTheirColumns) {
    // Each line holds the expected columns of one row. The floats are compared exactly, so a row's
    // value has to round to the same f32 as the literal here.
    struct c {
        s32 row, capacity, births;
        f32 size, accel_y;
        u32 kind;
        s32 life;
        u32 render, props;
    } rows[] = {
        {YZU_BLOOD_GLOP, 15, 3, 0.13f, -0.002f, 2, 5, 0x32, 0x3},
        {YZU_BLOOD_GLOP_CHUNKS, 4, 10, 0.13f, -0.003f, 2, 5, 0x2, 0x3},
        {YZU_BLOOD_HANDS_CLUMP, 50, 50, 0.06f, -0.003f, 3, 0, 0x2, 0x0},
        {YZU_BLEED_SPURT, 64, 2, 0.2f, -0.001f, 4, 16, 0x32,
         PFXPM_VELOCITY | PFXPM_AGE | PFXPM_VEC3 | PFXPM_INT7},
        {YZU_BLEED_SPURT_LONG, 128, 2, 0.1f, -0.004f, 4, 16, 0x32,
         PFXPM_VELOCITY | PFXPM_AGE | PFXPM_VEC3 | PFXPM_INT7},
    };
    for (const c& k : rows) {
        SCOPED_TRACE(k.row);
        const pfx_template& r = pfx_yzu_table[k.row];
        EXPECT_EQ(r.capacity, k.capacity);
        EXPECT_EQ(r.birth_rate, k.births);
        EXPECT_EQ(r.global_size, k.size);
        EXPECT_EQ(r.accel_y, k.accel_y);
        EXPECT_TRUE(yzu_blood_kind_art(r));
        EXPECT_EQ(r.texture_art, k.kind);
        EXPECT_EQ(r.lifetime, k.life);
        EXPECT_EQ(r.render_mask, k.render);
        EXPECT_EQ(r.prop_mask, k.props);
    }
    const pfx_template& splat = pfx_yzu_table[YZU_GLOP_SPLAT];
    EXPECT_EQ(splat.texture_art, u32(BLOOD_KIND_SPLAT));
    EXPECT_EQ(yzu_splat_start_size(splat), 0.5f);
    EXPECT_EQ(yzu_splat_target_size(splat), 0.75f);
    EXPECT_EQ(splat.alpha, 255.0f);
    // The order of the four bones matters to the clump modes. Mode 0 uses the first two, 24 and
    // 36, mode 1 the last two, 25 and 37, and mode 2 all four, as the clump test below checks.
    EXPECT_EQ(std::vector<s32>(blood_clump_bid, blood_clump_bid + 4),
              (std::vector<s32>{24, 36, 25, 37}));
}

// ---- glops ----

TEST_F(YzuBlood, EachGlopStreamLandsOnceSplattingOnlyOverTheFloorAndTheGlopEndsAtMaskSeven) {
    start_effects_fight({}); // arena 0: a floor of radius 12
    const RwV3d turn = {0.0f, 0.7f, 0.0f};
    // The first two points are over the floor and expect one splat for each of the three streams.
    // The last lies at x = 20, outside the radius of 12, so its streams come down without a splat.
    struct c {
        RwV3d at;
        const RwV3d* angles;
        s32 splats;
    } cases[] = {{{0.0f, 1.2f, 0.5f}, nullptr, 3},
                 {{0.5f, 0.9f, 0.0f}, &turn, 3},
                 {{20.0f, 1.0f, 0.0f}, nullptr, 0}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.at.x + k.at.y);
        start_blood_pfx_glop(YZU_BLOOD_GLOP, nullptr, &k.at, 0, k.angles, p2_pdata);
        // Exactly one glop may be live here, so each case has to play its glop to the end before
        // the next case starts another.
        ASSERT_EQ(effects_of(PID_YZU_GLOP).size(), 1u);
        pfx* e = effects_of(PID_YZU_GLOP)[0];
        EXPECT_EQ(e->user[YZU_GRAVITY].f, -0.002f);
        // The 15 particles are born three at a time, and particle i belongs to stream i % 3.
        // Particles 1, 4, 7, 10 and 13 therefore share the horizontal velocity of particle 1, and
        // every one starts with the row's gravity as its vertical speed.
        for (s32 i = 0; i < 15; ++i) {
            const RwV3d v = velocity_of(e, i), first = velocity_of(e, i % 3);
            EXPECT_EQ(v.x, first.x) << i;
            EXPECT_EQ(v.z, first.z) << i;
            EXPECT_EQ(v.y, -0.002f) << i;
            // The quarter fan about a yaw of 0.7 opens between -0.7 - 3/4 pi and -0.7 - 1/4 pi.
            if (k.angles) {
                // The fan's ends are about -3.06 and -1.49 radians. Both lie between -pi and 0,
                // where the sine is negative, so z has to be below zero across the whole fan.
                EXPECT_LT(v.z, 0.0f) << i;
            }
        }
        const s32 before = splats();
        s32 ended = -1;
        for (s32 pass = 1; pass <= 300 && ended < 0; ++pass) {
            run(1);
            // This test has to come before the reads of e below, because e is no longer a live
            // effect once the list is empty.
            if (effects_of(PID_YZU_GLOP).empty()) {
                ended = pass;
                break;
            }
            // The mask gains one bit for each stream that has landed, and a stream splats at most
            // once. With a mask of 5, two streams are down and at most two splats may exist; off
            // the floor the mask fills while the splats stay at zero.
            EXPECT_LE(splats() - before, std::popcount(u32(e->user[YZU_GLOP_MASK].i)))
                << "pass " << pass;
            EXPECT_NE(e->user[YZU_GLOP_MASK].i, 7) << "ends the tick its last stream lands";
            // The row's life is 5, so an age below 5 marks a particle in flight. Spent and unborn
            // ones are left out, as their positions say nothing about the fall.
            for (s32 i = 0; i < 15; ++i)
                if (age_of(e, i) < 5.0f) {
                    EXPECT_GT(pos_of(e, i).y, 0.0f) << "a flying drop is above the floor";
                }
        }
        // This also fails if the glop was still alive after 300 passes, since ended is then still
        // -1.
        EXPECT_GT(ended, 10) << "the streams take their time to come down";
        EXPECT_EQ(splats() - before, k.splats);
    }
}

TEST_F(YzuBlood, FourChunksEachSplatBelowZeroFollowingTheirObject) {
    start_effects_fight({});
    // As with the glops, the second point is off the floor, so its four chunks fall and end
    // without a splat.
    struct c {
        RwV3d at;
        s32 splats;
    } cases[] = {{{0.0f, 1.0f, 0.0f}, 4}, {{20.0f, 1.0f, 0.0f}, 0}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.at.x);
        qxobj* o = lone_object(k.at);
        start_blood_pfx_glop(YZU_BLOOD_GLOP_CHUNKS, o, &k.at, 0, nullptr, p2_pdata);
        ASSERT_EQ(effects_of(PID_YZU_GLOP).size(), 1u);
        pfx* e = effects_of(PID_YZU_GLOP)[0];
        // Four directions of one ring, each written once.
        for (s32 i = 0; i < 4; ++i) {
            // Only the horizontal part is measured. Each chunk has the same speed of 0.05 outward,
            // so the four differ in direction alone, and the loop below checks that no two share
            // an x.
            EXPECT_NEAR(std::hypot(velocity_of(e, i).x, velocity_of(e, i).z), 0.05f, 1e-5f);
            for (s32 j = 0; j < i; ++j)
                EXPECT_NE(velocity_of(e, i).x, velocity_of(e, j).x);
        }
        run(1);
        // The object is moved between two passes, so the emitter can match it only by reading the
        // position again on the second pass. The values are compared exactly because the position
        // is copied, not computed.
        o->pos.x += 0.5f;
        run(1);
        EXPECT_EQ(e->user[YZU_POINT].f, o->pos.x) << "the emitter follows the object";
        // The count is taken after the first two passes, so it relies on no chunk having fallen
        // the one unit to the floor by then.
        const s32 before = splats();
        EXPECT_GT(run_until_gone(PID_YZU_GLOP, 400), 0);
        EXPECT_EQ(splats() - before, k.splats);
        destroy_qxobj(o);
    }
}

// ---- clumps ----

TEST_F(YzuBlood, AClumpHoldsItsParticlesAboutTheBonesOfItsMode) {
    start_effects_fight({});
    qxobj* o = obj_of(p2_pdata);
    // The clump's offsets are read straight from this table further down, so the test stops here
    // if it is missing.
    ASSERT_NE(plyr_blood_clump_sphere, nullptr);
    struct c {
        s32 mode;
        std::vector<s32> bones;
        s32 each;
    } cases[] = {{0, {24, 36}, 25}, {1, {25, 37}, 25}, {2, {24, 36, 25, 37}, 12}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.mode);
        pfx* e = start_clump(o, k.mode, 50);
        ASSERT_NE(e, nullptr);
        run(1);
        ASSERT_EQ(e->instance.live_count, s32(k.bones.size()) * k.each);
        // The index i runs on over all the bones while n starts again at each one. In mode 2,
        // particle 12 is the first at bone 36 and uses offset 0 again, so each bone carries the
        // same shape.
        s32 i = 0;
        for (s32 bone : k.bones) {
            RwV3d at;
            get_bone_world_pos(o, bone, &at);
            for (s32 n = 0; n < k.each; ++n, ++i) {
                const RwV3d p = pos_of(e, i), d = plyr_blood_clump_sphere[n];
                EXPECT_NEAR(p.x, at.x + d.x, 1e-5f) << bone << " " << n;
                EXPECT_NEAR(p.y, at.y + d.y, 1e-5f) << bone << " " << n;
            }
        }
        // The clump would last as long as the fighter's object, so its process is destroyed here
        // before the next mode is tried.
        qxhdr_destroy(qxitem_get(&e->proc));
    }
    // Without bones the clump sits about the object; it lives while the object does.
    qxobj* lone = lone_object({1.0f, 1.0f, 1.0f});
    ASSERT_NE(start_clump(lone, 0, 50), nullptr);
    run(2);
    ASSERT_EQ(effects_of(PID_YZU_CLUMP).size(), 1u);
    EXPECT_NEAR(pos_of(effects_of(PID_YZU_CLUMP)[0], 0).x, 1.0f + plyr_blood_clump_sphere[0].x,
                1e-5f);
    // The clump does not vanish with this call. It takes one more pass for its process to find the
    // object gone and end.
    destroy_qxobj(lone);
    run(1);
    EXPECT_TRUE(effects_of(PID_YZU_CLUMP).empty());
}

// ---- pools ----

TEST_F(YzuBlood, APoolClosesTheRatesFractionOfTheGapEachTickAndIsHiddenBelowTheSmallestSize) {
    start_effects_fight({});
    // The sign of the rate gives the direction, as the gap is taken without its sign. A pool that
    // shrinks therefore needs a negative rate.
    struct c {
        f32 start, target, rate;
        bool hidden;
    } cases[] = {
        {0.1f, 1.0f, 0.1f, false}, {1.0f, 0.5f, -0.2f, false}, {1.0f, 0.002f, -0.2f, true}};
    const RwV3d at = {0.3f, 0.0f, 0.2f};
    for (const c& k : cases) {
        SCOPED_TRACE(k.target);
        start_big_blood_pool(YZU_POOL_DECAL, &at, p2_pdata, k.start, k.target, k.rate);
        qxproc* p = find_qxproc_pid(PID_BLOOD_POOL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->priority, PRIORITY_BLOOD_POOL);
        blood_pool_data* d = reinterpret_cast<blood_pool_data*>(first_qxptr(&p->data_list)->object);
        // The decal's address is taken while the process lives, because the process record goes
        // away when the pool is finished. The decal outlasts it, so the checks after the loop can
        // still read its scale and flags.
        qxobj* decal = reinterpret_cast<qxobj*>(qxitem_get(&d->decal));
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->scale.x, k.start);
        EXPECT_EQ(decal->scale.y, 1.0f);
        f32 want = k.start;
        s32 ticks = 0;
        while (find_qxproc_pid(PID_BLOOD_POOL) && ticks < 500) {
            // The gap is measured before the tick, as the pool does it. From 0.1 towards 1.0 at
            // rate 0.1 the gap is 0.9 and the size becomes 0.19, then the gap is 0.81 and the size
            // 0.271. From 1.0 towards 0.5 at -0.2 the sizes are 0.9 and 0.82.
            const f32 gap = std::fabs(k.target - want);
            run(1);
            ++ticks;
            // On its last tick the pool sets the size to the target itself instead of taking
            // another step. The running value would not match then, so the loop leaves before the
            // comparison and the exact target is checked below.
            if (!find_qxproc_pid(PID_BLOOD_POOL)) break;
            want += gap * k.rate;
            ASSERT_NEAR(decal->scale.x, want, 1e-5f) << "tick " << ticks;
            EXPECT_EQ(decal->scale.z, decal->scale.x);
        }
        EXPECT_LT(ticks, 500);
        EXPECT_GT(ticks, 20);
        EXPECT_EQ(decal->scale.x, k.target);
        EXPECT_EQ(decal->header.instance != 0, true) << "the decal stays";
        EXPECT_EQ((decal->state_flags & QXOBJ_HIDDEN) != 0, k.hidden);
    }
}

TEST_F(YzuBlood, AFailedDecalOrProcessLeavesNoPoolBehind) {
    start_effects_fight({});
    const RwV3d at = {0.3f, 0.0f, 0.2f};
    const s32 decals = decals_alive();
    start_big_blood_pool(YZU_POOL_DECAL, &at, nullptr, 0.1f, 1.0f, 0.1f); // no blood art: no decal
    EXPECT_EQ(find_qxproc_pid(PID_BLOOD_POOL), nullptr);
    // No room for a process record.
    _jqMemHeapParams params, none;
    jqMemHeapGetParams(qxproc_heap, &params);
    none = params;
    // With overflow switched off, the heap has to fail once it is full. Otherwise the filling loop
    // below would not be sure to reach an end.
    none.overflowAllowed = 0;
    jqMemHeapSetParams(qxproc_heap, &none);
    std::vector<void*> held;
    testing::internal::CaptureStderr();
    // Blocks of the size of a process record are taken until none is left, so the next process
    // cannot be made. They are kept in a list to be given back afterwards.
    while (void* b = _jqMemMalloc(qxproc_heap, sizeof(qxproc), jqMEM_ALIGN_NONE))
        held.push_back(b);
    start_big_blood_pool(YZU_POOL_DECAL, &at, p2_pdata, 0.1f, 1.0f, 0.1f);
    testing::internal::GetCapturedStderr();
    // The blocks and the heap's old settings are put back before the checks, since the last call
    // of the test needs a process again.
    for (void* b : held)
        _jqMemFree(b);
    jqMemHeapSetParams(qxproc_heap, &params);
    EXPECT_EQ(find_qxproc_pid(PID_BLOOD_POOL), nullptr);
    // The decal is made before its process, so a failure of the process has to take the decal away
    // too. An equal count shows that none was left behind.
    EXPECT_EQ(decals_alive(), decals) << "the decal went with the process";
    // The same call now works and adds one decal, which shows that the earlier failure came from
    // the full heap and not from the arguments.
    start_big_blood_pool(YZU_POOL_DECAL, &at, p2_pdata, 0.1f, 1.0f, 0.1f);
    EXPECT_EQ(decals_alive(), decals + 1);
}

// ---- spurt builders ----

TEST_F(YzuBlood, TheSpurtBuildersSetTheirTablesAndEveryParticlesVectorAndInteger) {
    start_effects_fight({});
    struct c {
        s32 row;
        const char* name;
        const void* sizes;
        const void* cube;
    } cases[] = {{YZU_BLEED_SPURT, "PFX_YZU_PLYR_BLEED_SPURT", table_blood_bleed_spurt_size.data,
                  blood_bleed_spurt_cube},
                 {YZU_BLEED_SPURT_LONG, "PFX_YZU_PLYR_BLEED_SPURT_LONG",
                  table_blood_bleed_spurt2_size.data, blood_bleed_spurt2_cube}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.row);
        const pfx_template& row = pfx_yzu_table[k.row];
        ASSERT_NE(k.sizes, nullptr);
        ASSERT_NE(k.cube, nullptr);
        pfx* e = nullptr;
        // The effect is created raw, with an idle process and no pass run before the checks.
        // Whatever the tables and particles hold afterwards was therefore put there by the
        // builder.
        ASSERT_NE(pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask,
                                          nullptr, 0x7003, p_idle, &e),
                  nullptr);
        pfx_instance* inst = &e->instance;
        // The vector and the integer lie in the same record of a particle, so this one stride
        // serves both fields.
        const s32 ps = pfx_get_struct_size(inst, PFXPP_VEC3);
        ASSERT_NE(inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY], nullptr);
        ASSERT_NE(pfx_get_field(inst, -2, PFXPP_INT7), nullptr);
        // Both fields are filled with 7 first. Fresh memory could already be zero, and then a
        // builder that skipped a particle would go unnoticed.
        for (s32 i = 0; i < row.capacity; ++i) {
            pfx_f32_at(inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY], ps, i)[0] = 7.0f;
            *reinterpret_cast<s32*>(pfx_get_field(inst, -2, PFXPP_INT7) + std::ptrdiff_t(i) * ps) =
                7;
        }
        row.builder(inst);
        EXPECT_STREQ(inst->name, k.name);
        EXPECT_EQ(e->user[YZU_COLOURS].p, table_blood_bleed_spurt_alpha.data);
        EXPECT_EQ(e->user[YZU_VECTORS].p, k.sizes);
        EXPECT_EQ(e->user[YZU_TABLE3].p, k.cube);
        for (s32 i = 0; i < row.capacity; ++i) {
            const f32* v = pfx_f32_at(inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY], ps, i);
            EXPECT_EQ(v[0], 0.0f) << i;
            EXPECT_EQ(v[1], 0.0f) << i;
            EXPECT_EQ(v[2], 0.1f) << i;
            EXPECT_EQ(*reinterpret_cast<s32*>(pfx_get_field(inst, -2, PFXPP_INT7) +
                                              std::ptrdiff_t(i) * ps),
                      0)
                << i;
        }
    }
    // The spurts' ramps: the size rises to full over the first 40% (row 14) and 50% (row 15).
    const f32* s1 = static_cast<const f32*>(table_blood_bleed_spurt_size.data);
    const f32* s2 = static_cast<const f32*>(table_blood_bleed_spurt2_size.data);
    EXPECT_LT(s1[0], s1[5]);
    EXPECT_EQ(s1[7], pfx_yzu_table[YZU_BLEED_SPURT].global_size);
    EXPECT_LT(s2[6], pfx_yzu_table[YZU_BLEED_SPURT_LONG].global_size);
    EXPECT_EQ(s2[9], pfx_yzu_table[YZU_BLEED_SPURT_LONG].global_size);
    // The table is as long as the row's capacity of 64. The forward speed varies between 0.006 and
    // 0.026, while the sideways part stays within 0.002, which keeps the spurt narrow.
    for (s32 i = 0; i < 64; ++i) {
        const RwV3d v = blood_bleed_spurt_cube[i];
        EXPECT_GE(v.z, 0.006f);
        EXPECT_LE(v.z, 0.026f);
        EXPECT_LE(std::fabs(v.x), 0.002f);
    }
    // The long spurt has 128 entries, again one for each particle of its capacity, and all share
    // the same forward speed.
    for (s32 i = 0; i < 128; ++i) {
        EXPECT_EQ(blood_bleed_spurt2_cube[i].z, 0.02f);
    }
}

// ---- the bit-mask entry points ----

TEST_F(YzuBlood, BitsStartTheirEffectsInOrderAndMaskZeroOnlyCountsTheTrialEvent) {
    start_effects_fight({});
    as_fighter(p2_pdata);
    // The effects of the family, oldest first, by their capacity.
    auto made = [] {
        std::vector<s32> out;
        // New effects go to the front of the render list, so each find is put at the front of the
        // result to turn the order round. Bursts share one pid, as do trails and drips, so the
        // capacity is what tells them apart.
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
            pfx* e = reinterpret_cast<pfx*>(n->object);
            const qxproc* p = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
            if (p &&
                (p->pid == PID_YZU_TRAIL || p->pid == PID_YZU_EXPLODE || p->pid == PID_YZU_GLOP))
                out.insert(out.begin(), e->instance.capacity);
        }
        return out;
    };
    trial_trace.state = {};
    // The trial event is counted before any bit is looked at, so an empty mask still counts one
    // event but makes no effect.
    start_blood_particles(0, 9);
    EXPECT_EQ(trial_trace.state.count, 1u);
    EXPECT_EQ(trial_trace.state.last_event, TRIAL_EVENT_BLOOD);
    EXPECT_TRUE(made().empty());
    // 31 sets all five bits: 1 for the trail, 2 for the burst, 4 for the small burst, 8 for the
    // drip and 16 for the glop. The effects are made in that order.
    start_blood_particles(31, 9);
    EXPECT_EQ(trial_trace.state.count, 2u);
    EXPECT_EQ(made(), (std::vector<s32>{200, 150, 75, 500, 15}))
        << "trail, burst, small burst, drip, glop";
    trial_trace.state = {};
    start_sweat_particles(7, 16);
    // No pass has run since the blood was started, so its five effects are still listed and the
    // three of the sweat follow them.
    EXPECT_EQ(made(), (std::vector<s32>{200, 150, 75, 500, 15, 50, 60, 40}))
        << "trail, burst, small burst";
    EXPECT_EQ(trial_trace.state.count, 0u) << "sweat is no trial event";
    for (pfx* e : effects_of(PID_YZU_EXPLODE)) {
        // Blood and sweat bursts share a pid. The blood bursts hold 150 and 75 particles and the
        // sweat bursts 60 and 40, so this limit leaves just the sweat.
        if (e->instance.capacity > 60) continue;
        EXPECT_EQ(e->user[YZU_BONE].i, 16);
        EXPECT_EQ(fxtest::bound_bone(e, obj_of(p2_pdata)), -1)
            << "bound to the emitter, not drawn on it";
    }
    // The trail of both entry points flies off at the speeds -1.0, 0.2 and 0.3.
    pfx* t = effects_of(PID_YZU_TRAIL).back();
    EXPECT_EQ(t->user[YZU_UP_SPEED].f, -1.0f);
    EXPECT_EQ(t->user[YZU_LEAST_SPEED].f, 0.2f);
    EXPECT_EQ(t->user[YZU_MOST_SPEED].f, 0.3f);
}

// ---- bursts ----

TEST_F(YzuBlood, ABurstStartsFourTicksLateIsBornWholeAndFliesStraight) {
    start_effects_fight({});
    as_fighter(p2_pdata);
    // The two blood bursts release their whole capacity at once. The sweat burst holds 60
    // particles and releases 15 of them on its first emitting tick.
    struct c {
        s32 kind;
        s32 first_births;
    } cases[] = {{YZU_BLOOD_EXPLODE, 150}, {YZU_BLOOD_EXPLODE2, 75}, {YZU_SWEAT_EXPLODE, 15}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.kind);
        as_fighter(p2_pdata);
        start_sweatblood_pfx_explode(k.kind, 9, p2_pdata, -0.5f);
        ASSERT_EQ(effects_of(PID_YZU_EXPLODE).size(), 1u);
        pfx* e = effects_of(PID_YZU_EXPLODE)[0];
        EXPECT_EQ(e->user[6].f, -0.5f);
        const s32 life = pfx_yzu_table[k.kind].lifetime;
        s32 first = -1, born = 0;
        // A particle has an age of exactly 1 after the tick of its birth, so counting that age
        // gives the births of the pass. During the delay the particles keep the age of a spent
        // one, which is the row's life.
        for (s32 pass = 1; pass <= 8 && first < 0; ++pass) {
            run(1);
            born = 0;
            for (s32 i = 0; i < e->instance.capacity; ++i)
                born += age_of(e, i) == 1.0f;
            if (born)
                first = pass;
            else {
                EXPECT_EQ(age_of(e, 0), f32(life)) << "dormant";
            }
        }
        EXPECT_EQ(first, 1 + 4) << "four ticks after the first pass";
        EXPECT_EQ(born, k.first_births);
        EXPECT_EQ(e->time_lived, 1.0f) << "the emission clock starts with the burst";
        // No gravity: each step is the particle's own velocity.
        const RwV3d* v = yzu_vectors(e);
        // One pass is run before the first position is read, so both positions come from free
        // flight and their difference is a single step.
        run(1);
        const RwV3d a = pos_of(e, 0);
        run(1);
        const RwV3d b = pos_of(e, 0);
        EXPECT_NEAR(b.x - a.x, v[0].x, 1e-5f);
        EXPECT_NEAR(b.y - a.y, v[0].y, 1e-5f);
        // The burst is played out here because the next case expects to find exactly one.
        EXPECT_GT(run_until_gone(PID_YZU_EXPLODE, 60), 0);
    }
}

// ---- gore shards ----

TEST_F(YzuBlood, GoreShardsComeFromTheirRowsWithTheGoreColoursAndOnlyAtTheTopLevel) {
    start_effects_fight({.gore = 2});
    qxobj* o = obj_of(p2_pdata);
    // At gore level 2 both starters return null, and the empty list below shows that they made
    // nothing on the way.
    EXPECT_EQ(start_gore_skinnmeat_shards(o, 6, nullptr, pfx_statue_break_run, 0, 0.07f, 3.0f),
              nullptr);
    EXPECT_EQ(start_gore_meatchunks_shards(o, 3, nullptr, pfx_statue_break_run, 0, 0.07f, 3.0f),
              nullptr);
    EXPECT_TRUE(effects_of(PID_YZU_SHARDS).empty());
    blood_type_level = 3;
    // The shared colour table is thrown away on purpose. The starters have to build it again
    // before they hand its address to the effects.
    destroy_qxpfx_meat_gore_data();
    pfx* skin = start_gore_skinnmeat_shards(o, 6, nullptr, pfx_statue_break_run, 1, 0.07f, 3.0f);
    pfx* meat = start_gore_meatchunks_shards(o, 3, nullptr, pfx_statue_break_run, 1, 0.07f, 3.0f);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(meat, nullptr);
    ASSERT_NE(table_gore_shard_alpha.data, nullptr) << "made again when missing";
    for (pfx* e : {skin, meat}) {
        EXPECT_EQ(e->user[YZU_COLOURS].p, table_gore_shard_alpha.data);
        EXPECT_EQ(e->user[2].i, 5);
        EXPECT_EQ(e->user[3].i, 200);
        EXPECT_EQ(e->user[7].f, 0.07f);
    }
    EXPECT_EQ(skin->instance.capacity, 200);
    EXPECT_EQ(meat->instance.capacity, 100);
}

// ---- the gore level over every blood starter ----

TEST_F(YzuBlood, EachGoreLevelShowsItsBloodAndNoMore) {
    // A starter tries its effect and reports whether it appeared. That answer has to equal level
    // >= least_level, so an effect that shows too early fails just as one that is missing does.
    struct starter {
        const char* name;
        s32 least_level; // the lowest level that shows it; 0 always
        bool (*start)(qxpdata_plyr* r, qxobj* o);
    };
    // The starters are plain function pointers, so their lambdas cannot capture anything. These
    // values and the counting helper are static so that the lambdas can still use them.
    static const RwV3d kAt = {0.2f, 1.0f, 0.3f}, kFloor = {0.2f, 0.0f, 0.3f};
    static const auto count_of = [](u32 pid) { return effects_of(pid).size(); };
    const starter starters[] = {
        {"sweat trail", 0,
         [](qxpdata_plyr*, qxobj*) {
             const size_t n = count_of(PID_YZU_TRAIL);
             start_sweat_particles(SWEAT_TRAIL_BIT, 16);
             return count_of(PID_YZU_TRAIL) > n;
         }},
        {"sweat bursts", 0,
         [](qxpdata_plyr*, qxobj*) {
             const size_t n = count_of(PID_YZU_EXPLODE);
             start_sweat_particles(SWEAT_EXPLODE_BIT | SWEAT_EXPLODE2_BIT, 16);
             return count_of(PID_YZU_EXPLODE) == n + 2;
         }},
        {"blood bursts", 1,
         [](qxpdata_plyr*, qxobj*) {
             const size_t n = count_of(PID_YZU_EXPLODE);
             start_blood_particles(BLOOD_EXPLODE_BIT | BLOOD_EXPLODE2_BIT, 9);
             return count_of(PID_YZU_EXPLODE) == n + 2;
         }},
        {"glops", 2,
         [](qxpdata_plyr* r, qxobj* o) {
             const size_t n = count_of(PID_YZU_GLOP);
             start_blood_particles(BLOOD_GLOP_BIT, 9);
             start_blood_pfx_glop(YZU_BLOOD_GLOP_CHUNKS, o, &kAt, 0, nullptr, r);
             return count_of(PID_YZU_GLOP) == n + 2;
         }},
        {"drops", 2,
         [](qxpdata_plyr* r, qxobj*) {
             const RwV3d v = {0.0f, 0.0f, 0.0f};
             return spawn_bld_fall(nullptr, 1, &standard_bld_fall_pfx_parms, &kAt, nullptr, &v,
                                   get_art_id_by_blood_type(r, BLOOD_KIND_TRICKLE), r) > 0;
         }},
        {"splats", 2,
         [](qxpdata_plyr* r, qxobj*) {
             // No pass runs between the two counts, so drops still falling from the starter before
             // cannot add a splat of their own.
             const s32 n = splats();
             spawn_bld_splat(get_art_id_by_blood_type(r, BLOOD_KIND_SPLAT), r, &kFloor, nullptr,
                             100, 0.1f, 0.3f, 0.15f);
             return splats() > n;
         }},
        {"pools", 2,
         [](qxpdata_plyr* r, qxobj*) {
             start_big_blood_pool(YZU_POOL_DECAL, &kFloor, r, 0.1f, 1.0f, 0.05f);
             return find_qxproc_pid(PID_BLOOD_POOL) != nullptr;
         }},
        {"trails and drips", 3,
         [](qxpdata_plyr*, qxobj*) {
             const size_t n = count_of(PID_YZU_TRAIL);
             start_blood_particles(BLOOD_TRAIL_BIT | BLOOD_DRIPPING_BIT, 9);
             return count_of(PID_YZU_TRAIL) == n + 2;
         }},
        {"gore shards", 3,
         [](qxpdata_plyr*, qxobj* o) {
             return start_gore_meatchunks_shards(o, 3, nullptr, pfx_statue_break_run, 0, 0.07f,
                                                 3.0f) &&
                    start_gore_skinnmeat_shards(o, 6, nullptr, pfx_statue_break_run, 0, 0.07f,
                                                3.0f);
         }},
        {"bleeding", 3,
         [](qxpdata_plyr* r, qxobj*) {
             const size_t n = fxtest::bleed_records().size();
             plyr_bleed_large_ext(r, 9, r);
             return fxtest::bleed_records().size() > n;
         }},
        {"gushers", 3,
         [](qxpdata_plyr* r, qxobj* o) {
             const RwV3d off = {0.0f, 0.0f, 0.0f}, dir = {0.0f, 1.0f, 0.0f};
             return start_gusher(heart_beat, r, o, 9, &off, &dir) != nullptr;
         }},
    };
    start_effects_fight({});
    // The levels have to rise. The pool starter looks for any pool process, so going downwards a
    // pool left from level 2 would still be found at level 1, where none may show.
    for (s32 level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        blood_type_level = level;
        as_fighter(p2_pdata);
        for (const starter& s : starters) {
            EXPECT_EQ(s.start(p2_pdata, obj_of(p2_pdata)), level >= s.least_level) << s.name;
        }
        run(2);
    }
}

// ---- a fight ----

// Three scripted hits on player 2: a light one (a trail and a burst from the chest), a heavy
// one through the hit feedback (trail, small burst and glop from the head), and another light
// one; the sweat of each hit, clumps in both hands and a pool growing under him.
class YzuBloodFight : public YzuBlood {
  protected:
    // A snapshot of one pass. It counts effects, not particles, so a burst still waiting out its
    // delay is included.
    struct tick {
        s32 blood_trails = 0, sweat_trails = 0, blood_bursts = 0, sweat_bursts = 0, glops = 0,
            clumps = 0;
        bool pool = false;
    };
    static tick record() {
        tick t;
        for (pfx* e : effects_of(PID_YZU_TRAIL)) {
            // Blood and sweat trails share a pid and are told apart by capacity alone. Whatever
            // lacks the sweat row's capacity counts as blood, so a new sweat trail with another
            // capacity would be miscounted. The bursts below are sorted in the same way.
            const bool sweat = e->instance.capacity == pfx_yzu_table[YZU_SWEAT_TRAIL].capacity;
            (sweat ? t.sweat_trails : t.blood_trails)++;
        }
        for (pfx* e : effects_of(PID_YZU_EXPLODE)) {
            const s32 cap = e->instance.capacity;
            const bool sweat = cap == pfx_yzu_table[YZU_SWEAT_EXPLODE].capacity ||
                               cap == pfx_yzu_table[YZU_SWEAT_EXPLODE2].capacity;
            (sweat ? t.sweat_bursts : t.blood_bursts)++;
        }
        t.glops = s32(effects_of(PID_YZU_GLOP).size());
        t.clumps = s32(effects_of(PID_YZU_CLUMP).size());
        t.pool = find_qxproc_pid(PID_BLOOD_POOL) != nullptr;
        return t;
    }
    std::vector<tick> fight_at(s32 level, const std::string& dump) {
        start_effects_fight({.gore = level});
        place(p2_pdata, 0.8f, -0.5f);
        qxobj* o = obj_of(p2_pdata);
        // The spot is taken once before the first pass, so the pool stays where the fighter stood
        // at the start.
        const RwV3d under = {o->pos.x, 0.0f, o->pos.z};
        std::vector<tick> ticks;
        // A fixed seed makes the random numbers start the same in every run of the fight.
        sgenrand(17);
        for (s32 pass = 0; pass < 90; ++pass) {
            // The fighter is named again on each pass, since the starters below read him from the
            // globals and a pass of the game has run in between.
            as_fighter(p2_pdata);
            if (pass == 0 || pass == 60) {
                start_blood_particles(BLOOD_TRAIL_BIT | BLOOD_EXPLODE_BIT, 9);
                start_sweat_particles(SWEAT_TRAIL_BIT | SWEAT_EXPLODE_BIT, 16);
            }
            if (pass == 30) {
                got_hit_fx(2, 4, 0, 3, 1, 0, 0.0f); // a heavy blow to the head: mask 21 at bone 16
                start_sweat_particles(SWEAT_TRAIL_BIT | SWEAT_EXPLODE2_BIT, 16);
            }
            if (pass == 10) {
                start_clump(o, 2, 50);
                start_big_blood_pool(YZU_POOL_DECAL, &under, p2_pdata, 0.1f, 1.0f, 0.04f);
            }
            run(1);
            // The snapshot is taken after the pass has run, so entry n already shows what was
            // started at the top of pass n.
            ticks.push_back(record());
            // The frames fall eight passes after the first hit and six after the other two, so the
            // four ticks of delay are over and the bursts are in flight.
            if (pass == 8 || pass == 36 || pass == 66) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame(dump + std::to_string(pass), &rgb, &w, &h));
            }
        }
        return ticks;
    }
};

TEST_F(YzuBloodFight, HitsThrowBurstsTrailsAndAGlopWhileClumpsHoldAndAPoolGrows) {
    const std::vector<tick> t = fight_at(3, "yzu_blood_3_");
    for (s32 hit : {0, 30, 60}) {
        SCOPED_TRACE(hit);
        EXPECT_GT(t[size_t(hit)].blood_trails, 0);
        EXPECT_GT(t[size_t(hit + 5)].blood_bursts, 0) << "bursts fly once their delay is over";
        EXPECT_GT(t[size_t(hit)].sweat_trails, 0);
    }
    // The light hit at pass 0 sets no glop bit, so the count is still zero just before the heavy
    // hit and one right after it.
    EXPECT_EQ(t[29].glops, 0);
    EXPECT_EQ(t[30].glops, 1) << "the heavy hit's glop";
    EXPECT_EQ(t[50].clumps, 1);
    EXPECT_TRUE(t[20].pool);
    qxobj* pool = nullptr;
    for (qxptr* p = first_qxptr(&fgnd_qxobj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<qxobj*>(p->object)->oid == OID_DECAL)
            pool = reinterpret_cast<qxobj*>(p->object);
    ASSERT_NE(pool, nullptr);
    // The pool starts at pass 10 and has about 80 ticks to grow. Each leaves 0.96 of the gap, so
    // 0.9 shrinks to about 0.03 and the size is near 0.97.
    EXPECT_GT(pool->scale.x, 0.8f) << "grown most of the way";
}

TEST_F(YzuBloodFight, AHeavyBlowToTheHeadBleedsFromTheVictimsMouth) {
    start_effects_fight({.gore = 3});
    // Counts the bleeding particles attached to player 2's object, so blood on the other fighter
    // cannot satisfy the check.
    const auto on_victim = [] {
        s32 n = 0;
        for (const fxtest::bleed_row& p : fxtest::bleed_particles()) n += p.obj == obj_of(p2_pdata);
        return n;
    };
    // Voice 3 is no heavy blow; voice 4 is, and its mouth trickles start at once on the victim.
    for (const s32 voice : {3, 4}) {
        SCOPED_TRACE(voice);
        as_fighter(p2_pdata);
        // The count is taken afresh for each voice, and it is compared before a pass is run. The
        // trickles must therefore be made within the call itself.
        const s32 before = on_victim();
        got_hit_fx(2, voice, 0, 10, 0, 0, 0.0f);
        EXPECT_EQ(on_victim() > before, voice == 4);
        run(1);
    }
}

TEST_F(YzuBloodFight, AtTheLowestLevelOnlyTheSweatShows) {
    // The same script is played as at level 3, with every blood starter still called, so the zeros
    // below come from the gore level and not from a quieter fight.
    const std::vector<tick> t = fight_at(0, "yzu_blood_0_");
    s32 sweat = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].blood_trails, 0);
        EXPECT_EQ(t[i].blood_bursts, 0);
        EXPECT_EQ(t[i].glops, 0);
        EXPECT_FALSE(t[i].pool);
        EXPECT_EQ(t[i].clumps, 0);
        sweat += t[i].sweat_trails + t[i].sweat_bursts;
    }
    // The sweat is added up over the whole fight, because it comes and goes between the hits. A
    // sum above zero also shows that the script really ran.
    EXPECT_GT(sweat, 0);
    EXPECT_EQ(splats(), 0);
}

} // namespace
