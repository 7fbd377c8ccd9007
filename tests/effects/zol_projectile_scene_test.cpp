// Headless fights on the built-in disc for the projectiles' effects: fighter 2's fire ball,
// fighter 3's hat, fighter 12's skull and fighter 17's blood ball thrown at a standing fighter
// 19, and fighter 2 stealing his soul. Frames are grabbed at fixed ticks (GAME_TEST_DUMP writes
// them as zol_proj_<scene>_<tick>.tga, again_... for the second run); two runs draw the same.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_blood_ball.h"
#include "effects/zol_hat_skull.h"
#include "effects/zol_soul_fireball.h"
#include "fight/move_primitives.h"
#include "kernel/mtRand2.h"
#include "rig/anim_proc.h"
#include "platform/os/CRand.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/effects/FloorSplats.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;

struct scene_result {
    std::vector<std::vector<u8>> frames;
    std::map<u32, s32> most; // the most live particles seen per effect id
    s32 splats = 0;          // floor splats at the end
    bool hit = false;
};

struct scene {
    const char* name;
    s32 fighter;
    std::function<void()> start; // run in player 1's process
    std::function<void()> prepare; // before the start, in the test
    bool steal;                  // the soul steal, in the victim's context, instead
    s32 ticks;
    std::vector<s32> shots;
    std::vector<u32> ids; // effect ids that must show
};

class ZolProjectileScene : public ProjectileFixture {
  protected:
    scene_result play(const scene& s, const std::string& prefix) {
        scene_result r;
        // The blood system's counters outlive a fight; both runs start them from power-on.
        bleed_medium_counter = bleed_small_counter = 0;
        bleed_fall_landings = 0;
        last_splat_sound_tick = 0;
        sgenrand(0x108);
        crt_srand(0x108);
        reseed_rnd_tbl = 0;
        fight(s.fighter, 19, kArena);
        blood_type_level = 3;
        if (s.prepare) s.prepare();
        if (s.steal) {
            qxobj* const obj = plyr_obj;
            qxpdata_plyr* const rec = plyr_pdata;
            plyr_obj = obj_of(p2_pdata);
            plyr_pdata = p2_pdata;
            vordask_function(31);
            plyr_obj = obj;
            plyr_pdata = rec;
        } else {
            EXPECT_TRUE(in_p1(s.start));
        }
        for (s32 tick = 1; tick <= s.ticks; ++tick) {
            run(1);
            for (u32 id : s.ids) r.most[id] = std::max(r.most[id], fxtest::live_of(id));
            if (p2_life < 1.0f) r.hit = true;
            if (std::find(s.shots.begin(), s.shots.end(), tick) != s.shots.end()) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame(prefix + "zol_proj_" + s.name + "_" + std::to_string(tick),
                                       &rgb, &w, &h));
                r.frames.push_back(std::move(rgb));
            }
        }
        r.splats = floor_splats();
        return r;
    }
    static qxobj* obj_of(qxpdata_plyr* r) { return reinterpret_cast<qxobj*>(qxitem_get(&r->obj)); }
};

// Player 1's body held at a frame of what it plays.
void hold_body(f32 frame) {
    auto* p = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
    ASSERT_NE(p, nullptr);
    auto* a = reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p));
    a->cur.rate = 0.0f;
    a->cur.frame = frame;
}

// The hat leaves the hand at frame 18 of the throw, and flies while the move is locked.
void hat_ready() {
    qxpdata_plyr* saved = plyr_pdata;
    plyr_pdata = p1_pdata;
    disable_this_move_exec(MOVE_HAT_THROW, 70);
    plyr_pdata = saved;
    hold_body(20.0f);
}

const scene kScenes[] = {
    {"fire_ball", 2, [] { start_yrvan_fire_ball(); }, {}, false, 70, {8, 16, 40},
     {FIRE_BALL_TRAIL_ID, FIRE_BALL_EMBERS_ID, FIRE_BALL_EXPLODE_ID}},
    {"hat", 3, [] { start_zehnupavro_hat_throw(); }, hat_ready, false, 80, {12, 30, 60},
     {HAT_TRAIL_ID, HAT_BURST_ID}},
    {"skull", 12, [] { start_duskelvehra_skull(); }, {}, false, 110, {12, 40, 80},
     {SKULL_FLAMES_ID, SKULL_SMOKE_ID, SKULL_EXPLODE_ID, SKULL_BLOOD_ID}},
    {"blood_ball", 17, [] { start_vamp_f_blood_ball(); }, {}, false, 90, {10, 25, 60},
     {BLOOD_BALL_TRAIL_ID, BLOOD_BALL_BURST_ID}},
    {"soul_steal", 2, {}, {}, true, 70, {10, 25, 45}, {SOUL_STEAL_ID, SOUL_ABSORB_ID}},
};

class ZolProjectileScenes : public ZolProjectileScene,
                            public ::testing::WithParamInterface<scene> {};

TEST_P(ZolProjectileScenes, EffectsShowAndTwoRunsDrawTheSame) {
    const scene& s = GetParam();
    const scene_result first = play(s, "");
    for (u32 id : s.ids) EXPECT_GT(first.most.at(id), 0) << std::hex << id;
    if (!s.steal) {
        EXPECT_TRUE(first.hit) << "the throw lands";
    }
    std::printf("%s:", s.name);
    for (u32 id : s.ids) std::printf(" %X=%d", id, first.most.at(id));
    std::printf(" splats %d\n", first.splats);

    TearDown();
    SetUp();
    const scene_result again = play(s, "again_");
    ASSERT_EQ(first.frames.size(), again.frames.size());
    for (size_t i = 0; i < again.frames.size(); ++i)
        EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << i;
    EXPECT_EQ(first.splats, again.splats);
}

INSTANTIATE_TEST_SUITE_P(Throws, ZolProjectileScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
