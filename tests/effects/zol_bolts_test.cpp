// The energy bolts' trails, explosions and body burst on hand-placed objects run by the
// kernel's process walk: one table of their edge cases.
#include "ZypFixture.h"

#include "effects/zol.h"
#include "effects/zol_bolts.h"
#include "effects/zol_smoke.h"
#include "kernel/qx_obj.h"
#include "tests/effects/EffectsFixture.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Checks the bolts' trails, explosions and body burst frame by frame, on fighters and bolts placed
// by hand. The single test walks a table of named lambdas, which start effects, step them with
// tick and read or overwrite particles in the current frame. Fighters are published through p1_obj
// and p2_obj, and the arena radius is fixed at 4, so x = 5 is outside and x = 1 inside. These
// globals are saved and put back around each case, because the loop calls TearDown and SetUp
// itself.
class ZolBolts : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        saved_p1_ = p1_obj, saved_p2_ = p2_obj;
        saved_radius_ = arena_radius;
        arena_radius = 4.0f;
    }
    void TearDown() override {
        p1_obj = saved_p1_, p2_obj = saved_p2_;
        arena_radius = saved_radius_;
        ZypTest::TearDown();
    }
    // A fighter-like object of player n: 40 bones, bone k at (0.1 k, 1, 0) unless set.
    qxobj* fighter(s32 n, RwV3d at = {0, 0, 0}) {
        qxobj* o = boned_object(40);
        o->oid = n == 1 ? 0x1001 : 0x1002;
        o->pos = at;
        // The position goes into the frame matrix as well as the object, so code reading either
        // one sees the same place.
        RwFrameGetMatrix(o->frame)->pos = at;
        for (s32 k = 0; k < 40; ++k) {
            o->bones[k].pos = {0.1f * f32(k), 1.0f, 0.0f};
            o->bones[k].objmat = &o->bones[k].world; // a bone in the hierarchy
        }
        (n == 1 ? p1_obj : p2_obj) = o;
        return o;
    }
    qxobj* bolt(RwV3d at, RwV3d vel = {0, 0, 0}) {
        qxobj* o = frame_object(at);
        o->pos = at;
        o->vel = vel;
        return o;
    }
    static RwV3d pos(pfx* e, s32 i, s32 frame = -2) {
        const f32* p = field(e, PFXRF_POSITION, i, frame);
        return {p[0], p[1], p[2]};
    }
    static u8* rgba(pfx* e, s32 i) { return reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i)); }
    // Returns a reference, so a case can set the value as well as read it.
    static s32& kind(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7),
                           pfx_get_struct_size(&e->instance, PFXPP_VELOCITY), i);
    }
    // One particle only, set in the current frame (the next tick's previous one).
    static void only(pfx* e, RwV3d at, RwV3d v, f32 size = 0.2f) {
        // Whatever else was live is dropped by the count. Slot 0 may never have been born, so its
        // position, colour, size, velocity and age are all written here; kind is not, and a case
        // that depends on it sets it.
        e->instance.live_count = 1;
        f32* p = field(e, PFXRF_POSITION, 0);
        p[0] = at.x, p[1] = at.y, p[2] = at.z;
        u8* c = rgba(e, 0);
        c[0] = c[1] = c[2] = c[3] = 255;
        *field(e, PFXRF_SIZE, 0) = size;
        f32* w = velocity(e, 0);
        w[0] = v.x, w[1] = v.y, w[2] = v.z;
        age(e, 0) = 0.0f;
    }
    // Waits for all effects under the id, not just one, and stops early when none is left. The
    // final lookup lets an effect that ends on the last permitted tick count as gone.
    static bool gone_within(u32 pid, s32 max) {
        for (s32 t = 0; t < max && zol_find(pid); ++t)
            tick();
        return !zol_find(pid);
    }
    qxobj* saved_p1_ = nullptr;
    qxobj* saved_p2_ = nullptr;
    f32 saved_radius_ = 0.0f;
};

TEST_F(ZolBolts, EdgeCases) {
    struct edge {
        const char* what;
        // Returning void lets a case use ASSERT macros. A failed one leaves only that lambda, so
        // the later cases still run.
        std::function<void()> run;
    };
    const edge cases[] = {
        {"a bolt that hits at once: tail and explosion alive under one id",
         [&] {
             qxobj* owner = fighter(1);
             fighter(2, {3, 0, 0});
             qxobj* b = bolt({1, 1.2f, 0});
             start_okthar_zap_tail(b);
             tick();
             pfx* tail = zol_find(OKTHAR_ZAP_ID);
             ASSERT_NE(tail, nullptr);
             EXPECT_EQ(tail->instance.live_count, 2);
             for (s32 i = 0; i < 2; ++i) {
                 const RwV3d p = pos(tail, i);
                 EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1.2f, p.z), 0.1f, 1e-3f) << "on the sphere";
             }
             // The explosion is started while the bolt still exists, then the bolt is destroyed
             // before the next tick, so both effects have to cope with its absence.
             start_okthar_zap_explode(b, owner);
             qxhdr_destroy(&b->header);
             tick();
             EXPECT_EQ(fxtest::effects_of(OKTHAR_ZAP_ID).size(), 2u);
             EXPECT_EQ(tail->instance.live_count, 2) << "no births once the bolt is gone";
             // Both effects share one id; the tail was started first, so index 1 is the explosion.
             pfx* boom = fxtest::effects_of(OKTHAR_ZAP_ID)[1];
             qxitem own{};
             // Held as an item because boom cannot be read once the effect has ended.
             qxitem_set(&own, qxitem_get(&boom->emitter_obj));
             EXPECT_EQ(boom->instance.live_count, 15);
             ASSERT_TRUE(gone_within(OKTHAR_ZAP_ID, 120));
             EXPECT_FALSE(alive(own)) << "its own frame object ends with it";
         }},
        {"fighter 10's explosion at the victim's x and z when the bolt strikes short",
         [&] {
             fighter(1);
             fighter(2, {3, 0, 1});
             qxobj* b = bolt({1.5f, 1.2f, 0.5f});
             start_okthar_zap_explode(b, p2_obj); // thrown by player 2: the victim is player 1's
             start_okthar_zap_explode(b, p1_obj);
             tick();
             const std::vector<pfx*> both = fxtest::effects_of(OKTHAR_ZAP_ID);
             ASSERT_EQ(both.size(), 2u);
             // Height comes from the bolt, x and z from the victim. The first was thrown by player
             // 2 and so sits on player 1 at the origin, the second on player 2 at x 3, z 1. The
             // bolt's own x of 1.5 would fail both boxes, which reach just 0.1 along each positive
             // axis.
             const RwV3d at[2] = {{0, 1.2f, 0}, {3, 1.2f, 1}};
             for (s32 k = 0; k < 2; ++k)
                 for (s32 i = 0; i < both[k]->instance.live_count; ++i) {
                     const RwV3d p = pos(both[k], i);
                     EXPECT_GE(p.x, at[k].x);
                     EXPECT_LE(p.x, at[k].x + 0.1f + 1e-5f);
                     EXPECT_GE(p.y, at[k].y);
                     EXPECT_LE(p.y, at[k].y + 0.1f + 1e-5f);
                     EXPECT_GE(p.z, at[k].z);
                     EXPECT_LE(p.z, at[k].z + 0.1f + 1e-5f);
                 }
             // Three ticks in all: 15, then 30, then no births.
             tick(2);
             EXPECT_EQ(both[1]->instance.live_count, 30) << "two ticks of 15, then no more";
         }},
        {"fighter 4's drop outside the radius falls on and fades below -0.05; inside it lands",
         [&] {
             for (f32 x : {5.0f, 1.0f}) {
                 SCOPED_TRACE(x);
                 start_weskagholan_zap_trail(nullptr);
                 // The newest effect under the id is the one just started.
                 pfx* e = fxtest::effects_of(WESKAGHOLAN_ZAP_FX_ID).back();
                 // Outside the radius, y is -0.04 after tick 4 and -0.065 after tick 5, the first
                 // value below -0.05. The fade looks at the previous y, so alpha first drops, from
                 // 255 to 253, on tick 6.
                 only(e, {x, 0.06f, 0}, {0, -0.025f, 0});
                 for (s32 t = 1; t <= 6; ++t) {
                     tick();
                     ASSERT_EQ(e->instance.live_count, 1);
                     const RwV3d p = pos(e, 0);
                     if (x > 4.0f) {
                         EXPECT_NEAR(p.y, 0.06f - 0.025f * f32(t), 1e-5f) << "never lands";
                         // It fades only from the tick after its previous y went below -0.05.
                         EXPECT_EQ(rgba(e, 0)[3], t < 6 ? 255 : 253) << t;
                     } else if (t >= 2) {
                         // One step takes the drop from 0.06 to 0.035, under the landing height,
                         // so from tick 2 it must sit at 0.05 with no vertical speed. Alpha is
                         // still 255 at tick 2 and loses 2 a tick after that, reaching 247 at tick
                         // 6.
                         EXPECT_FLOAT_EQ(p.y, 0.05f) << "landed";
                         EXPECT_EQ(velocity(e, 0)[1], 0.0f);
                         EXPECT_EQ(rgba(e, 0)[3], 255 - 2 * (t - 2)) << t;
                     }
                 }
                 // Removes this pass's effect so the next x starts with a fresh one.
                 destroy_qxprocs_pid(WESKAGHOLAN_ZAP_FX_ID);
             }
         }},
        {"fighter 14's spark leaving the arena disc dies below -1.0; inside it bounces and rests",
         [&] {
             fighter(1);
             qxobj* b = bolt({0, 1, 0});
             for (f32 x : {5.0f, 1.0f}) {
                 SCOPED_TRACE(x);
                 start_ulvent_zap_explode(b, p1_obj);
                 pfx* e = zol_find(ULVENT_ZAP_EXPLODE_ID);
                 ASSERT_NE(e, nullptr);
                 user_float<1>(e) = 0.0f; // no births: watch one spark
                 only(e, {x, 0.5f, 0}, {0, -0.1f, 0}, 0.15f);
                 // Kind serves as the spark's bounce count here, so it has to start at zero.
                 kind(e, 0) = 0;
                 s32 ticks = 0, bounces = 0;
                 while (ticks < 200) {
                     // The height before the tick is kept because a bounce is decided from the
                     // previous position: when kind goes up, the spark must have started that tick
                     // below 0.03.
                     const f32 y0 = pos(e, 0).y;
                     tick();
                     ++ticks;
                     // The spark gone, the effect ends with it.
                     if (zol_find(ULVENT_ZAP_EXPLODE_ID) != e) break;
                     ASSERT_EQ(e->instance.live_count, 1);
                     if (kind(e, 0) > bounces) {
                         EXPECT_LT(y0, 0.03f);
                         bounces = kind(e, 0);
                     }
                 }
                 if (x > 4.0f) {
                     EXPECT_EQ(bounces, 0);
                     // 0.5 down to below -1.0 at 0.1 a tick and more: 12 ticks or so, not 200.
                     EXPECT_LT(ticks, 20);
                 } else {
                     EXPECT_EQ(bounces, 3) << "then it rests, fading by 3 a tick";
                     // Fading from 255 by 3 a tick takes 85 ticks by itself, so a spark that came
                     // to rest lasts well past 60.
                     EXPECT_GT(ticks, 60);
                 }
                 EXPECT_EQ(zol_find(ULVENT_ZAP_EXPLODE_ID), nullptr);
             }
         }},
        {"fighter 14's trail at game speed 1.2: aged 1.0 a tick, removed after eight updates",
         [&] {
             game_speed = 1.2f;
             qxobj* b = bolt({0, 1, 0});
             start_ulvent_zap_trail(b, nullptr);
             pfx* e = zol_find(ULVENT_ZAP_TRAIL_ID);
             ASSERT_NE(e, nullptr);
             tick();
             EXPECT_EQ(e->instance.live_count, 0) << "the first tick does nothing";
             tick();
             ASSERT_EQ(e->instance.live_count, 1);
             EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 0), 0.8f);
             qxitem bolt_item{};
             qxitem_set(&bolt_item, &b->header);
             // With the bolt gone nothing new is born, so the count stays at one and this particle
             // can be followed through its whole life.
             qxhdr_destroy(&b->header);
             for (s32 u = 1; u <= 7; ++u) {
                 tick();
                 ASSERT_EQ(e->instance.live_count, 1) << u;
                 // Age goes 1, 2, 3 up to 7 in spite of the game speed; scaled by 1.2 it would
                 // read 1.2 after the first update.
                 EXPECT_FLOAT_EQ(age(e, 0), f32(u));
             }
             tick();
             EXPECT_EQ(zol_find(ULVENT_ZAP_TRAIL_ID), nullptr) << "gone at the eighth update";
         }},
        {"the body burst: 24 glows a tick for 3 ticks, two per segment, holding 30 ticks",
         [&] {
             qxobj* o = fighter(1);
             start_okthar_body_explode(o, 30.0f);
             pfx* e = zol_find(OKTHAR_BODY_ID);
             ASSERT_NE(e, nullptr);
             for (s32 t = 1; t <= 4; ++t) {
                 tick();
                 // The count runs 24, 48, 72 and stays at 72 on the fourth tick.
                 EXPECT_EQ(e->instance.live_count, 24 * std::min(t, 3));
             }
             for (s32 i = 0; i < 72; ++i) {
                 // Births go round the segments in order, so the index modulo the segment count
                 // gives the segment a glow belongs to.
                 const s32 s = i % SKELETON_SEGMENTS;
                 // The fixture puts bone k at x = 0.1 k, so a segment's two ends follow from its
                 // bone numbers. The start bone may have the higher number, hence the min and max
                 // below.
                 const f32 a = 0.1f * f32(skeleton_start_bone_id[s]);
                 const f32 b = 0.1f * f32(skeleton_end_bone_id[s]);
                 const f32 r = skeleton_radius_table[s];
                 const RwV3d p = pos(e, i);
                 EXPECT_GE(p.x, std::min(a, b) - r - 1e-5f) << i;
                 EXPECT_LE(p.x, std::max(a, b) + r + 1e-5f) << i;
                 EXPECT_GE(p.y, 1.0f - 1e-5f) << "spread up only";
                 EXPECT_LE(p.y, 1.0f + r + 1e-5f);
                 EXPECT_EQ(age(e, i), 0.0f) << "AGE is not advanced";
             }
             // They follow the body while they hold.
             for (s32 k = 0; k < 40; ++k)
                 o->bones[k].pos.z = 2.0f;
             tick(26); // 30 ticks in all
             // Glow 0 belongs to segment 0, so after the bones move to z = 2 it must lie within
             // that segment's radius of the new place.
             EXPECT_NEAR(pos(e, 0).z, 2.0f, skeleton_radius_table[0] + 1e-5f);
             for (s32 i = 0; i < 72; ++i)
                 ASSERT_EQ(rgba(e, i)[3], 255) << "still holding at tick 30";
             tick();
             // The first tick past the hold takes 10 off alpha. At that rate the remaining 245
             // last 25 ticks, within the 30 allowed below.
             EXPECT_EQ(rgba(e, 0)[3], 245);
             ASSERT_TRUE(gone_within(OKTHAR_BODY_ID, 30));
         }},
        {"ids 9, 11 and 12: bursts on the running fighter, then the other",
         [&] {
             // The running fighter is player 1, so player 1 is expected first in each list and
             // alone for id 11.
             plyr_obj = fighter(1);
             fighter(2, {2, 0, 0});
             struct row {
                 u32 id;
                 std::vector<qxobj*> on;
                 f32 hold;
             };
             const row rows[] = {{9, {p1_obj, p2_obj}, 60.0f},
                                 {11, {p1_obj}, 20.0f},
                                 {12, {p1_obj, p2_obj}, 70.0f}};
             for (const row& r : rows) {
                 SCOPED_TRACE(r.id);
                 vordask_function(r.id);
                 const std::vector<pfx*> made = fxtest::effects_of(OKTHAR_BODY_ID);
                 // The sizes must match before the loop uses the same index for both lists.
                 ASSERT_EQ(made.size(), r.on.size());
                 for (size_t k = 0; k < made.size(); ++k) {
                     EXPECT_EQ(user_obj(made[k]), r.on[k]);
                     EXPECT_EQ(user_float<0>(made[k]), 200.0f);
                     EXPECT_EQ(user_float<1>(made[k]), 3.0f);
                     // Slot 2 carries the hold time, the one value that differs between the ids.
                     EXPECT_EQ(user_float<2>(made[k]), r.hold);
                 }
                 // Clears this row's bursts, so the next row counts only its own.
                 destroy_qxprocs_pid(OKTHAR_BODY_ID);
             }
         }},
        {"the trails follow their bolts without owning them",
         [&] {
             qxobj* b = bolt({0, 1, 0});
             qxitem item{};
             // Taken before anything is destroyed, so the bolt can be tested afterwards without
             // touching a pointer that might be dead.
             qxitem_set(&item, &b->header);
             start_okthar_zap_tail(b);
             start_ulvent_zap_trail(b, nullptr);
             tick(3);
             destroy_qxprocs_pid(OKTHAR_ZAP_ID);
             destroy_qxprocs_pid(ULVENT_ZAP_TRAIL_ID);
             // One more walk after the trails are destroyed gives any cleanup of theirs the chance
             // to take the bolt along.
             tick();
             EXPECT_TRUE(alive(item));
         }},
    };
    for (const edge& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // Each case gets a fresh fixture. The order matters: the test framework has already run
        // the first SetUp and will run the last TearDown, so the loop must tear down first and
        // leave a set-up fixture behind.
        TearDown();
        SetUp();
    }
}

} // namespace
