// The ambient effects in the real main loop, 600 passes in each of eight arenas: the waterfalls
// of the ice palace (6), the sea-beast (11) and the fortress (5), the tomb's torch smoke (9), the
// cloud banks of the portal (10) and the dragonfly (3), the drum arena's shaking drum and its
// dusts (4) and the academy's floor dust (1), with scripted steps raising the dust. Two runs give
// the same frames. With GAME_TEST_DUMP the frames are written as ambient_<arena>_<pass>.tga.
#include "AmbientStatics.h"
#include "EffectsFixture.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_dust.h"
#include "effects/zyp_waterfall.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/os/CRand.h"
#include "rig/plyr.h"
#include "stage/bgnd2.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bgndtest::BgndScreen;

void seed() {
    crt_srand(31);
    sgenrand(31);
    reseed_rnd_tbl = 0;
    restart_ambient_statics();
}

s32 live(u32 pid) { return fxtest::live_of(pid); }

struct scene {
    s32 arena;
    RwV3d from, at;
    u32 pids[3]; // the effects that must show
};
const scene kScenes[] = {
    {6, {4.0f, 7.0f, 2.0f}, {52.0f, 15.0f, -10.0f}, {PID_ICE_WATERFALL, PID_ICE_MIST, 0}},
    {11, {-2.0f, 5.0f, 0.0f}, {26.0f, 3.0f, -14.0f}, {PID_SEABEAST_WATERFALL, PID_SEABEAST_SPLASH, 0}},
    {5, {6.0f, 8.0f, -18.0f}, {-80.0f, 8.0f, -20.0f}, {PID_FORTRESS_WATERFALL, 0, 0}},
    {9, {0.0f, 3.5f, 6.0f}, {0.0f, 3.0f, -18.0f}, {0x8025, 0, 0}},
    {10, {0.0f, 4.0f, -6.0f}, {0.0f, 2.0f, 20.0f}, {0x802B, 0, 0}},
    {3, {2.0f, 4.0f, 8.0f}, {-30.0f, 2.0f, 0.0f}, {0x801C, 0, 0}},
    {4, {6.0f, 3.0f, 9.0f}, {-9.0f, 1.5f, 0.0f}, {PID_DUST_DRUM_ARENA, PID_DRUM_DUST, PID_LARGE_DUST_PUFF}},
    {1, {0.0f, 3.0f, 6.0f}, {0.0f, 0.5f, 0.0f}, {PID_DUST_PUFF_CANVAS, PID_LARGE_DUST_PUFF, 0}},
};

struct run_result {
    std::vector<std::vector<u8>> frames;
    s32 most[3] = {0, 0, 0};
    f32 drum_high = 0.0f; // the drum's greatest hop above where it stood
    bool drum_back = false;
};

class AmbientScene : public BgndScreen {
  protected:
    void TearDown() override {
        plyr_obj = nullptr;
        plyr_pdata = nullptr;
        BgndScreen::TearDown();
    }
    run_result run(const scene& s, const std::string& tag) {
        run_result r;
        qxitem walker = {};
        run_top([&s, &walker] {
            seed();
            rotation_speed[0] = 0.0f; // the portal's planks draw their speeds afresh
            current_bgnd = s.arena;
            load_background(s.arena);
            // The portal's lightning waits for its lights, which the loading's timing moves.
            destroy_qxprocs_pid(0x3009);
            camera_mode = 0;
            set_camera_position(&s.from);
            look_at_target(&s.at);
            // A stand-in for a fighter that walks about and lands.
            if (qxobj* o = get_qxobj_frame(0x1001, nullptr)) {
                insert_fgnd_qxobj(o);
                qxitem_set(&walker, &o->header);
            }
            seed();
        });
        qxsobj* drum = s.arena == 4 && bgnd_obj ? obj_find_sobj_by_id(bgnd_obj, 20) : nullptr;
        const f32 drum_y = drum ? drum->pos.y : 0.0f;
        static qxpdata_plyr record{};
        for (s32 pass = 1; pass <= 600; ++pass) {
            qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&walker));
            if (o && pass % 40 == 0) {
                // A step or a fall every 40 ticks, along a line across the floor.
                o->pos = {-3.0f + 0.02f * f32(pass % 400), 0.0f, 1.0f};
                plyr_obj = o;
                plyr_pdata = &record;
                truv_function(pass % 120 == 0 ? 2 : 1);
                plyr_obj = nullptr;
                plyr_pdata = nullptr;
            }
            main_loop_pass();
            for (s32 k = 0; k < 3; ++k)
                if (s.pids[k]) r.most[k] = std::max(r.most[k], live(s.pids[k]));
            if (drum) r.drum_high = std::max(r.drum_high, drum->pos.y - drum_y);
            if (pass == 150 || pass == 600) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("ambient_" + std::to_string(s.arena) + "_" + tag +
                                           std::to_string(pass),
                                       &rgb, &w, &h));
                r.frames.push_back(std::move(rgb));
            }
        }
        // Between strikes the drum comes back to rest exactly.
        for (s32 t = 0; t < 60 && drum && !r.drum_back; ++t) {
            main_loop_pass();
            r.drum_back = drum->pos.y == drum_y;
        }
        if (qxhdr* w = qxitem_get(&walker)) qxhdr_destroy(w);
        unload_section(BGND_SECTION_SLOT);
        return r;
    }
};

TEST_F(AmbientScene, EightArenasShowTheirAmbientEffectsTheSameWayTwice) {
    for (const scene& s : kScenes) {
        SCOPED_TRACE(s.arena);
        const run_result a = run(s, "");
        for (s32 k = 0; k < 3; ++k)
            if (s.pids[k]) {
                EXPECT_GT(a.most[k], 5) << std::hex << s.pids[k];
            }
        if (s.arena == 4) {
            EXPECT_NEAR(a.drum_high, 0.09f, 1e-4f);
            EXPECT_TRUE(a.drum_back);
        }
        ASSERT_EQ(a.frames.size(), 2u);
        EXPECT_NE(a.frames[0], a.frames[1]);
        const run_result b = run(s, "again_");
        ASSERT_EQ(b.frames.size(), a.frames.size());
        for (size_t k = 0; k < a.frames.size(); ++k)
            EXPECT_TRUE(a.frames[k] == b.frames[k]) << "frame " << k;
    }
}

} // namespace
