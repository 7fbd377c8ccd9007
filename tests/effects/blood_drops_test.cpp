// Blood off the body in a fight on the built-in disc: drop chains and their landings, splats and
// prints ageing, darkening and fading, the splat sound's limiter, footprints, and gushers.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "kernel/qx_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr_table.h"
#include "rig/weapon.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using fxtest::effects_setup;
using fxtest::listed;
using fxtest::listed_art;
using fxtest::live;
using fxtest::prop_of;

// Returns a pointer to particle i's value of one field in the effect's current frame. f names the
// array, such as position or size, and the address is its base plus i strides in bytes, with one
// stride shared by the frame's fields. The caller must pick T to match the field, f32 for a size
// or u8 for the colour bytes, and keep i below live_count.
template <class T>
T* field_of(pfx* e, u8* pfx_render_frame::*f, s32 i) {
    const pfx_render_frame& fr = e->instance.frames[e->instance.cur_frame];
    return reinterpret_cast<T*>(fr.*f + std::ptrdiff_t(i) * fr.stride);
}
class BloodDrops : public fxtest::EffectsFixture {
  protected:
    // Tests call this themselves, and SetUp does not, because they choose the arena, gore level or
    // speed first. Zeroing the landing counter makes the next leader leave kind 8, and the limiter
    // is set to the current tick so that no splat sound is due at once.
    void start(const effects_setup& s = {}) {
        start_effects_fight(s);
        bleed_fall_landings = 0;
        last_splat_sound_tick = exec_tick_ctr;
    }
    static u32 kind(const qxpdata_plyr* r, s32 k) { return get_art_id_by_blood_type(r, k); }
    // One chain from a point just above the floor, standing still.
    static s32 drop_at(qxpdata_plyr* r, RwV3d at, const bld_fall_pfx_parms* parms = &standard_bld_fall_pfx_parms) {
        // No object is given, so the point is taken in the world, and the zero velocity leaves the
        // chain to fall from where it is. The result is the number of drops added: 4 at normal
        // speed, 0 when the gore level refuses them or the effect is full.
        const RwV3d still = {0, 0, 0};
        return spawn_bld_fall(nullptr, 1, parms, &at, nullptr, &still, kind(r, BLOOD_KIND_TRICKLE), r);
    }
    static void splat(u32 art, qxpdata_plyr* r, RwV3d at, s32 limit = 32, f32 start = 0.1f, f32 target = 0.3f) {
        spawn_bld_splat(art, r, &at, nullptr, limit, start, target, 0.15f);
    }
    static qxproc* feet_of(const qxpdata_plyr* r) {
        return reinterpret_cast<qxproc*>(qxitem_get(&r->blood.footprint_proc));
    }
};

TEST_F(BloodDrops, DropsPerBatchFollowTheSpacingAndTheGameSpeed) {
    start();
    struct speed_case {
        f32 speed;
        s32 standard, gusher0, gusher1;
    };
    for (const speed_case& c : {speed_case{1.0f, 4, 1, 2}, {1.2f, 5, 2, 2}, {0.0f, 0, 0, 0}}) {
        SCOPED_TRACE(c.speed);
        set_game_speed(c.speed);
        const RwV3d at = {0, 1, 0}, v = {0.01f, 0, 0};
        s32 k = 0;
        for (auto [parms, want] : {std::pair{&standard_bld_fall_pfx_parms, c.standard},
                                   {&gusher0_bld_fall_pfx_parms, c.gusher0},
                                   {&gusher1_bld_fall_pfx_parms, c.gusher1}})
            EXPECT_EQ(spawn_bld_fall(nullptr, 1, parms, &at, nullptr, &v, kind(p2_pdata, k++), p2_pdata), want);
        EXPECT_EQ(spawn_bld_fall(nullptr, 3, &standard_bld_fall_pfx_parms, &at, nullptr, &v,
                                 kind(p2_pdata, 5), p2_pdata),
                  3 * c.standard);
    }
    reset_game_speed();
    // One chain's drops: sequences 0.., each but the last marked as followed, cells by sequence.
    pfx* e = listed_art(&bleed_fall_pfx_list, kind(p2_pdata, 0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance.capacity, 384);
    EXPECT_FLOAT_EQ(e->sort_bias, -500.0f);
    // The first four drops are the batch made at speed 1.0, which was the first for kind 0. The
    // fourth has no successor yet, so its flags are 0, and the cells step through 0, 0.25, 0.5 and
    // 0.75.
    for (s32 i = 0; i < 4; ++i) {
        const fall_drop* d = prop_of<fall_drop>(e, i);
        EXPECT_EQ(d->sequence, i);
        EXPECT_EQ(d->flags, i < 3 ? BLD_FALL_SUCCESSOR : 0u);
        EXPECT_FLOAT_EQ(field_of<f32>(e, &pfx_render_frame::cell, i)[0], 0.25f * f32(i));
    }
}

TEST_F(BloodDrops, AtSpeedZeroNothingFallsButSplatsStillAge) {
    start();
    splat(kind(p2_pdata, 8), p2_pdata, {0.5f, 0, 0.5f});
    // The chain is made before the speed goes to 0, since a batch asked for at speed 0 adds
    // nothing.
    ASSERT_EQ(drop_at(p2_pdata, {0, 0.5f, 0}), 4);
    pfx* fall = listed_art(&bleed_fall_pfx_list, kind(p2_pdata, BLOOD_KIND_TRICKLE));
    pfx* s = listed_art(&bleed_splat_pfx_list, kind(p2_pdata, 8));
    ASSERT_TRUE(fall && s);
    set_game_speed(0.0f);
    run(1);
    const RwV3d was = *field_of<RwV3d>(fall, &pfx_render_frame::position, 0);
    run(10);
    EXPECT_EQ(fall->instance.live_count, 4) << "no successor while the speed is 0";
    const RwV3d now = *field_of<RwV3d>(fall, &pfx_render_frame::position, 0);
    EXPECT_FLOAT_EQ(now.y, was.y);
    // The 1 + 10 passes at speed 0 give age 11: splats count ticks and not game time, while the
    // drops stand still.
    EXPECT_EQ(prop_of<splat_particle>(s, 0)->age, 11);
}

TEST_F(BloodDrops, LeadersLandAlternatingKindsEightAndNineAndFollowersDieAtTheFloor) {
    start();
    qxpdata_plyr* order[] = {p1_pdata, p2_pdata, p1_pdata};
    std::vector<std::pair<const qxpdata_plyr*, s32>> landed; // whose chain, the kind it splatted
    for (qxpdata_plyr* r : order) {
        // Live splats per art before the drop, keyed by user[2], which holds the effect's art id.
        // After the landing, the kind whose count rose is the one the leader left. An effect not
        // made yet counts as 0 on both sides.
        std::map<u32, s32> before;
        for (pfx* e : listed(&bleed_splat_pfx_list))
            before[e->user[2].u] = e->instance.live_count;
        ASSERT_EQ(drop_at(r, {r == p1_pdata ? -1.0f : 1.0f, 0.3f, 0.6f}), 4);
        const u32 at_start = bleed_fall_landings;
        bool below = false;
        run(80, [&](s32) {
            for (pfx* e : listed(&bleed_fall_pfx_list))
                for (s32 i = 0; i < e->instance.live_count; ++i)
                    below = below || field_of<RwV3d>(e, &pfx_render_frame::position, i)->y < 0.0f;
            return live(&bleed_fall_pfx_list) > 0;
        });
        EXPECT_FALSE(below) << "no drop is drawn under the floor";
        EXPECT_EQ(live(&bleed_fall_pfx_list), 0) << "the whole chain is gone";
        EXPECT_EQ(bleed_fall_landings - at_start, 1u) << "only the leader lands";
        for (s32 k : {8, 9}) {
            pfx* e = listed_art(&bleed_splat_pfx_list, kind(r, k));
            const s32 n = e ? e->instance.live_count : 0;
            if (n > before[kind(r, k)]) landed.push_back({r, k});
        }
    }
    // The kinds go 8, 9, 8 although the fighters take turns, so the alternation belongs to the
    // shared landing counter and not to a fighter. With a counter for each fighter, player 2's
    // first landing would have left an 8.
    ASSERT_EQ(landed.size(), 3u);
    EXPECT_EQ(landed[0].second, 8);
    EXPECT_EQ(landed[1].second, 9);
    EXPECT_EQ(landed[2].second, 8);
    // Both fighters are the same fighter here: their splats share one effect per kind.
    EXPECT_EQ(listed(&bleed_splat_pfx_list).size(), 2u);
    pfx* s = listed_art(&bleed_splat_pfx_list, kind(p1_pdata, 8));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->sort_bias, -200.0f);
    EXPECT_TRUE(s->instance.iflags & PFXI_FIXED_AXES);
    EXPECT_NEAR(field_of<RwV3d>(s, &pfx_render_frame::position, 0)->y, 0.011f, 1e-5f);
}

TEST_F(BloodDrops, ALeaderOverAHoleLeavesNoSplatButWakesTheFootprints) {
    start({.arena = 1});
    ASSERT_NE(feet_of(p2_pdata), nullptr);
    EXPECT_EQ(feet_of(p2_pdata)->code, p_foot_print_wait);
    ASSERT_EQ(drop_at(p2_pdata, {-15.0f, 0.2f, 0.0f}), 4);
    run(60, [&](s32) { return bleed_fall_landings == 0; });
    // The leader counts as landed even over the hole, which is how the footprints can wake while
    // no splat is made.
    EXPECT_EQ(bleed_fall_landings, 1u);
    EXPECT_EQ(live(&bleed_splat_pfx_list), 0);
    EXPECT_NE(feet_of(p2_pdata)->code, p_foot_print_wait);
    EXPECT_EQ(feet_of(p1_pdata)->code, p_foot_print_wait) << "only the bleeding fighter's";
    // The same drop on the floor splats.
    ASSERT_EQ(drop_at(p2_pdata, {0.0f, 0.2f, 0.0f}), 4);
    run(60, [&](s32) { return bleed_fall_landings == 1; });
    EXPECT_EQ(live(&bleed_splat_pfx_list), 1);
}

TEST_F(BloodDrops, BelowTheSplatGateOnlyAFightersOwnBloodArtIsRefused) {
    start({.gore = 0});
    const u32 other = blood_type_HX[8]; // another fighter's blood: not this one's
    splat(kind(p2_pdata, 8), p2_pdata, {0, 0, 0});
    splat(other, p2_pdata, {0, 0, 0});
    splat(kind(p2_pdata, 8), nullptr, {0, 0, 0});
    EXPECT_EQ(listed_art(&bleed_splat_pfx_list, kind(p2_pdata, 8)) != nullptr, true) << "no record: no gate";
    // Two of the three splats are there: the first was refused because its art is one of player
    // 2's own, the second passed because its art is not, and the third passed because no record
    // was given to check against.
    EXPECT_EQ(live(&bleed_splat_pfx_list), 2);
    ASSERT_NE(listed_art(&bleed_splat_pfx_list, other), nullptr);
    EXPECT_EQ(drop_at(p2_pdata, {0, 1, 0}), 0) << "drops are gated too";
}

TEST_F(BloodDrops, SplatsDarkenToTheirLimitAndGrowTowardTheirSize) {
    start();
    const u32 art = kind(p2_pdata, 9);
    // The limit of 250 is close to the starting 255 so that the darkening reaches it within the
    // run: five steps of 1, the last at age 39.
    splat(art, p2_pdata, {0.2f, 0, 0.2f}, 250, 0.1f, 0.5f);
    pfx* s = listed_art(&bleed_splat_pfx_list, art);
    ASSERT_NE(s, nullptr);
    std::vector<s32> darkened_at;
    u8 blue = 255;
    f32 size = 0.1f;
    bool grows = true;
    run(100, [&](s32) {
        const u8* c = field_of<u8>(s, &pfx_render_frame::color, 0);
        const f32 now = *field_of<f32>(s, &pfx_render_frame::size, 0);
        // Each tick adds 15 % of what is left to 0.5: 0.1, then 0.16, then 0.211. The expected
        // value is worked out from the size read in the pass before, so rounding does not pile up.
        grows = grows && std::fabs(now - (size + (0.5f - size) * 0.15f)) < 1e-6f;
        size = now;
        EXPECT_EQ(c[0], c[2]);
        EXPECT_EQ(c[1], c[2]);
        if (c[2] != blue) darkened_at.push_back(prop_of<splat_particle>(s, 0)->age);
        blue = c[2];
        return true;
    });
    EXPECT_TRUE(grows) << "15 % of the remaining difference per tick";
    EXPECT_NEAR(size, 0.5f - 0.4f * std::pow(0.85f, 100.0f), 1e-5f);
    EXPECT_EQ(darkened_at, (std::vector<s32>{7, 15, 23, 31, 39})) << "every eighth tick, down to 250";
    EXPECT_EQ(blue, 250);
}

TEST_F(BloodDrops, PastTheirAgeTheOldestBeyondThreeQuartersFade) {
    start();
    const u32 art = kind(p2_pdata, BLOOD_KIND_FOOTPRINT);
    qxobj* o = obj_of(p2_pdata);
    for (s32 i = 0; i < 30; ++i) {
        const RwV3d at = {0.05f * f32(i), 0.005f, 0};
        spawn_bld_print(art, p2_pdata, &at, &o->bones[11].world, 0);
    }
    pfx* e = listed_art(&bleed_print_pfx_list, art);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->instance.live_count, 30);
    run(1);
    for (s32 i = 0; i < 30; ++i)
        prop_of<print_particle>(e, i)->age = i < 25 ? 600 : 100;
    field_of<u8>(e, &pfx_render_frame::color, 2)[3] = 200; // begun fading: one of the six
    field_of<u8>(e, &pfx_render_frame::color, 20)[3] = 180; // begun fading: fades regardless
    field_of<u8>(e, &pfx_render_frame::color, 27)[3] = 180; // too young to go on
    run(1);
    std::vector<s32> faded;
    for (s32 i = 0; i < 30; ++i) {
        const u8 a = field_of<u8>(e, &pfx_render_frame::color, i)[3];
        const u8 was = i == 2 ? 200 : i == 20 || i == 27 ? 180 : 255;
        if (a != was) faded.push_back(i);
    }
    // Prints 0 to 5 are the six oldest, beyond the share allowed to stay. Print 2 counts among
    // them, so its head start does not bring in print 6. Print 20 fades because it is old and had
    // already begun; print 27 had begun too, but its age of 100 holds it back.
    EXPECT_EQ(faded, (std::vector<s32>{0, 1, 2, 3, 4, 5, 20}));
    // A print at alpha 1 goes, and the last takes its place.
    const RwV3d last = *field_of<RwV3d>(e, &pfx_render_frame::position, 29);
    field_of<u8>(e, &pfx_render_frame::color, 0)[3] = 1;
    run(1);
    EXPECT_EQ(e->instance.live_count, 29);
    EXPECT_FLOAT_EQ(field_of<RwV3d>(e, &pfx_render_frame::position, 0)->x, last.x);
    // A splat's fading age is 256.
    splat(kind(p2_pdata, 8), p2_pdata, {0, 0, 0});
    pfx* s = listed_art(&bleed_splat_pfx_list, kind(p2_pdata, 8));
    run(1);
    prop_of<splat_particle>(s, 0)->age = 256;
    // A lone splat is not beyond the share allowed to stay, so its alpha is put below 255 to count
    // as begun. At age 256 it then loses 1 in the pass, from 254 to 253.
    field_of<u8>(s, &pfx_render_frame::color, 0)[3] = 254;
    run(1);
    EXPECT_EQ(field_of<u8>(s, &pfx_render_frame::color, 0)[3], 253);
}

TEST_F(BloodDrops, TheSplatSoundWaitsTwentyFiveToNinetyNineTicksAndNeedsASplat) {
    start();
    const u32 art = kind(p2_pdata, 8);
    const u32 t0 = exec_tick_ctr;
    last_splat_sound_tick = t0;
    struct tick_case {
        u32 after; // ticks since the last splat sound
        bool sure_sound, sure_silent;
    };
    s32 sounds = 0;
    const u32 saved = exec_tick_ctr;
    // Traced from the last sound: 10 and 24 are under 25, and 100 is over 99, so it sounds. 124 is
    // 24 after that, 200 is 100 after it, and 201 is 1 after 200. 299 is 99 after 200 and may go
    // either way. 400 is at least 101 after whichever sounded last, so it must sound.
    for (const tick_case& c : {tick_case{10, false, true}, {24, false, true}, {100, true, false},
                               {124, false, true}, {200, true, false}, {201, false, true},
                               {299, false, false}, {400, true, false}}) {
        SCOPED_TRACE(c.after);
        exec_tick_ctr = t0 + c.after;
        const size_t before = fighttest::sounds().size();
        const u32 last = last_splat_sound_tick;
        splat(art, p2_pdata, {0, 0, 0});
        const bool played = fighttest::sounds().size() > before;
        if (c.sure_sound) {
            EXPECT_TRUE(played);
        }
        if (c.sure_silent) {
            EXPECT_FALSE(played);
        }
        if (played) {
            ++sounds;
            const u32 s = fighttest::sounds().back();
            EXPECT_TRUE(s >= 436 && s <= 440) << s;
            EXPECT_EQ(last_splat_sound_tick, exec_tick_ctr);
        } else {
            EXPECT_EQ(last_splat_sound_tick, last);
        }
    }
    EXPECT_GE(sounds, 3);
    // A splat that is not added makes no sound: off the floor, or a full effect.
    exec_tick_ctr = t0 + 1000;
    // The last sound was 600 ticks ago, so the limiter would let one through. The silence comes
    // from the point at z = 40 lying off the floor.
    const size_t before = fighttest::sounds().size();
    splat(art, p2_pdata, {0, 0, 40.0f});
    EXPECT_EQ(fighttest::sounds().size(), before);
    exec_tick_ctr = saved;
}

TEST_F(BloodDrops, AFullEffectSkipsSilently) {
    start();
    const u32 art = kind(p2_pdata, 8);
    for (s32 i = 0; i < BLEED_SPLAT_CAPACITY; ++i)
        splat(art, p2_pdata, {0.01f * f32(i), 0, 0});
    pfx* s = listed_art(&bleed_splat_pfx_list, art);
    ASSERT_EQ(s->instance.live_count, BLEED_SPLAT_CAPACITY);
    // With 1000 more ticks gone by the limiter is no hindrance, so the silence below is due to the
    // full effect.
    exec_tick_ctr += 1000;
    const size_t sounds = fighttest::sounds().size();
    splat(art, p2_pdata, {0, 0, 0});
    EXPECT_EQ(s->instance.live_count, BLEED_SPLAT_CAPACITY);
    EXPECT_EQ(fighttest::sounds().size(), sounds);
    // Drops stop the batch at the capacity.
    const u32 drop_art = kind(p2_pdata, 4);
    // 96 batches of 4 fill the 384 places, and the last four calls add nothing.
    s32 made = 0;
    for (s32 i = 0; i < 100; ++i)
        made += drop_at(p2_pdata, {0, 2, 0});
    EXPECT_EQ(made, 384);
    // Prints too.
    const u32 print_art = kind(p2_pdata, BLOOD_KIND_FOOTPRINT);
    for (s32 i = 0; i < BLEED_PRINT_CAPACITY + 3; ++i) {
        const RwV3d at = {0, 0.005f, 0};
        spawn_bld_print(print_art, p2_pdata, &at, &obj_of(p2_pdata)->bones[10].world, 0);
    }
    EXPECT_EQ(listed_art(&bleed_print_pfx_list, print_art)->instance.live_count, BLEED_PRINT_CAPACITY);
    EXPECT_EQ(listed_art(&bleed_fall_pfx_list, drop_art)->instance.live_count, 384);
}

// ---- footprints ----

class Footprints : public BloodDrops,
                   public ::testing::WithParamInterface<f32> {};

TEST_P(Footprints, FeetAlternateEveryTwentyTicksOfGameTimeAndNeverPrintTooClose) {
    start({.game_speed = GetParam()});
    qxproc* feet = feet_of(p2_pdata);
    ASSERT_NE(feet, nullptr);
    xfer_proc(feet, p_right_foot_print);
    // He walks sideways in steps of 0.3, one every 10 ticks.
    std::vector<std::pair<s32, qxproc_code>> changes;
    qxproc_code was = feet->code;
    f32 x = 0.8f;
    run(300, [&](s32 pass) {
        if (pass % 10 == 9) {
            x -= 0.3f;
            place(p2_pdata, x, -1.5708f);
        }
        if (feet->code != was) changes.push_back({pass, feet->code});
        was = feet->code;
        return true;
    });
    ASSERT_GE(changes.size(), 8u);
    // 20 ticks of game time: 20 passes at speed 1.0, 17 at 1.2.
    const s32 gap = s32(std::ceil(20.0f / GetParam() - 1e-4f));
    // At speed 1.2 the gap is 20 / 1.2 = 16.67, rounded up to 17 passes. The 1e-4 taken off before
    // rounding up keeps a tiny error in the division from turning a gap of 20 into 21.
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].first - changes[i - 1].first, gap) << i;
        EXPECT_NE(changes[i].second, changes[i - 1].second);
    }
    pfx* e = listed_art(&bleed_print_pfx_list, kind(p2_pdata, BLOOD_KIND_FOOTPRINT));
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->instance.live_count, 4);
    // The two feet's prints point opposite ways; one foot's are never closer than sqrt(0.5).
    std::map<s32, std::vector<RwV3d>> by_foot;
    // A foot is told by its print's rotation, in tenths and rounded to a whole number so that
    // small float differences fall under one key. This needs the fighter to face one way
    // throughout, as he does here.
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        const RwV3d p = *field_of<RwV3d>(e, &pfx_render_frame::position, i);
        EXPECT_FLOAT_EQ(p.y, 0.005f);
        by_foot[s32(std::lround(*field_of<f32>(e, &pfx_render_frame::rotation, i) * 10.0f))].push_back(p);
    }
    EXPECT_EQ(by_foot.size(), 2u);
    for (const auto& [rot, prints] : by_foot)
        for (size_t a = 0; a < prints.size(); ++a)
            for (size_t b = a + 1; b < prints.size(); ++b) {
                // At speed 1.0 a foot's turn comes every 40 passes, which is four steps of 0.3.
                // Its prints then lie about 1.2 apart, a squared distance of 1.44 against the
                // least allowed 0.5.
                const f32 dx = prints[a].x - prints[b].x, dz = prints[a].z - prints[b].z;
                EXPECT_GE(dx * dx + dz * dz, 0.5f);
            }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Footprints, ::testing::Values(1.0f, 1.2f));

// ---- gushers ----

class Gusher : public BloodDrops {
  protected:
    gusher_data* start_one() {
        const RwV3d offset = {0, 0.1f, 0.1f}, dir = {0, 0.33f, 0.95f};
        return start_gusher(heart_beat, p2_pdata, obj_of(p2_pdata), 9, &offset, &dir);
    }
    static s32 row_of(const gusher_data* g) { return s32(g->row - g->table); }
};

TEST_F(Gusher, PulsesFollowTheHeartBeatAndTheBandDecaysEachCycle) {
    start();
    gusher_data* g = start_one();
    ASSERT_NE(g, nullptr);
    qxproc* p = find_qxproc_pid(PID_GUSHER);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, 39);
    std::vector<std::pair<s32, s32>> pulses; // pass, row after the run
    s32 row = row_of(g);
    std::vector<f32> greatest, least;
    // Three cycles of 41 ticks and two passes over: cycles begin at t0, t0 + 41, t0 + 82 and t0 +
    // 123, which gives the four samples of the speed band checked below.
    run(41 * 3 + 2, [&](s32 pass) {
        if (row_of(g) != row) pulses.push_back({pass, row_of(g)});
        if (row_of(g) == 1 && row != 1) {
            greatest.push_back(g->greatest_speed);
            least.push_back(g->least_speed);
        }
        row = row_of(g);
        return true;
    });
    ASSERT_GE(pulses.size(), 6u);
    const s32 t0 = pulses[0].first;
    // Ticks after the first pulse, and the row reached by then. The gaps are 1, 1, 8, 1 and 30,
    // which add up to 41. A run can pass over a row, as from 1 to 3.
    const std::vector<std::pair<s32, s32>> cycle = {{0, 1}, {1, 3}, {2, 4}, {10, 6}, {11, 8}, {41, 1}};
    for (size_t i = 0; i < cycle.size(); ++i) {
        EXPECT_EQ(pulses[i].first - t0, cycle[i].first) << i;
        EXPECT_EQ(pulses[i].second, cycle[i].second) << i;
    }
    ASSERT_EQ(greatest.size(), 4u);
    // The band shrinks toward 0.01 and 0.0075 and not toward 0: the part above them is multiplied
    // by 0.98 each cycle. The greatest speed goes 0.18, 0.1766, 0.1733, and the least starts 0.15,
    // 0.1472.
    for (size_t n = 0; n < greatest.size(); ++n) {
        EXPECT_NEAR(greatest[n], 0.01f + 0.17f * std::pow(0.98f, f32(n)), 1e-6f) << n;
        EXPECT_NEAR(least[n], 0.0075f + 0.1425f * std::pow(0.98f, f32(n)), 1e-6f) << n;
    }
    // The drops leave at the bone's offset.
    pfx* e = listed_art(&bleed_fall_pfx_list, g->art_id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance.capacity, 200);
}

TEST_F(Gusher, BelowItsGateOrWithoutAnObjectThereIsNone) {
    start({.gore = 2});
    EXPECT_EQ(start_one(), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_GUSHER), nullptr);
    blood_type_level = 3;
    gusher_data* g = start_one();
    ASSERT_NE(g, nullptr);
    // Clearing the link does what a destroyed body would: the process finds no object and ends
    // itself within the two passes.
    qxitem_clear(&g->obj); // its object gone
    run(2);
    EXPECT_EQ(find_qxproc_pid(PID_GUSHER), nullptr);
}

TEST_F(Gusher, AtSpeedZeroItSleepsWithoutThrowing) {
    start();
    set_game_speed(0.0f);
    gusher_data* g = start_one();
    ASSERT_NE(g, nullptr);
    run(5);
    // A one-tick sleep is stored as 0.99. The gusher keeps taking it without moving off row 0, so
    // no pulse is used up while time stands still.
    EXPECT_NEAR(find_qxproc_pid(PID_GUSHER)->timer, 0.99f, 1e-6f);
    EXPECT_EQ(row_of(g), 0);
    EXPECT_EQ(live(&bleed_fall_pfx_list), 0);
}

TEST_F(Gusher, SmallBleedsFollowTheWaitBeforeTheNextRun) {
    start();
    gusher_data* g = start_one();
    ASSERT_NE(g, nullptr);
    sgenrand(7);
    std::map<s32, std::pair<s32, s32>> odds; // wait: runs, bleeds
    qxhdr* const saved = apdata;
    // p_gusher finds its gusher through apdata, the running process's data. Setting it by hand
    // lets the test call the routine directly 20000 times without the process walk, and the old
    // value goes back after the loop.
    apdata = &g->header;
    for (s32 run = 0; run < 5 * 4000; ++run) {
        const size_t before = fxtest::bleed_records().size();
        // The returned sleep is the wait less 0.01: 7.99 less 0.99 rounds to 7 and gives 8, and
        // 0.99 gives 1.
        const s32 wait = s32(std::lround(p_gusher() - 0.99f)) + 1;
        const std::vector<const bleed_record*> now = fxtest::bleed_records();
        ++odds[wait].first;
        if (now.size() > before) ++odds[wait].second;
        for (const bleed_record* b : now)
            qxhdr_destroy(const_cast<qxhdr*>(&b->header));
    }
    apdata = saved;
    ASSERT_EQ(odds.size(), 3u);
    // Five runs make a cycle: three are followed by a wait of 1, one by 8 and one by 30, so 4000
    // cycles give 12000, 4000 and 4000 runs. For the wait of 8 that means about 447 bleeds, with a
    // standard deviation near 20 and so a margin of about 100 either way.
    for (auto [wait, p] : {std::pair{1, 0.01386f}, {8, 0.11186f}, {30, 0.41986f}}) {
        SCOPED_TRACE(wait);
        const f32 n = f32(odds[wait].first);
        const f32 sd = std::sqrt(n * p * (1 - p));
        EXPECT_NEAR(f32(odds[wait].second), n * p, 5 * sd);
    }
    EXPECT_EQ(odds[1].first, 3 * 4000);
}

} // namespace

// ---- a fight's blood ----

namespace {

s32 count_procs(u32 pid) {
    s32 n = 0;
    for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q))
        n += reinterpret_cast<qxproc*>(q->object)->pid == pid;
    return n;
}

// Player 1 impales player 2 with both blades; player 2 bleeds large and walks off to the left
// and back; four pictures.
class BloodScene : public BloodDrops {
  protected:
    struct scene_counts {
        s32 gushers = 0;
        s32 most_drops = 0;
        s32 splats = 0;
        s32 prints = 0;
        s32 darkest = 255; // the lowest blue of any splat
    };
    scene_counts run_scene(s32 gore, const std::string& name) {
        start({.gore = gore});
        scene_counts out;
        qxobj* me = obj_of(p1_pdata);
        for (s32 w = 0; w < 2; ++w) {
            qxitem* held = w == 0 ? &p1_pdata->weapon1 : &p1_pdata->weapon2;
            if (qxitem_get(held)) continue;
            const plyr_table_row& row = plyr_table[p1_pdata->fighter_id];
            // A fighter whose row names no second weapon gets another copy of the first, so that
            // both hands hold a blade for the impaling.
            qxobj* blade = load_weapon(me, w == 1 && row.weapon2 ? row.weapon2 : row.weapon1);
            EXPECT_NE(blade, nullptr);
            if (!blade) return out;
            if (w == 0) plyr_weapon_grab(p1_pdata, blade);
            else plyr_weapon2_grab(p1_pdata, blade);
        }
        run(1);
        // player_impale works on the running fighter, plyr_pdata, so player 1 is put there for the
        // call and the former value goes back afterwards.
        qxpdata_plyr* const running = plyr_pdata;
        plyr_pdata = p1_pdata;
        player_impale(1);
        plyr_pdata = running;
        out.gushers = count_procs(PID_GUSHER);
        plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
        s32 shot = 0;
        f32 x = 0.8f;
        run(420, [&](s32 pass) {
            // From pass 60 he takes a step of 0.25 every 12 passes: fifteen steps to the left,
            // from 0.8 to -2.95, then back again from pass 240, turned the other way.
            if (pass >= 60 && pass % 12 == 0) {
                x += pass < 240 ? -0.25f : 0.25f;
                place(p2_pdata, x, pass < 240 ? -1.5708f : 1.5708f);
            }
            out.most_drops = std::max(out.most_drops, live(&bleed_fall_pfx_list));
            if (pass == 14 || pass == 90 || pass == 250 || pass == 419) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                grab_frame(name + std::to_string(shot++), &rgb, &w, &h);
            }
            return true;
        });
        out.splats = live(&bleed_splat_pfx_list);
        out.prints = live(&bleed_print_pfx_list);
        for (pfx* e : listed(&bleed_splat_pfx_list))
            for (s32 i = 0; i < e->instance.live_count; ++i)
                out.darkest = std::min<s32>(out.darkest, field_of<u8>(e, &pfx_render_frame::color, i)[2]);
        return out;
    }
};

TEST_F(BloodScene, AnImpaledFighterGushesSplatsAndWalksInBloodAndGoreZeroShowsNone) {
    const scene_counts on = run_scene(4, "blood_");
    EXPECT_EQ(on.gushers, 2);
    EXPECT_GT(on.most_drops, 50);
    EXPECT_GT(on.splats, 10);
    EXPECT_GE(on.prints, 6);
    EXPECT_LT(on.darkest, 230) << "the older splats darkened";
    TearDown();
    SetUp();
    // With gore 0 the same scene is played in full, blades and walk included, so the zeros come
    // from the level and not from a scene that never took place.
    const scene_counts off = run_scene(0, "blood_none_");
    EXPECT_EQ(off.gushers, 0);
    EXPECT_EQ(off.most_drops, 0);
    EXPECT_EQ(off.splats, 0);
    EXPECT_EQ(off.prints, 0);
}

} // namespace
