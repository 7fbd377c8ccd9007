// The shadow kick and the acid spit's four effects on hand-placed objects run by the kernel's
// process walk: one table of their edge cases, and the steam's brightening rule.
#include "ZypFixture.h"

#include "effects/blood.h"
#include "effects/zol.h"
#include "effects/zol_kick_acid.h"
#include "kernel/qx_obj.h"
#include "tests/effects/EffectsFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Checks the colour rule on plain bytes first, then runs the four effects through a table of named
// cases. A case places its objects, starts an effect, steps the kernel and reads the particles,
// often switching off births or destroying the source so that the particles left can be followed
// one by one. Splats are counted as a difference around an effect's life. The cases share one
// fixture, so the loop at the end tears it down and sets it up again after each case.
TEST(ZolBrighten, ByteAdditionsAndTheWrapRule) {
    struct row {
        u8 in[3];
        s32 step[3];
        u8 out[3];
    };
    // A wrap is recognised by a result that is too small, not by a carry: 249 + 10 is 259, which a
    // byte holds as 3, under the bound of 100, so the channel turns 255. The same test catches 90
    // + 2 = 92, though nothing wrapped there.
    const row rows[] = {
        {{137, 181, 73}, {3, 2, 4}, {140, 183, 77}},   // the steam's first tick
        {{249, 249, 249}, {3, 2, 4}, {252, 251, 253}}, // below 250 still grows, past it
        {{250, 251, 255}, {3, 2, 4}, {250, 251, 255}}, // 250 and above stay
        {{249, 200, 240}, {10, 60, 20}, {255, 255, 255}}, // wrapped to 3, 4 and 4
        {{90, 95, 40}, {2, 1, 3}, {255, 255, 255}},    // below 100, 100 and 50 without a wrap
        {{98, 99, 47}, {2, 1, 3}, {100, 100, 50}},     // exactly on the bounds stays
    };
    for (const row& r : rows) {
        u8 c[3] = {r.in[0], r.in[1], r.in[2]};
        zol_brighten(c, r.step[0], r.step[1], r.step[2]);
        for (s32 ch = 0; ch < 3; ++ch)
            EXPECT_EQ(c[ch], r.out[ch]) << int(r.in[0]) << "," << int(r.in[1]) << "," << int(r.in[2])
                                        << " channel " << ch;
    }
}

class ZolKickAcid : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        saved_p1_ = p1_obj, saved_p2_ = p2_obj;
        current_bgnd = -1; // no arena floor test: every point is on the floor
        bleed_splat_pfx_list = nullptr;
        record_ = qxpdata_plyr{};
        record_.fighter_id = 16;
    }
    void TearDown() override {
        p1_obj = saved_p1_, p2_obj = saved_p2_;
        ZypTest::TearDown();
        bleed_splat_pfx_list = nullptr;
    }
    // A fighter-like object of player 1 with 40 bones: row 0's leg bones at x = +1, row 1's at
    // x = -1, the shared head and spine bones (16, 13) at 0.
    qxobj* fighter14() {
        // The bone numbers in the two shadow tables index this array directly, so they must all
        // stay below 40.
        qxobj* o = boned_object(40);
        o->oid = 0x1001;
        for (s32 k = 0; k < 40; ++k) {
            o->bones[k].pos = {0, 1, 0};
            o->bones[k].objmat = &o->bones[k].world; // a bone in the hierarchy
        }
        for (s32 s = 0; s < 6; ++s) {
            o->bones[start_bone_shadow_id[0][s]].pos.x = 1.0f;
            o->bones[end_bone_shadow_id[0][s]].pos.x = 1.0f;
            o->bones[start_bone_shadow_id[1][s]].pos.x = -1.0f;
            o->bones[end_bone_shadow_id[1][s]].pos.x = -1.0f;
        }
        // This must follow the loop, which leaves the shared bones at +1 or -1 if a table names
        // them. At 0 they fit either side's check.
        o->bones[16].pos.x = o->bones[13].pos.x = 0.0f;
        // The kick's start function takes no argument, so the fighter has to be in the globals
        // before it is called.
        p1_obj = plyr_obj = o;
        return o;
    }
    qxobj* spit(RwV3d at, RwV3d vel = {0, 0, 0}) {
        qxobj* o = frame_object(at);
        o->pos = at;
        o->vel = vel;
        return o;
    }
    static RwV3d pos(pfx* e, s32 i) {
        const f32* p = field(e, PFXRF_POSITION, i);
        return {p[0], p[1], p[2]};
    }
    static u8* rgba(pfx* e, s32 i) { return reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i)); }
    // The number a trail particle carries to tell its sort: the cases below take 1 as a falling
    // drop and anything else as a puff.
    static s32 kind(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7),
                           pfx_get_struct_size(&e->instance, PFXPP_VELOCITY), i);
    }
    // Adds up the live particles of every effect on the splat list. The list holds plain object
    // pointers, so the vtable is compared before the cast.
    static s32 splats() {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&bleed_splat_pfx_list); p; p = next_qxptr(p))
            if (p->object && p->object->vtbl == &vtbl_pfx)
                n += reinterpret_cast<pfx*>(p->object)->instance.live_count;
        return n;
    }
    // Looks before each tick and stops as soon as no effect with this id is found, so with several
    // effects of one id it waits for the last. The look after the loop also counts an effect that
    // ended on the final tick.
    static bool gone_within(u32 pid, s32 max) {
        for (s32 t = 0; t < max && zol_find(pid); ++t)
            tick();
        return !zol_find(pid);
    }
    qxobj* saved_p1_ = nullptr;
    qxobj* saved_p2_ = nullptr;
    qxpdata_plyr record_;
};

TEST_F(ZolKickAcid, EdgeCases) {
    struct edge {
        const char* what;
        // A failed ASSERT returns from the lambda only, so one broken case ends early and the loop
        // still goes on to the next.
        std::function<void()> run;
    };
    const edge cases[] = {
        {"the shadow kick keeps its facing row when the fighter turns",
         [&] {
             for (s32 flipped : {0, 1}) {
                 SCOPED_TRACE(flipped);
                 qxobj* o = fighter14();
                 if (flipped) o->state_flags |= QXOBJ_MIRRORED;
                 start_ulvent_shadowkick();
                 pfx* e = zol_find(ULVENT_SHADOWKICK_ID);
                 ASSERT_NE(e, nullptr);
                 EXPECT_EQ(user_int<0>(e), flipped);
                 tick();
                 // He turns after the first twelve births. If the row were chosen anew each tick,
                 // the 36 particles of the next three ticks would lie on the other side of x = 0.
                 o->state_flags ^= QXOBJ_MIRRORED; // he turns mid-kick
                 tick(3);
                 ASSERT_EQ(e->instance.live_count, 48);
                 for (s32 i = 0; i < 48; ++i) {
                     const f32 x = pos(e, i).x;
                     if (flipped)
                         EXPECT_LE(x, 1e-5f) << i;
                     else
                         EXPECT_GE(x, -1e-5f) << i;
                 }
                 // Removed before the next round, so that the search by id cannot find the old
                 // effect.
                 destroy_qxprocs_pid(ULVENT_SHADOWKICK_ID);
             }
         }},
        {"the shadow kick's colour never wraps, at any game speed",
         [&] {
             for (f32 speed : {1.0f, 1.2f, 0.5f}) {
                 SCOPED_TRACE(speed);
                 game_speed = speed;
                 fighter14();
                 start_ulvent_shadowkick();
                 pfx* e = zol_find(ULVENT_SHADOWKICK_ID);
                 ASSERT_NE(e, nullptr);
                 tick();
                 // Without new births, slot 0 can be followed through its whole fade.
                 user_float<1>(e) = 0.0f; // one tick's twelve only
                 u8 last = 255;
                 s32 ticks = 1;
                 // The effect may end in any tick, so it is looked up again before its particles
                 // are read. The limit of 100 keeps a kick that never ends from hanging the test.
                 while (zol_find(ULVENT_SHADOWKICK_ID) == e && ticks < 100) {
                     // A byte taken below 0 would come back near 255, so a red value above the
                     // last one shows a wrap.
                     const u8 red = rgba(e, 0)[0];
                     EXPECT_LE(red, last) << "a channel went up: it wrapped";
                     last = red;
                     tick();
                     ++ticks;
                 }
                 EXPECT_EQ(zol_find(ULVENT_SHADOWKICK_ID), nullptr);
                 if (speed == 1.0f) {
                     EXPECT_EQ(ticks, 19) << "born, then 18 updates";
                 }
             }
         }},
        {"the shadow kick stops giving birth once its fighter's object has gone",
         [&] {
             qxobj* o = fighter14();
             start_ulvent_shadowkick();
             pfx* e = zol_find(ULVENT_SHADOWKICK_ID);
             ASSERT_NE(e, nullptr);
             tick(2);
             ASSERT_EQ(e->instance.live_count, 24);
             qxhdr_destroy(&o->header);
             // The globals still point at the destroyed fighter and are cleared before the next
             // tick can read them.
             p1_obj = plyr_obj = nullptr;
             tick();
             EXPECT_EQ(e->instance.live_count, 24);
             EXPECT_TRUE(gone_within(ULVENT_SHADOWKICK_ID, 30));
         }},
        {"splash drops without the mark leave no splat; the marked ones one each",
         [&] {
             for (u32 seed : {5u, 9u}) {
                 SCOPED_TRACE(seed);
                 sgenrand(seed);
                 qxobj* s = spit({1.5f, 0.8f, 0});
                 // The spit and the struck object stand at different places to show what the
                 // splash takes from each: x and z from the struck one, the height 0.8 from the
                 // spit.
                 qxobj* struck = spit({2, 0, 3});
                 start_zogmar_acid_spit_explode(s, nullptr, struck, &record_);
                 pfx* e = zol_find(ZOGMAR_ACID_SPLASH_ID);
                 ASSERT_NE(e, nullptr);
                 tick();
                 ASSERT_EQ(e->instance.live_count, 150);
                 s32 marked = 0;
                 for (s32 i = 0; i < 150; ++i) {
                     const RwV3d p = pos(e, i);
                     EXPECT_FLOAT_EQ(p.x, 2.0f);
                     EXPECT_FLOAT_EQ(p.y, 0.8f);
                     EXPECT_FLOAT_EQ(p.z, 3.0f);
                     // An age of exactly 1 is the mark. It is counted right after the birth tick,
                     // before later updates can change the ages.
                     marked += age(e, i) == 1.0f;
                 }
                 EXPECT_GT(marked, 3);
                 EXPECT_LT(marked, 35); // about 15 in 150
                 const s32 before = splats();
                 tick();
                 EXPECT_LE(e->instance.live_count, 150) << "births only in the first tick";
                 ASSERT_TRUE(gone_within(ZOGMAR_ACID_SPLASH_ID, 200));
                 // Equality checks both halves at once: a marked drop without a splat makes the
                 // difference too small, an unmarked one with a splat too large.
                 EXPECT_EQ(splats() - before, marked);
             }
         }},
        {"seeded counts of trail drops and splats: every falling drop splats once",
         [&] {
             for (u32 seed : {3u, 17u, 29u}) {
                 SCOPED_TRACE(seed);
                 sgenrand(seed);
                 qxobj* s = spit({0, 0.6f, 0}, {0.05f, 0, 0});
                 start_zogmar_acid_spit_trail(s, nullptr, &record_);
                 pfx* e = zol_find(ZOGMAR_ACID_TRAIL_ID);
                 ASSERT_NE(e, nullptr);
                 const s32 before = splats();
                 for (s32 t = 0; t < 5; ++t) {
                     tick();
                     ASSERT_EQ(e->instance.live_count, 0) << "the five-tick delay";
                 }
                 s32 drops = 0;
                 for (s32 t = 0; t < 40; ++t) {
                     tick();
                     const s32 n = e->instance.live_count;
                     // Fifteen are born each tick and stand at the end of the array, so the last
                     // fifteen are the ones that still have their birth size, colour and distance.
                     for (s32 i = n - 15; i < n; ++i) { // the newborns follow the survivors
                         drops += kind(e, i) == 1;
                         EXPECT_EQ(rgba(e, i)[0], 150);
                         EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, i), 0.1f);
                         const RwV3d p = pos(e, i);
                         const f32 d = std::hypot(p.x, p.y - 0.6f, p.z);
                         EXPECT_GE(d, 0.1f - 1e-3f);
                         EXPECT_LE(d, 0.14f + 1e-3f);
                     }
                     for (s32 i = 0; i < n; ++i)
                         EXPECT_LE(*field(e, PFXRF_SIZE, i), 0.2f);
                 }
                 qxitem spit_item{};
                 qxitem_set(&spit_item, &s->header);
                 qxhdr_destroy(&s->header);
                 ASSERT_TRUE(gone_within(ZOGMAR_ACID_TRAIL_ID, 400));
                 EXPECT_GT(drops, 0);
                 // 40 ticks of 15 births make 600, so about 12 drops are expected; the bounds only
                 // rule out none and far too many.
                 EXPECT_LT(drops, 40); // about 2 in 100 of 600 births
                 EXPECT_EQ(splats() - before, drops);
             }
         }},
        {"a puff of the trail ages by 2 x game speed and fades by 20 a tick",
         [&] {
             game_speed = 1.2f;
             sgenrand(3);
             qxobj* s = spit({0, 0.6f, 0});
             start_zogmar_acid_spit_trail(s, nullptr, &record_);
             pfx* e = zol_find(ZOGMAR_ACID_TRAIL_ID);
             // After four ticks 5.0 - 4.8 leaves 0.2 of the delay, so the fifth tick still waits
             // and the sixth gives birth.
             tick(6); // 5.0 of delay at 1.2 a tick: five ticks, then the first births
             ASSERT_EQ(e->instance.live_count, 15);
             // With the spit gone no newborns join, so every puff read below has had exactly one
             // update: age 2 x 1.2 = 2.4 and alpha 255 - 24 = 231.
             qxhdr_destroy(&s->header);
             tick();
             for (s32 i = 0; i < e->instance.live_count; ++i) {
                 if (kind(e, i) == 1) continue;
                 EXPECT_FLOAT_EQ(age(e, i), 2.4f);
                 EXPECT_EQ(rgba(e, i)[3], 255 - 24);
             }
         }},
        {"the spit's steam rises; the impact steam hangs, three ticks of 20",
         [&] {
             qxobj* s = spit({0, 1, 0});
             qxobj* struck = spit({1, 0, 2});
             start_zogmar_acid_spit_steam(s, nullptr);
             start_zogmar_acid_explode_steam(s, nullptr, struck);
             tick(4);
             // Both steams run under one id, so they are fetched as a list; the checks rely on it
             // giving the spit's steam first, as it was started first.
             const std::vector<pfx*> both = fxtest::effects_of(ZOGMAR_ACID_STEAM_ID);
             ASSERT_EQ(both.size(), 2u);
             EXPECT_EQ(both[0]->instance.live_count, 4) << "one a tick while the spit flies";
             // Three ticks of 20 make 60, and the fourth tick adds none.
             EXPECT_EQ(both[1]->instance.live_count, 60);
             const RwV3d first = pos(both[1], 0);
             // The tolerance serves as the half width of a box: the births lie within 0.4 of the
             // struck object's x and z and of the spit's height.
             EXPECT_NEAR(first.x, 1.0f, 0.4f + 1e-5f);
             EXPECT_NEAR(first.y, 1.0f, 0.4f + 1e-5f);
             EXPECT_NEAR(first.z, 2.0f, 0.4f + 1e-5f);
             tick(10);
             EXPECT_EQ(pos(both[1], 0).x, first.x);
             EXPECT_EQ(pos(both[1], 0).y, first.y) << "it stays where it was born";
             // Born in the first of 14 ticks, the particle has had 13 updates of 2, so its red is
             // 163.
             EXPECT_EQ(rgba(both[1], 0)[0], 137 + 2 * 13);
             qxitem own{};
             // The emitter is noted while the effect still exists, because its pointer cannot be
             // read afterwards. The last check wants the emitter to have gone with the impact
             // steam.
             qxitem_set(&own, qxitem_get(&both[1]->emitter_obj));
             qxhdr_destroy(&s->header);
             ASSERT_TRUE(gone_within(ZOGMAR_ACID_STEAM_ID, 300));
             EXPECT_FALSE(alive(own));
         }},
        {"the trail and the steam follow the spit without owning it",
         [&] {
             qxobj* s = spit({0, 1, 0});
             // The handle is taken before the effects are destroyed, so the spit can be asked for
             // afterwards without touching a pointer that may be dead.
             qxitem item{};
             qxitem_set(&item, &s->header);
             start_zogmar_acid_spit_trail(s, nullptr, &record_);
             start_zogmar_acid_spit_steam(s, nullptr);
             tick(8);
             destroy_qxprocs_pid(ZOGMAR_ACID_TRAIL_ID);
             destroy_qxprocs_pid(ZOGMAR_ACID_STEAM_ID);
             tick();
             EXPECT_TRUE(alive(item));
         }},
    };
    for (const edge& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // The pair ends with a set-up because the framework runs its own teardown after the last
        // case.
        TearDown();
        SetUp();
    }
}

} // namespace
