// Headless fights on the built-in disc: fighters 10, 4, 14 and 16 fire their bolts and spit at a
// standing fighter 19, and fighter 14 shadow-kicks, one test each. Frames are grabbed at fixed
// ticks of each trail, explosion and after-image (GAME_TEST_DUMP writes them as
// zol_bolts_<run>_<thrower>_<tick>.tga); the scene played twice from one seed draws the same.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;
constexpr u32 kSeed = 0x109;

// The live particles of the effects the routine runs.
s32 particles_of(f32 (*routine)()) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&pfx_render_list); p; p = next_qxptr(p)) {
        if (!p->object || !p->object->instance) continue;
        const pfx* e = reinterpret_cast<const pfx*>(p->object);
        const qxhdr* h = qxitem_get(&e->proc);
        if (h && reinterpret_cast<const qxproc*>(h)->code == routine) n += e->instance.live_count;
    }
    return n;
}

struct shot {
    const char* tag;
    s32 thrower;
    void (*start)();
    std::vector<f32 (*)()> routines; // the effects whose particles are counted
    std::vector<s32> frames_at;
    s32 ticks;
};

void PrintTo(const shot& s, std::ostream* os) {
    *os << s.tag;
}

void shadow_kick() {
    vordask_function(15);
}

const shot kShots[] = {
    {"okthar_", 10, start_okthar_zap,
     {pfx_okthar_zap_tail, pfx_okthar_zap_explode, pfx_okthar_body_explode}, {6, 14, 24}, 40},
    {"weskagholan_", 4, start_weskagholan_zap,
     {pfx_weskagholan_zap_trail, pfx_weskagholan_zap_explode}, {8, 16, 26}, 44},
    {"ulvent_", 14, start_ulvent_zap, {pfx_ulvent_zap_trail, pfx_ulvent_zap_explode},
     {8, 20, 34}, 50},
    {"ulventkick_", 14, shadow_kick, {pfx_ulvent_shadowkick}, {4, 12}, 24},
    {"zogmar_", 16, start_zogmar_acid_spit,
     {pfx_zogmar_acid_spit_trail, pfx_zogmar_acid_spit_steam, pfx_zogmar_acid_spit_explode,
      pfx_zogmar_acid_explode_steam},
     {10, 20, 34}, 50},
};

struct outcome {
    std::vector<std::vector<u8>> frames;
    std::vector<s32> most; // per routine: the most particles seen
    bool hit = false;
};

class ZolBoltsScene : public ProjectileFixture, public testing::WithParamInterface<shot> {
  protected:
    outcome play(const shot& s, const std::string& run_tag) {
        outcome o;
        fighttest::reset_fight_globals();
        // The bleeding's counters and the splat sound's clock live across games: both runs
        // start them alike.
        bleed_medium_counter = bleed_small_counter = 0;
        last_splat_sound_tick = 0;
        sgenrand(kSeed);
        fight(s.thrower, 19, kArena);
        crt_srand(kSeed);
        sgenrand(kSeed);
        reseed_rnd_tbl = 0;
        o.most.assign(s.routines.size(), 0);
        EXPECT_TRUE(in_p1(s.start));
        for (s32 tick = 1; tick <= s.ticks; ++tick) {
            run(1);
            o.hit |= p2_life < 1.0f;
            for (size_t k = 0; k < s.routines.size(); ++k)
                o.most[k] = std::max(o.most[k], particles_of(s.routines[k]));
            if (std::find(s.frames_at.begin(), s.frames_at.end(), tick) != s.frames_at.end()) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("zol_bolts_" + run_tag + s.tag + std::to_string(tick), &rgb,
                                       &w, &h));
                o.frames.push_back(std::move(rgb));
            }
        }
        return o;
    }
};

TEST_P(ZolBoltsScene, EveryEffectShowsAndTwoRunsDrawTheSame) {
    const shot& s = GetParam();
    const outcome a = play(s, "a_");
    std::printf("%s hit %d, particles at most:", s.tag, int(a.hit));
    for (s32 n : a.most)
        std::printf(" %d", n);
    std::printf("\n");
    for (size_t k = 0; k < a.most.size(); ++k)
        EXPECT_GT(a.most[k], 0) << "effect " << k << " showed";
    // Fighter 14's lob may land short; the others strike the standing fighter.
    if (s.thrower != 14) {
        EXPECT_TRUE(a.hit);
    }
    TearDown();
    SetUp();
    const outcome b = play(s, "b_");
    projtest::expect_same_frames(a.frames, b.frames);
}

INSTANTIATE_TEST_SUITE_P(Throwers, ZolBoltsScene, testing::ValuesIn(kShots),
                         [](const testing::TestParamInfo<shot>& i) {
                             std::string n = i.param.tag;
                             n.pop_back(); // the trailing underscore
                             return n;
                         });

} // namespace
