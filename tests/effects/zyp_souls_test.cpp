// The sine table and the flying souls: the table's fixed entries and its index reduction, the
// palace grounds' centre souls and hump, the birth draws by game speed, the soul sounds' limits,
// the emitted souls released once and homing in, the tails' cap, and the palace souls' swing at
// both ends of their flight.
#include "ZypFixture.h"

#include "effects/zyp_sine.h"
#include "effects/zyp_souls.h"
#include "fight/game.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <cmath>
#include <cstdint>

namespace {

std::vector<u32>& requested() {
    static std::vector<u32> r;
    return r;
}

// A planted soul as last tick left it: previous position, p0..p2, age, distance and sound word.
struct soul {
    RwV3d at;
    RwV3d p;
    f32 age;
    f32 distance;
};

class Souls : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        f_load_finished = 0;
        requested().clear();
        snd_req_set_test_hook([](u32 n) { requested().push_back(n); });
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        f_load_finished = 0;
        qxitem_clear(&camera_item);
        ZypTest::TearDown();
    }
    static pfx* held(const qxitem& h) {
        qxhdr* r = qxitem_get(&h);
        return r ? reinterpret_cast<pfx*>(r) : nullptr;
    }
    static pfx* make(u32 id, f32 (*run)(), s32 row) {
        pfx* e = nullptr;
        create_pfx(id, id, run, &e, &truv_pfx_table[row]);
        return e;
    }
    static void plant(pfx* e, const std::vector<soul>& souls) {
        e->instance.live_count = s32(souls.size());
        for (s32 i = 0; i < s32(souls.size()); ++i) {
            const soul& s = souls[size_t(i)];
            f32* p = field(e, PFXRF_POSITION, i);
            p[0] = s.at.x, p[1] = s.at.y, p[2] = s.at.z;
            f32* v = velocity(e, i);
            v[0] = s.p.x, v[1] = s.p.y, v[2] = s.p.z;
            if (pfx_get_field(&e->instance, -2, PFXPP_AGE)) age(e, i) = s.age;
            if (pfx_get_field(&e->instance, -2, PFXPP_FLOAT5)) *field(e, PFXPP_FLOAT5, i) = s.distance;
            if (u8* w = pfx_get_field(&e->instance, -2, PFXPP_INT7))
                *pfx_s32_at(w, pfx_get_struct_size(&e->instance, PFXPP_INT7), i) = 0;
        }
    }
    static s32 sound_word(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7),
                           pfx_get_struct_size(&e->instance, PFXPP_INT7), i);
    }
    qxobj* camera_at(RwV3d at) {
        qxobj* c = frame_object(at);
        c->pos = at;
        qxitem_set(&camera_item, &c->header);
        return c;
    }
};

TEST(SoulSine, FixedEntriesAndIndexReduction) {
    build_sine_table();
    EXPECT_EQ(table_defined, 1);
    EXPECT_EQ(soul_sine[0], 0.0f);
    EXPECT_NEAR(soul_sine[256], 1.0f, 1e-6f);
    EXPECT_NEAR(soul_sine[512], 0.0f, 1e-6f);
    EXPECT_NEAR(soul_sine[768], -1.0f, 1e-6f);
    struct Case {
        f32 step;
        s32 index;
    };
    for (const Case c : {Case{-4.0f, 1020}, Case{-0.5f, 0}, Case{-1.0f, 1023}, Case{1023.9f, 1023},
                         Case{1024.0f, 0}, Case{2049.5f, 1}, Case{1e30f, 1023}})
        EXPECT_EQ(sine_index(c.step), c.index) << c.step;
    EXPECT_EQ(cosine_at(0.0f), soul_sine[256]);
}

// A soul born with its angle below 1024/7 turns into a centre soul on its first update; the
// others keep their bearing. Crossing the inner circle the soul rises in one hump.
TEST_F(Souls, LowSoulsCentreSoulsAndTheHump) {
    start_pfx_yrvan_entrance_flying_souls();
    pfx* low = held(flying_soul_process);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(held(high_flying_soul_process), nullptr);
    // Previous positions do not matter to the low souls: all is closed-form.
    plant(low, {{{0, 0, 0}, {-0.5f, 30, 100}, 0, 374}, {{0, 0, 0}, {-0.5f, 30, 200}, 0, 374},
                {{0, 0, 0}, {-0.5f, 0, 300}, 5, 41.49f}, {{0, 0, 0}, {-0.5f, 0, 300}, 5, 7.33f}});
    tick();
    const f32* c = velocity(low, 0);
    EXPECT_GE(c[2], 252.0f);
    EXPECT_LE(c[2], 260.0f);
    EXPECT_EQ(c[2], std::floor(c[2]));
    EXPECT_GE(c[1], 1.0f);
    EXPECT_LE(c[1], 5.0f);
    EXPECT_FLOAT_EQ(field(low, PFXRF_POSITION, 0)[1], 1.0f + 373.5f / 374.0f * c[1]);
    EXPECT_EQ(velocity(low, 1)[2], 200.0f);
    EXPECT_EQ(velocity(low, 1)[1], 30.0f);
    // p1 0: the height is the hump alone, 0 at the circle, 6 near the centre.
    EXPECT_NEAR(field(low, PFXRF_POSITION, 2)[1], 1.0f, 0.05f);
    EXPECT_NEAR(field(low, PFXRF_POSITION, 3)[1], 7.0f, 0.05f);
    // The wobble: 2.5 units about the bearing, on the emitter at (-42, 0, -2).
    const f32* p = field(low, PFXRF_POSITION, 1);
    const f32 r = std::hypot(p[0] + 42.0f - 373.5f * sine_at(200), p[2] + 2.0f - 373.5f * cosine_at(200));
    EXPECT_NEAR(r, 2.5f, 1e-3f);
}

// Each member draws randu0(trunc(k / game_speed)) once per pass and, on a 1 with room, adds a
// soul whose numbers follow from the draws after it. Frozen time draws nothing.
TEST_F(Souls, BirthDrawsFollowTheGameSpeed) {
    struct Member {
        const char* name;
        u32 id;
        f32 (*run)();
        s32 row;
        f32 k;
        s32 draws_after; // frand / sfrand draws of one birth
    };
    const Member members[] = {
        {"low", 0x8004, pfx_low_flying_soul_run, TRUV_SOUL_FLYING_LOW, 30, 4},
        {"orbiting", 0x8005, pfx_orbiting_soul_run, TRUV_SOUL_ORBITING, 20, 3},
        {"flying", 0x8004, pfx_flying_soul_run, TRUV_SOUL_FLYING, 30, 5},
    };
    struct Speed {
        f32 speed;
        u32 n[3];
    };
    for (const Speed s : {Speed{1.0f, {30, 20, 30}}, Speed{1.2f, {25, 16, 25}}, Speed{0.0f, {0, 0, 0}}}) {
        for (s32 m = 0; m < 3; ++m) {
            SCOPED_TRACE(std::string(members[m].name) + " at " + std::to_string(s.speed));
            build_sine_table();
            game_speed = s.speed;
            pfx* e = make(members[m].id, members[m].run, members[m].row);
            ASSERT_NE(e, nullptr);
            s32 births = 0;
            for (s32 t = 0; t < 120; ++t) {
                const rng_state before = rng_state::save();
                s32 want = 0;
                if (s.n[m]) {
                    want = randu0(s.n[m]) == 1;
                    for (s32 d = 0; want && d < members[m].draws_after; ++d) frand(1.0f);
                }
                const rng_state after = rng_state::save();
                before.restore();
                tick();
                ASSERT_TRUE(rng_state::save() == after) << "tick " << t;
                ASSERT_EQ(e->instance.live_count, want) << "tick " << t;
                births += want;
                e->instance.live_count = 0;
            }
            if (s.n[m]) {
                EXPECT_GT(births, 0);
            }
            qxhdr_destroy(qxitem_get(&e->proc));
            tick();
        }
    }
}

// A soul sounds when the screen has loaded, below z 20, within 10 of the camera, once it has no
// sound yet, and while fewer than 20 have started in this call.
TEST_F(Souls, SoulSoundsAndTheirLimits) {
    build_sine_table();
    pfx* e = make(0x8004, pfx_flying_soul_run, TRUV_SOUL_FLYING);
    ASSERT_NE(e, nullptr);
    camera_at({0, 1, 0});
    struct Case {
        const char* what;
        RwV3d at;
        RwV3d camera;
        s32 loaded;
        bool has_camera;
        size_t sounds;
    };
    const Case cases[] = {
        {"at the camera", {0, 1, 0}, {0, 1, 0}, 1, true, 1},
        {"just inside 10", {0, 1, 9.99f}, {0, 1, 0}, 1, true, 1},
        {"exactly 10 away", {0, 1, 10}, {0, 1, 0}, 1, true, 0},
        {"just below z 20", {0, 1, 19.99f}, {0, 1, 20}, 1, true, 1},
        {"at z 20", {0, 1, 20}, {0, 1, 20}, 1, true, 0},
        {"still loading", {0, 1, 0}, {0, 1, 0}, 0, true, 0},
        {"no camera", {0, 1, 0}, {0, 1, 0}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f_load_finished = c.loaded;
        qxitem_clear(&camera_item);
        if (c.has_camera) camera_at(c.camera);
        plant(e, {{c.at, {-7, 0, 0}, 0, 0}});
        requested().clear();
        sgenrand(3);
        tick();
        EXPECT_EQ(requested().size(), c.sounds);
        for (u32 n : requested()) EXPECT_TRUE(n == 1366 || n == 1367) << n;
    }
    camera_at({0, 1, 0});
    // Twenty-one souls at the camera: twenty sound, the last stays silent this tick.
    f_load_finished = 1;
    std::vector<soul> many(21, soul{{0, 1, 0}, {-7, 0, 0}, 0, 0});
    plant(e, many);
    requested().clear();
    tick();
    EXPECT_EQ(requested().size(), size_t(SOUL_SOUNDS_PER_CALL));
    // Without a sound system every handle is 0, so each soul may try again on a later tick.
    EXPECT_EQ(sound_word(e, 20), 0);
    requested().clear();
    tick();
    EXPECT_EQ(requested().size(), size_t(SOUL_SOUNDS_PER_CALL));
    EXPECT_EQ(soul_sound_word(nullptr), 0u);
    EXPECT_NE(soul_sound_word(reinterpret_cast<const void*>(std::uintptr_t(0x7FFFFFFFull << 6 | 5))), 0u);
}

// emit_soul releases its souls on the next tick, once, up to the capacity of 20; released souls
// home in on the bound fighter and go once within 0.2 of him; his going ends the souls and tails.
TEST_F(Souls, EmittedSoulsAreReleasedOnceAndHomeIn) {
    qxobj* fighter = frame_object({0, 1, 0});
    fighter->pos = {0, 1, 0};
    start_pfx_emitted_soul_proc(fighter);
    qxitem souls_item = emitted_soul_pfx_item;
    pfx* souls = held(emitted_soul_pfx_item);
    ASSERT_NE(souls, nullptr);
    plant(souls, std::vector<soul>(17, soul{{5, 1, 5}, {0, 0, 0}, 0, 5}));
    const RwV3d at = {3, 1, 0};
    emit_soul(5, &at);
    tick();
    EXPECT_EQ(souls->instance.live_count, 20);
    EXPECT_EQ(souls->instance.spawn.birth_rate, 0);
    tick();
    EXPECT_EQ(souls->instance.live_count, 20);

    souls->instance.live_count = 0;
    emit_soul(2, &at);
    s32 peak = 0, gone_at = -1;
    for (s32 t = 0; t < 600 && gone_at < 0; ++t) {
        tick();
        peak = std::max(peak, souls->instance.live_count);
        if (peak && souls->instance.live_count == 0) gone_at = t;
    }
    EXPECT_EQ(peak, 2);
    EXPECT_GT(gone_at, 10); // they flew in, they did not vanish at once
    EXPECT_GE(gone_at, 0);

    qxhdr_destroy(&fighter->header);
    tick(2);
    EXPECT_FALSE(qxitem_get(&souls_item));
    emit_soul(5, &at); // both handles stale: nothing
}

// Every soul leaves one tail particle per tick; with a hundred souls and a life of 15 the tails
// would pass 500, and the excess is dropped.
TEST_F(Souls, TailsNeverExceedTheirCapacity) {
    start_pfx_flying_soul();
    pfx* souls = held(flying_soul_process);
    ASSERT_NE(souls, nullptr);
    pfx* tails = nullptr;
    for (pfx* e : effects())
        if (e != souls && e->instance.capacity == 500) tails = e;
    ASSERT_NE(tails, nullptr);
    EXPECT_EQ(tails->user[SOUL_TAIL_LIFE].i, 15);
    plant(souls, std::vector<soul>(100, soul{{0, 1, 90}, {-7, 0, -0.001f}, 0, 0}));
    s32 peak = 0;
    for (s32 t = 0; t < 12; ++t) {
        tick();
        ASSERT_LE(tails->instance.live_count, 500);
        peak = std::max(peak, tails->instance.live_count);
    }
    EXPECT_EQ(peak, 500);
    EXPECT_FLOAT_EQ(tail_sizes[0], 1.5f);
    EXPECT_FLOAT_EQ(tail_sizes[15], 1.5f - 15.0f / 16.0f);
    EXPECT_EQ(alpha_of(tail_alphas[15]), 15); // 255 / 16, truncated
}

// The palace souls' swing: at the near end (t = 0) s is 0, so x = p0 + w S[a]; beyond the far
// end the swing index is negative and reads the end of the table.
TEST_F(Souls, FlyingSoulSwingAtBothEnds) {
    build_sine_table();
    pfx* e = make(0x8004, pfx_flying_soul_run, TRUV_SOUL_FLYING);
    ASSERT_NE(e, nullptr);
    struct Case {
        f32 z;
        s32 swing_index;
        f32 s;
    };
    for (const Case c : {Case{-20.0f, 512, 0.0f}, Case{100.5f, 1022, std::sqrt(120.5f / 120.0f)},
                         Case{40.0f, 256, std::sqrt(0.5f)}}) {
        SCOPED_TRACE(c.z);
        plant(e, {{{0, 1, c.z}, {-7, 0, -0.05f}, 100, 0}});
        game_speed = 0.0f; // no births, no move along z
        tick();
        const f32 want = (1.0f - c.s) * -7.0f + 20.0f * soul_sine[c.swing_index] * soul_sine[100];
        EXPECT_NEAR(field(e, PFXRF_POSITION, 0)[0], want, 1e-4f);
        EXPECT_TRUE(std::isfinite(field(e, PFXRF_POSITION, 0)[0]));
    }
}

} // namespace
