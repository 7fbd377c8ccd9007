// Fights on the built-in disc in the four arenas with weather, 600 passes each: arena 2's hail,
// arena 6's snow, arenas 11 and 23's rain. The falls stay in their box before the camera while
// the fighters (and so the camera) move, splashes form on the floor and on both fighters, and
// hail bounces; a second run gives the same frames. With GAME_TEST_DUMP the frames are written as
// weather_<arena>_<pass>.tga.
#include "effects/yzu_weather.h"
#include "platform/os/CRand.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using fxtest::effects_of;

struct weather_run {
    std::vector<std::vector<u8>> frames;
    s32 fall_live = 0;        // drops or stones in the air, at the most
    s32 fall_away = 0;        // of those, outside the box about the camera (checked each pass)
    s32 floor_splashes = 0;   // splashes or melting flakes born on the floor
    s32 on_fighter[2] = {0, 0};
    s32 bounced = 0;          // hailstones seen after their first bounce
};

class WeatherScene : public fxtest::EffectsFixture {
  protected:
    static RwV3d camera_of(const pfx* e) {
        return {e->instance.camera_matrix[3][0], e->instance.camera_matrix[3][1],
                e->instance.camera_matrix[3][2]};
    }
    static RwV3d at(pfx* e, s32 i) { return fxtest::pos_of(e, i); }
    template <class T>
    static T& prop(pfx* e, u32 id, s32 i) {
        return *reinterpret_cast<T*>(e->instance.prop_ptr[id - PFXPP_VELOCITY] +
                                     std::ptrdiff_t(i) * e->instance.prop_stride);
    }
    static bool parked(const RwV3d& p) {
        return std::fabs(p.x) >= 999.0f || std::fabs(p.y) >= 999.0f || std::fabs(p.z) >= 999.0f;
    }

    weather_run run_weather(s32 arena, const std::string& tag) {
        weather_run r;
        start_effects_fight({.arena = arena});
        // The weather started with the arena has run for as long as the loading took: it starts
        // again here, after the reseed (the rain, which falls three fights in four, always).
        // The arena's other effects draw from the library's rand too, as many times a tick as
        // their own age gives: they go, so that the fighter splashes' draws repeat.
        std::vector<qxhdr*> all;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object && n->object->instance) all.push_back(n->object);
        for (qxhdr* h : all) qxhdr_destroy(h);
        sgenrand(31);
        crt_srand(31);
        if (arena == 2) start_qxpfx_hail();
        if (arena == 6) start_qxpfx_snow();
        if (arena == 11) start_qxpfx_rain(120.0f, 255.0f);
        if (arena == 23) start_qxpfx_rain(80.0f, 100.0f);
        const u32 fall_pid = arena == 6 ? PID_WEATHER_SNOW : PID_WEATHER_FALL;
        for (s32 pass = 1; pass <= 600; ++pass) {
            if (pass == 200) { // a step aside: the camera follows
                place(p1_pdata, 2.2f, 1.5708f);
                place(p2_pdata, 3.8f, -1.5708f);
            }
            run(1);
            for (pfx* e : effects_of(fall_pid)) count_fall(e, arena, &r);
            for (pfx* e : effects_of(PID_WEATHER_FLOOR)) count_floor(e, &r);
            for (pfx* e : effects_of(PID_WEATHER_PLYR)) count_fighters(e, &r);
            if (pass == 300 || pass == 600) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("weather_" + std::to_string(arena) + "_" + tag +
                                           std::to_string(pass),
                                       &rgb, &w, &h));
                r.frames.push_back(std::move(rgb));
            }
        }
        return r;
    }

    // Falling particles lie in the box about the camera the effect was drawn with (its
    // position of the last frame; the box's reach is about 10 units on every side).
    static void count_fall(pfx* e, s32 arena, weather_run* r) {
        const RwV3d c = camera_of(e);
        s32 live = 0;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            const RwV3d p = at(e, i);
            if (parked(p) || p.y <= 0.0f) continue;
            ++live;
            const f32 reach = arena == 6 ? 24.0f : 12.0f; // the snow drifts as it falls
            r->fall_away += std::hypot(p.x - c.x, p.z - c.z) > reach + 1.5f;
        }
        r->fall_live = std::max(r->fall_live, live);
    }
    static void count_floor(pfx* e, weather_run* r) {
        const bool hail = e->instance.prop_mask & PFXPM_INT7 && e->instance.prop_mask & PFXPM_VELOCITY;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            if (hail) {
                r->bounced += prop<s32>(e, PFXPP_INT7, i) >= 2;
            } else if (prop<f32>(e, PFXPP_AGE, i) == 0.0f && prop<s32>(e, PFXPP_INT7, i) == 1) {
                ++r->floor_splashes;
            }
        }
    }
    static void count_fighters(pfx* e, weather_run* r) {
        const bool hail = e->instance.prop_mask & PFXPM_VELOCITY;
        const f32 newborn = hail ? f32(e->user[WEATHER_LIFE].i) - 1.0f : 0.0f;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            const bool born = hail ? prop<f32>(e, PFXPP_AGE, i) == newborn
                                   : prop<f32>(e, PFXPP_AGE, i) == 0.0f && prop<s32>(e, PFXPP_INT7, i) == 1;
            if (!born) continue;
            const RwV3d p = at(e, i);
            const f32 d1 = std::hypot(p.x - p1_obj->pos.x, p.z - p1_obj->pos.z);
            const f32 d2 = std::hypot(p.x - p2_obj->pos.x, p.z - p2_obj->pos.z);
            ++r->on_fighter[d1 < d2 ? 0 : 1];
        }
    }
};

struct weather_case {
    s32 arena;
    s32 least_live; // in the air at the most, in one fall
    bool fighters, bounces;
};

class WeatherArena : public WeatherScene, public testing::WithParamInterface<weather_case> {};

TEST_P(WeatherArena, FallsFollowTheCameraWithSplashesOnTheFloorAndBothFighters) {
    const weather_case c = GetParam();
    const weather_run a = run_weather(c.arena, "");
    EXPECT_GE(a.fall_live, c.least_live);
    EXPECT_EQ(a.fall_away, 0);
    EXPECT_GT(a.floor_splashes + a.bounced, 20);
    if (c.fighters) {
        EXPECT_GT(a.on_fighter[0], 3);
        EXPECT_GT(a.on_fighter[1], 3);
    }
    if (c.bounces) { EXPECT_GT(a.bounced, 0); }
    std::printf("arena %d: %d in the air, %d on the floor, %d bounced, %d and %d on the fighters\n",
                c.arena, a.fall_live, a.floor_splashes, a.bounced, a.on_fighter[0], a.on_fighter[1]);
    TearDown();
    SetUp();
    const weather_run b = run_weather(c.arena, "again_");
    ASSERT_EQ(a.frames.size(), b.frames.size());
    EXPECT_EQ(a.on_fighter[0], b.on_fighter[0]);
    EXPECT_EQ(a.on_fighter[1], b.on_fighter[1]);
    EXPECT_EQ(a.bounced, b.bounced);
    EXPECT_EQ(a.floor_splashes, b.floor_splashes);
    // The weather repeats, frame for frame: the second run starts from a fresh start-up with the
    // ambient statics (among them the fighter splashes' row counters) as a new program has them.
    for (size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_TRUE(a.frames[k] == b.frames[k]) << "arena " << c.arena << ", frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Arenas, WeatherArena,
                         testing::Values(weather_case{2, 500, true, true},
                                         weather_case{6, 700, false, false},
                                         weather_case{11, 300, true, false},
                                         weather_case{23, 300, true, false}),
                         [](const testing::TestParamInfo<weather_case>& i) {
                             return "arena_" + std::to_string(i.param.arena);
                         });

} // namespace
