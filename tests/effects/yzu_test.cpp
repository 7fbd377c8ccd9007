// The yzu family's table, its per-game tables, the sweat and blood trail, and the shared
// starters (shards, floor decals, glows, attractors, depth alpha), in fights on the built-in
// disc. With GAME_TEST_DUMP the scene's frames are written as yzu_<n>.tga.
#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/yzu.h"
#include "effects/zyp_shards.h"
#include "kernel/qx_sobj.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "stage/bgnd.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- the table ----

TEST(YzuTable, NamedRowsHaveBuildersAndTheBloodKindsAndSplatRowsHold) {
    // Each row gets the name check; only the span from YZU_BLOOD_TRAIL to YZU_GORE_SKIN goes on to
    // the blood and splat checks below it.
    for (s32 k = 0; k < PFX_YZU_TABLE_ROWS; ++k) {
        const pfx_template& r = pfx_yzu_table[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(pfx_yzu_row_name(k) != nullptr, r.builder != nullptr) << "a name goes with a builder";
        if (k < YZU_BLOOD_TRAIL || k > YZU_GORE_SKIN) continue;
        if (yzu_blood_kind_art(r)) { EXPECT_LE(r.texture_art, 10u) << "a blood kind"; }
        // A result of 0 means the row has no splat, so row 0 can't serve as a splat row.
        if (const s32 s = yzu_splat_row(r)) {
            const pfx_template* splat = yzu_row(s);
            ASSERT_NE(splat, nullptr);
            EXPECT_EQ(pfx_yzu_row_name(s), nullptr) << "a splat row has no effect of its own";
            // The spacing says which drops leave a mark: with 20, drops 0, 20, 40 and so on. It
            // must be positive for such a series to exist.
            EXPECT_GT(yzu_splat_spacing(*splat), 0);
            EXPECT_TRUE(yzu_blood_kind_art(*splat));
            EXPECT_LE(splat->texture_art, 10u);
            // A splat grows from its start size to its target size, so equal sizes would leave it
            // without growth.
            EXPECT_GT(yzu_splat_target_size(*splat), yzu_splat_start_size(*splat));
        }
    }
    for (s32 k : {9, 10, 11, 12, 13, 40, 55, 56}) { EXPECT_EQ(pfx_yzu_row_name(k), nullptr) << k; }
    EXPECT_EQ(yzu_splat_row(pfx_yzu_table[YZU_BLOOD_TRAIL]), YZU_TRAIL_SPLAT);
    EXPECT_EQ(yzu_splat_row(pfx_yzu_table[YZU_BLOOD_DRIPPING]), YZU_DRIP_SPLAT);
    EXPECT_EQ(yzu_splat_spacing(pfx_yzu_table[YZU_TRAIL_SPLAT]), 20);
    EXPECT_STREQ(pfx_yzu_row_name(2), "plyr_blood_trail");
    EXPECT_STREQ(pfx_yzu_row_name(65), "weather_hail_splash_journey_map");
    // Row 65 is the last one, so 66 is one past the end. Both out-of-range indices must give null
    // and not a pointer beside the table.
    EXPECT_EQ(yzu_row(66), nullptr);
    EXPECT_EQ(yzu_row(-1), nullptr);
}

// ---- helpers ----

using fxtest::age_of;
using fxtest::effects_of;
using fxtest::pos_of;

u8 alpha_of(pfx_instance* inst, s32 frame, s32 i) {
    // The field pointer addresses particle 0, and each further particle lies one stride on. Byte 3
    // of the colour is the alpha: with a stride of 32, particle 2 has it at 2 * 32 + 3 = 67. The
    // stride comes from frame 0 whichever frame is asked for, so the frames must share one layout.
    return pfx_get_field(inst, frame, PFXRF_COLOR)[std::ptrdiff_t(i) * inst->frames[0].stride + 3];
}

// Adds to the effects fixture a way to starve the heap. Blocks taken by exhaust_heap stay in
// filler_ until a test or TearDown frees them.
class Yzu : public fxtest::EffectsFixture {
  protected:
    void SetUp() override {
        EffectsFixture::SetUp();
    }
    void TearDown() override {
        // The fillers go back before the base class tears down, so its clean-up doesn't run on a
        // starved heap.
        for (void* b : filler_) free_mem(b);
        filler_.clear();
        EffectsFixture::TearDown();
    }
    // Takes every block of the wave heap but one of `keep` bytes (0: none at all).
    void exhaust_heap(u32 keep) {
        // Sizes halve from 16 MB to 1 byte, and each is asked for until get_mem gives null, so
        // large gaps fill first and the remnants after them. In integers 1 / 2 is 0, which ends
        // the size loop.
        for (s32 sweep = 0; sweep < 2; ++sweep)
            for (u32 size = 1u << 24; size >= 1; size /= 2)
                while (void* b = get_mem(size)) {
                    filler_.push_back(b);
                    sizes_.push_back(size);
                }
        if (!keep) return;
        // Room for one block of keep bytes: the smallest filler that holds it goes back.
        size_t best = filler_.size();
        // The start value filler_.size() stands for "none found yet". With keep at 800 and fillers
        // of 4096, 1024 and 512 bytes, the 1024 block is chosen: 512 is too small and 4096 would
        // leave too much room.
        for (size_t i = 0; i < filler_.size(); ++i)
            if (sizes_[i] >= keep && (best == filler_.size() || sizes_[i] < sizes_[best])) best = i;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_LT(best, filler_.size());
        free_mem(filler_[best]);
        // The same index leaves both vectors, so that sizes_ keeps describing the blocks that
        // remain.
        filler_.erase(filler_.begin() + std::ptrdiff_t(best));
        sizes_.erase(sizes_.begin() + std::ptrdiff_t(best));
    }
    std::vector<void*> filler_;
    // sizes_[i] is the byte count asked for filler_[i]. exhaust_heap adds to and erases from the
    // two together and relies on equal indices.
    std::vector<u32> sizes_;
};

// ---- the trail ----

TEST_F(Yzu, BelowGateSixBloodTrailsAreRefusedWhileTheSweatTrailStarts) {
    // At this gore setting both blood kinds must be refused. The list has to be empty before the
    // sweat trail starts, or the count of one below would prove nothing.
    start_effects_fight({.gore = 2});
    qxobj* o = obj_of(p2_pdata);
    for (s32 kind : {YZU_BLOOD_TRAIL, YZU_BLOOD_DRIPPING})
        start_sweatblood_pfx_trail_ext(kind, o, 9, p2_pdata, -1.0f, 0.2f, 0.3f);
    EXPECT_TRUE(effects_of(PID_YZU_TRAIL).empty());
    start_sweatblood_pfx_trail_ext(YZU_SWEAT_TRAIL, o, 16, p2_pdata, -1.0f, 0.2f, 0.3f);
    ASSERT_EQ(effects_of(PID_YZU_TRAIL).size(), 1u);
    pfx* e = effects_of(PID_YZU_TRAIL)[0];
    EXPECT_STREQ(e->instance.name, "PFX_YZU_PLYR_SWEAT");
    EXPECT_EQ(e->user[YZU_GRAVITY].f, -0.002f);
    EXPECT_EQ(e->sort_bias, -2000.0f);
    EXPECT_NE(e->instance.texture, nullptr) << "the sweat drop of the game art";
    // The art of the rows that name it in the shared slot is on the disc.
    for (s32 k = YZU_BLOOD_TRAIL; k <= YZU_GORE_SKIN; ++k) {
        const pfx_template& r = pfx_yzu_table[k];
        if (!yzu_blood_kind_art(r) && r.texture_art) {
            EXPECT_NE(load_tga(ANY_SECTION_SLOT, r.texture_art), nullptr) << k;
        }
    }
    // The level is raised in mid-fight, and the call refused above now has to succeed. The sweat
    // trail is still alive, so the new trail is the second in the list.
    blood_type_level = 3;
    start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, o, 9, p2_pdata, -1.0f, 0.2f, 0.3f);
    ASSERT_EQ(effects_of(PID_YZU_TRAIL).size(), 2u);
    EXPECT_NE(effects_of(PID_YZU_TRAIL)[1]->instance.texture, nullptr) << "blood kind 3";
}

TEST_F(Yzu, WithoutABoneDropsAreBornAtTheObjectOffsetOnlyByAPositiveUpwardSpeed) {
    start_effects_fight({});
    const RwV3d at = {3.0f, 1.2f, 2.0f};
    struct c {
        f32 up;
        bool lifted;
    } cases[] = {{-1.0f, false}, {0.0f, false}, {0.05f, true}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.up);
        qxobj* o = lone_object(at);
        ASSERT_NE(o, nullptr);
        // Bone -1 means no bone: the drops are born at the object's own position, which makes the
        // expected coordinates exact.
        start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, o, -1, p2_pdata, k.up, 0.2f, 0.3f);
        // The newest effect is at the back of the list.
        pfx* e = effects_of(PID_YZU_TRAIL).back();
        run(1);
        s32 born = 0;
        f32 highest = 0.0f;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            // A drop born in this tick has an age of exactly 1 after it. Other slots are left out,
            // since their positions say nothing about the birth point.
            if (age_of(e, i) != 1.0f) continue;
            ++born;
            const RwV3d p = pos_of(e, i);
            EXPECT_EQ(p.x, at.x);
            EXPECT_EQ(p.z, at.z);
            EXPECT_GE(p.y, at.y);
            // For speeds of -1 and 0 this bound and the one above meet, so y must equal at.y
            // exactly. For 0.05 a drop may lie from 0 to 0.05 above it.
            EXPECT_LE(p.y, at.y + (k.lifted ? 0.05f : 0.0f));
            highest = std::max(highest, p.y - at.y);
        }
        EXPECT_EQ(born, 20);
        // The bounds alone would also accept drops that never rise; this asks for at least one
        // lifted drop in the positive case, and none in the others.
        EXPECT_EQ(highest > 0.0f, k.lifted);
        // Losing its object ends the trail at the next tick, so the next case starts with this
        // trail out of the list.
        destroy_qxobj(o);
        run(1);
    }
}

TEST_F(Yzu, TheEmissionEndsOnceBirthsTimesWholeTicksExceedTheCapacityAndTheTrailThenDies) {
    start_effects_fight({});
    start_sweatblood_pfx_trail_ext(YZU_SWEAT_TRAIL, obj_of(p2_pdata), 16, p2_pdata, -1.0f, 0.2f, 0.3f);
    pfx* e = effects_of(PID_YZU_TRAIL)[0];
    const pfx_template& row = pfx_yzu_table[YZU_SWEAT_TRAIL];
    s32 ended = -1;
    for (s32 pass = 1; pass <= 200 && ended < 0; ++pass) {
        // Read before the tick, because the effect decides about births with the time it had on
        // entry.
        const f32 walked_at = e->time_lived;
        // Time is cut to whole ticks and the comparison is strict. With 4 births a tick and 50
        // slots, time 12 gives 48 and births go on; time 13 gives 52 and they stop.
        const bool done = row.birth_rate * s32(walked_at) > row.capacity;
        run(1);
        // Once the trail is gone e must not be read again, so the loop leaves before the ages
        // below and before the next read of time_lived.
        if (effects_of(PID_YZU_TRAIL).empty()) {
            ended = pass;
            break;
        }
        s32 dead = 0, newborn = 0;
        for (s32 i = 0; i < row.capacity; ++i) {
            dead += age_of(e, i) < 0.0f;
            newborn += age_of(e, i) == 1.0f;
        }
        // A negative age marks a dead drop and an age of 1 a new one. While births go on no slot
        // may be dead; after they end no slot may be new.
        if (!done) { EXPECT_EQ(dead, 0) << "pass " << pass; }
        if (done) { EXPECT_EQ(newborn, 0) << "pass " << pass; }
    }
    // Births end at time 13 (4 x 13 > 50); the last drops, born by then, fly their 30 ticks.
    EXPECT_GE(ended, 13 + 30);
    // The sum is 43, and the margin of 3 allows for the passes between the last birth, the last
    // death and the removal of the effect.
    EXPECT_LE(ended, 13 + 30 + 3);
}

TEST_F(Yzu, SplatsComeOnlyFromEveryTwentiethDropAndOnlyOverTheFloor) {
    start_effects_fight({});
    start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, obj_of(p2_pdata), 9, p2_pdata, -1.0f, 0.2f, 0.3f);
    pfx* e = effects_of(PID_YZU_TRAIL)[0];
    std::vector<f32> before(200);
    u32 landed_on_multiple = 0, landed = 0;
    for (s32 pass = 0; pass < 120; ++pass) {
        // The ages are copied before the tick, because a landing shows only as a change from one
        // tick to the next.
        for (s32 i = 0; i < 200; ++i) before[size_t(i)] = age_of(e, i);
        run(1);
        for (s32 i = 0; i < 200; ++i)
            if (before[size_t(i)] >= 0.0f && before[size_t(i)] < 240.0f && age_of(e, i) < 0.0f) {
                ++landed;
                landed_on_multiple += i % 20 == 0;
            }
    }
    EXPECT_EQ(landed, 200u) << "every drop comes down within two seconds";
    // Of the indices 0 to 199, the multiples of 20 are 0, 20 and on to 180, which makes ten.
    EXPECT_EQ(landed_on_multiple, 10u);
    const pfx_template& splat = pfx_yzu_table[YZU_TRAIL_SPLAT];
    // The splats are listed by art, and the art depends on the player's blood type, so the row's
    // kind number is turned into an art id first.
    pfx* splats = fxtest::listed_art(&bleed_splat_pfx_list,
                                     get_art_id_by_blood_type(p2_pdata, s32(splat.texture_art)));
    ASSERT_NE(splats, nullptr);
    // This counts the whole list, whatever the art, so a splat from any other drop would break the
    // equality.
    EXPECT_EQ(u32(fxtest::live(&bleed_splat_pfx_list)), landed_on_multiple);
    for (s32 k = 0; k < splats->instance.live_count; ++k) {
        const splat_particle* p = fxtest::prop_of<splat_particle>(splats, k);
        EXPECT_GE(p->darkness_limit, 32.0f);
        // The limit varies from splat to splat, so only its range is tested: 32 up to, but not
        // including, 192.
        EXPECT_LT(p->darkness_limit, 32.0f + 160.0f);
        EXPECT_EQ(p->target_size, yzu_splat_target_size(splat));
    }
}

TEST_F(Yzu, OffTheFloorDropsFallThroughUntilTheirLifeEnds) {
    start_effects_fight({}); // arena 0: a floor of radius 12
    // At x = 20 the object stands 8 units beyond the floor's edge, so no drop has floor under it.
    qxobj* o = lone_object({20.0f, 1.0f, 0.0f});
    start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, o, -1, p2_pdata, -1.0f, 0.2f, 0.3f);
    pfx* e = effects_of(PID_YZU_TRAIL)[0];
    // 200 ticks are fewer than the 240 a drop lives, so a missing drop would have ended for some
    // other reason than age.
    run(200);
    EXPECT_EQ(fxtest::live(&bleed_splat_pfx_list), 0);
    s32 flying = 0;
    for (s32 i = 0; i < 200; ++i)
        if (age_of(e, i) >= 0.0f && age_of(e, i) < 240.0f) {
            ++flying;
            EXPECT_LT(pos_of(e, i).y, 0.0f) << "below the floor's level";
        }
    EXPECT_EQ(flying, 200) << "no drop has died";
}

TEST_F(Yzu, DestroyingTheObjectEndsTheTrailAtTheNextTick) {
    start_effects_fight({});
    qxobj* o = lone_object({0.0f, 1.0f, 0.0f});
    start_sweatblood_pfx_trail_ext(YZU_SWEAT_TRAIL, o, -1, p2_pdata, -1.0f, 0.2f, 0.3f);
    // The trail has to outlast a few ticks with its object alive, or its end below could not be
    // put down to the object.
    run(3);
    ASSERT_EQ(effects_of(PID_YZU_TRAIL).size(), 1u);
    destroy_qxobj(o);
    run(1);
    EXPECT_TRUE(effects_of(PID_YZU_TRAIL).empty());
}

TEST_F(Yzu, AFailedAllocationLeavesNullTablesAndNoTrail) {
    start_effects_fight({});
    // The 23 blocks are the 22 of the blood and sweat data, counted alone at the end of this test,
    // and one of the meat and gore data.
    ASSERT_EQ(yzu_table_block_count(), 23) << "the fight set-up built them";
    destroy_qxpfx_blood_and_sweat_data();
    destroy_qxpfx_meat_gore_data();
    // The colour block fits and the velocities do not: the colour block goes back.
    const u32 colour_bytes = table_plyr_blood_trail_alpha.count * 4;
    exhaust_heap(colour_bytes);
    qxpfx_init_plyr_blood_trail();
    EXPECT_EQ(table_plyr_blood_trail_alpha.data, nullptr);
    EXPECT_EQ(plyr_blood_trail_sphere, nullptr);
    // The rest of the heap is still held by the fillers, so a block of this size can be had only
    // if the failed set-up gave its own back.
    void* again = get_mem(colour_bytes);
    EXPECT_NE(again, nullptr) << "the colour block was freed";
    free_mem(again);
    // Nothing fits.
    exhaust_heap(0);
    init_qxpfx_blood_and_sweat_data();
    init_qxpfx_meat_gore_data();
    EXPECT_EQ(yzu_table_block_count(), 0);
    // The fillers go back before the starts below, so that these are refused for want of tables
    // and not for want of memory.
    for (void* b : filler_) free_mem(b);
    filler_.clear();
    sizes_.clear();
    for (s32 kind : {YZU_BLOOD_TRAIL, YZU_BLOOD_DRIPPING, YZU_SWEAT_TRAIL})
        start_sweatblood_pfx_trail_ext(kind, obj_of(p2_pdata), 9, p2_pdata, -1.0f, 0.2f, 0.3f);
    EXPECT_TRUE(effects_of(PID_YZU_TRAIL).empty());
    const RwV3d at = {0.0f, 1.0f, 0.0f};
    for (s32 kind : {YZU_BLOOD_GLOP, YZU_BLOOD_GLOP_CHUNKS})
        start_blood_pfx_glop(kind, nullptr, &at, 0, nullptr, p2_pdata);
    EXPECT_TRUE(effects_of(PID_YZU_GLOP).empty()) << "no glop without its tables";
    run(2);
    init_qxpfx_blood_and_sweat_data();
    // Only one of the two set-ups is repeated here, hence 22 and not 23.
    EXPECT_EQ(yzu_table_block_count(), 22) << "every block of the blood and sweat data";
}

TEST_F(Yzu, TheScreenChangeEndsTheEffectsAndFreesEveryBlock) {
    start_effects_fight({});
    EXPECT_EQ(yzu_table_block_count(), 23);
    start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, obj_of(p2_pdata), 9, p2_pdata, -1.0f, 0.2f, 0.3f);
    start_sweatblood_pfx_trail_ext(YZU_SWEAT_TRAIL, obj_of(p2_pdata), 16, p2_pdata, -1.0f, 0.2f, 0.3f);
    run(5);
    ASSERT_EQ(effects_of(PID_YZU_TRAIL).size(), 2u);
    get_clean_system();
    EXPECT_EQ(yzu_table_block_count(), 0);
    EXPECT_EQ(pfx_render_list, nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_YZU_TRAIL), nullptr) << "no trail is left to run";
}

// ---- shards ----

TEST_F(Yzu, ShardsFlyAlongTheGivenDirectionOrAlongTheBonesLookAxis) {
    start_effects_fight({});
    const RwV3d at = {0.0f, 1.5f, 2.0f}, dir = {0.06f, 0.0f, 0.0f};
    // With no object and bone -1 the shards take the given point and direction. The two sizes of
    // -1 mean "not given", and the template's size is used instead.
    pfx* free_shards = start_qxpfx_shards(&pfx_yzu_table[YZU_GORE_SKIN], pfx_statue_break_run,
                                          nullptr, -1, &at, &dir, 3, 100, -1.0f, -1.0f, 18, 1);
    ASSERT_NE(free_shards, nullptr);
    EXPECT_EQ(free_shards->user[YZU_POINT].f, dir.x);
    EXPECT_EQ(free_shards->user[7].f, 0.3f) << "the template's size";
    EXPECT_EQ(free_shards->user[3].i, 100);
    EXPECT_EQ(free_shards->instance.flipbook.loop, 1);
    qxobj* body = obj_of(p2_pdata);
    // Here point and direction are null and the bone supplies both. The sizes 0.2 and 0.5 are
    // given, so they replace the template's.
    pfx* bone_shards = start_qxpfx_shards(&pfx_yzu_table[YZU_GORE_MEAT], pfx_statue_break_run,
                                          body, 9, nullptr, nullptr, 3, 100, 0.2f, 0.5f, 18, 1);
    ASSERT_NE(bone_shards, nullptr);
    const RwV3d look = body->bones[9].world.at;
    for (s32 a = 0; a < 3; ++a)
        EXPECT_NEAR((&bone_shards->user[YZU_POINT + a])->f, 0.05f * (&look.x)[a], 1e-6f);
    EXPECT_EQ(bone_shards->user[7].f, 0.2f);
    EXPECT_EQ(bone_shards->user[8].f, 0.5f);
    run(8);
    // The free shards drift toward +x on the whole.
    f32 sum = 0.0f;
    const s32 n = free_shards->instance.live_count;
    // The count is a divisor below, so the test stops here when no shard is alive.
    ASSERT_GT(n, 0);
    for (s32 i = 0; i < n; ++i) sum += pos_of(free_shards, i).x - at.x;
    // The mean is tested and not each shard, since single shards may scatter against the
    // direction.
    EXPECT_GT(sum / f32(n), 0.2f);
}

// ---- decals ----

TEST_F(Yzu, DecalsSortEachInFrontOfTheLastAndKindThirteenTwentyFurther) {
    start_effects_fight({});
    // The ticker may not be at 0 here, so the expected values are all taken relative to it.
    const f32 t = blood_pool_ticker;
    const RwV3d at = {0.5f, 0.0f, 0.5f};
    qxobj* first = start_single_z_decal(YZU_POOL_DECAL, &at, p2_pdata, 0.3f);
    qxobj* second = start_single_z_decal(YZU_POOL_DECAL, &at, p2_pdata, 0.0f);
    qxobj* gore = start_single_z_decal(YZU_GORE_DECAL, &at, p2_pdata, 0.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(gore, nullptr);
    EXPECT_EQ(obj_first_sobj(first)->sort_bias, -500.0f - t);
    EXPECT_EQ(obj_first_sobj(second)->sort_bias, -501.0f - t);
    // With the ticker at 0 the three decals get -500, -501 and -522. The extra 20 belongs to this
    // decal alone: the ticker still moves by one for each, 3 in all.
    EXPECT_EQ(obj_first_sobj(gore)->sort_bias, -502.0f - t - 20.0f);
    EXPECT_EQ(blood_pool_ticker, t + 3.0f);
    EXPECT_TRUE(obj_first_sobj(first)->render_flags & QXSOBJ_NO_ZWRITE);
    // The decal is lifted slightly off the floor level, so that the two surfaces don't lie in one
    // plane.
    EXPECT_EQ(first->pos.y, 0.002f);
    EXPECT_EQ(first->ang.y, 0.3f);
    EXPECT_EQ(first->scale.x, pfx_yzu_table[YZU_POOL_DECAL].global_size);
    EXPECT_EQ(first->oid, OID_DECAL);
    // A kind without a blood art: no decal.
    EXPECT_EQ(start_single_z_decal(YZU_POOL_DECAL, &at, nullptr, 0.0f), nullptr);
}

// ---- glows ----

TEST_F(Yzu, TheGlowRefusesAFlipBookRowAndEmitsForItsTimeOrForAsLongAsItsObject) {
    start_effects_fight({});
    qxobj* o = obj_of(p2_pdata);
    EXPECT_EQ(start_qxpfx_plyr_size_alpha(o, YZU_GORE_MEAT, 9, -1, 0), nullptr);
    EXPECT_TRUE(effects_of(PID_YZU_GLOW).empty());
    // Row 16: 50 drops, 4 a tick, 30 ticks each.
    pfx* timed = start_qxpfx_plyr_size_alpha(o, YZU_SWEAT_TRAIL, 9, 35, 0);
    pfx* lasting = start_qxpfx_plyr_size_alpha(o, YZU_SWEAT_TRAIL, 16, -1, 1);
    ASSERT_NE(timed, nullptr);
    ASSERT_NE(lasting, nullptr);
    s32 timed_end = -1, last_timed_birth = -1, last_lasting_birth = -1;
    for (s32 pass = 1; pass <= 120; ++pass) {
        run(1);
        // The lasting glow is looked at in each pass, so its loop comes before the skip that
        // applies once the timed glow is gone.
        for (s32 i = 0; i < lasting->instance.capacity; ++i)
            if (age_of(lasting, i) == 1.0f) last_lasting_birth = pass;
        const std::vector<pfx*> live = effects_of(PID_YZU_GLOW);
        if (timed_end < 0 && live.size() < 2) timed_end = pass;
        // After its end the timed glow's pointer must not be used.
        if (timed_end >= 0) continue;
        for (s32 i = 0; i < timed->instance.capacity; ++i)
            if (age_of(timed, i) == 1.0f) last_timed_birth = pass;
    }
    EXPECT_EQ(last_timed_birth, 35) << "births while time_lived is below 35";
    EXPECT_GE(timed_end, 35 + 29);
    // Drops born in pass 35 live 30 ticks, so the effect should end near pass 65; one pass either
    // way is allowed.
    EXPECT_LE(timed_end, 35 + 31);
    ASSERT_EQ(effects_of(PID_YZU_GLOW).size(), 1u);
    // Births at 4 a tick fill the 50 slots in 13 ticks, and no slot comes free before its drop's
    // 30 ticks are over, so births come in bursts. The window is therefore a whole lifetime and
    // not just the last pass.
    EXPECT_GT(last_lasting_birth, 120 - 30) << "still emitting";
    // Mode 1: every live particle sits on its bone.
    RwV3d bone;
    get_bone_world_pos(o, 16, &bone);
    for (s32 i = 0; i < lasting->instance.live_count; ++i)
        if (age_of(lasting, i) >= 0.0f) { EXPECT_EQ(pos_of(lasting, i).x, bone.x); }
}

// ---- attractors ----

TEST_F(Yzu, TheIceMagicSpiralBecomesAStraightPullAfterSeventyNineTicks) {
    start_effects_fight({});
    qxobj* caster = obj_of(p1_pdata);
    // The start call below takes no player, so the one who attracts is set through these globals
    // first.
    plyr_obj = caster;
    plyr_pdata = p1_pdata;
    EXPECT_EQ(start_qxpfx_attract_to_plyr(YZU_ICE_MAGIC_ZIRVELA, 25), 300);
    const std::vector<pfx*> made = effects_of(PID_YZU_ATTRACT);
    ASSERT_EQ(made.size(), 1u);
    pfx* e = made[0];
    // The row's builder is not made yet: the test gives the effect its tables.
    std::vector<u32> colours(45);
    // Each of the 300 particles has an x, y, z offset, matching the 300 the start call returned.
    std::vector<f32> sizes(45, 0.2f), offsets(300 * 3);
    for (u32& c : colours) pfx_native_set_rgba(&c, 200, 230, 255, 255);
    for (size_t i = 0; i < offsets.size(); i += 3) {
        // The offsets lie on a circle of radius 0.6 in the horizontal plane, at an angle of i
        // radians; y stays 0.
        offsets[i] = 0.6f * std::cos(f32(i));
        offsets[i + 2] = 0.6f * std::sin(f32(i));
    }
    // The effect keeps bare pointers into the vectors, so these must be set before the first run
    // and the vectors must not be resized while it runs.
    e->user[YZU_COLOURS].p = colours.data();
    e->user[YZU_VECTORS].p = offsets.data();
    e->user[YZU_TABLE3].p = sizes.data();
    RwV3d target;
    auto skew = [&](s32 i) { // how far the step turns off the line to the target, as a sine
        get_bone_world_pos(caster, 25, &target);
        const RwV3d p = pos_of(e, i, -1), q = pos_of(e, i);
        const RwV3d d = {target.x - p.x, 0.0f, target.z - p.z}, s = {q.x - p.x, 0.0f, q.z - p.z};
        // The cross product over both lengths is the sine of the angle between them. A target line
        // (1, 0) and a step (0, 1) give 1, a full sideways step; parallel ones give 0. The tiny
        // addend keeps the division defined when a length is 0.
        const f32 cross = d.x * s.z - d.z * s.x;
        return cross / (std::hypot(d.x, d.z) * std::hypot(s.x, s.z) + 1e-12f);
    };
    s32 straight_at = -1;
    for (s32 pass = 1; pass <= 90; ++pass) {
        run(1);
        // The upward speed becoming exactly 0 marks the change from spiral to straight pull; only
        // the first such pass is kept.
        if (straight_at < 0 && e->user[YZU_UP_SPEED].f == 0.0f) straight_at = pass;
        if (pass == 20) { EXPECT_GT(std::fabs(skew(0)), 0.3f) << "a spiral"; }
    }
    EXPECT_EQ(straight_at, 79);
    EXPECT_LT(std::fabs(skew(0)), 1e-3f) << "a straight pull";
}

// ---- alpha by depth ----

f32 idle_run() {
    // Serves only as the run callback that the creation call asks for. It touches no field, so the
    // positions and colours are those the test sets up.
    return 1.0f;
}

TEST_F(Yzu, AlphaByDepthStaysBetweenTheNearAndFarAlphasInBothModes) {
    start_effects_fight({});
    pfx* e = nullptr;
    ASSERT_NE(pfx_create_raw_userdata(0, 0, 64, 0x12, 0x2, nullptr, 0x7002, idle_run, &e), nullptr);
    pfx_instance* inst = &e->instance;
    u8* pos = pfx_get_field(inst, 0, PFXRF_POSITION);
    const s32 rs = inst->frames[0].stride;
    // z goes from -5 in steps of 0.5 to 26.5, which covers the stretch before the near limit of 1,
    // the one up to the far limit of 10 and the one beyond.
    for (s32 i = 0; i < 64; ++i) pfx_f32_at(pos, rs, i)[2] = -5.0f + 0.5f * f32(i);
    const u8 colour[4] = {10, 20, 30, 200};
    for (s32 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The factors 0.5 and 1 apply to the colour's own alpha of 200, which gives the limits of
        // 100 and 200 tested below.
        set_alpha_from_pos(inst, pos, rs, colour, mode, 1.0f, 10.0f, 0.5f, 1.0f);
        for (s32 i = 0; i < 64; ++i) {
            const f32 z = pfx_f32_at(pos, rs, i)[2];
            const u8 a = alpha_of(inst, 0, i);
            EXPECT_GE(a, 100);
            EXPECT_LE(a, 200);
            // The two modes mirror each other: mode 1 has the high alpha before the near limit and
            // the low one between the limits, mode 0 the reverse.
            if (z < 1.0f) { EXPECT_EQ(a, mode == 1 ? 200 : 100); }
            else if (z < 10.0f) { EXPECT_EQ(a, mode == 1 ? 100 : 200); }
            EXPECT_EQ(pfx_get_field(inst, 0, PFXRF_COLOR)[std::ptrdiff_t(i) * rs], 10);
            // The alpha must reach all three frames of the instance, not just the one whose
            // positions were read.
            EXPECT_EQ(alpha_of(inst, 1, i), a);
            EXPECT_EQ(alpha_of(inst, 2, i), a);
        }
        // Far out the fall d / (z - near) is truncated: 100 / 30.5 -> 3.
        EXPECT_EQ(alpha_of(inst, 0, 63), mode == 1 ? 103 : 197);
    }
}

// ---- a scene ----

// Player 2 sweats from his head and bleeds from his chest over a pool on the floor.
class YzuScene : public Yzu {
  protected:
    std::vector<std::vector<u8>> run_scene(const std::string& name) {
        start_effects_fight({});
        place(p2_pdata, 0.8f, -0.5f);
        qxobj* o = obj_of(p2_pdata);
        RwV3d under;
        get_bone_world_pos(o, 9, &under);
        start_single_z_decal(YZU_POOL_DECAL, &under, p2_pdata, 0.4f);
        // The seed is set just before the trails start, so each run draws the same random numbers.
        // Without it a second run would continue the first one's sequence and its drops would
        // differ.
        sgenrand(31);
        start_sweatblood_pfx_trail_ext(YZU_BLOOD_TRAIL, o, 9, p2_pdata, -1.0f, 0.2f, 0.3f);
        start_sweatblood_pfx_trail_ext(YZU_SWEAT_TRAIL, o, 16, p2_pdata, -1.0f, 0.2f, 0.3f);
        std::vector<std::vector<u8>> frames;
        // The waits add up: the frames are taken after 6, 16 and 30 ticks.
        for (s32 after : {6, 10, 14}) {
            run(after);
            std::vector<u8> rgb;
            int w = 0, h = 0;
            EXPECT_TRUE(grab_frame(name + std::to_string(frames.size()), &rgb, &w, &h));
            frames.push_back(std::move(rgb));
        }
        return frames;
    }
};

TEST_F(YzuScene, DropsArcDownFromTheBonesOverAPoolAndTwoRunsDrawTheSameFrames) {
    const std::vector<std::vector<u8>> a = run_scene("yzu_");
    EXPECT_EQ(effects_of(PID_YZU_TRAIL).size(), 2u);
    const s32 splats = fxtest::live(&bleed_splat_pfx_list);
    EXPECT_GT(splats, 0) << "every twentieth drop has splatted";
    // Calling the pair by hand gives the second run a fresh fight. The framework's own TearDown
    // then matches this second SetUp. The splat count is taken before, because it belongs to the
    // first fight.
    TearDown();
    SetUp();
    // Another name keeps the second run's images from replacing the first's.
    const std::vector<std::vector<u8>> b = run_scene("yzu_again_");
    EXPECT_EQ(fxtest::live(&bleed_splat_pfx_list), splats);
    ASSERT_EQ(a.size(), b.size());
    // The frames are compared inside EXPECT_TRUE, so a mismatch reports the frame number and not
    // the contents of two pixel arrays.
    for (size_t i = 0; i < a.size(); ++i) { EXPECT_TRUE(a[i] == b[i]) << "frame " << i; }
}

} // namespace
