// The real start-up and main loop: the portal arena (10) from a fixed vantage with its embers
// drifting from the eight lamps, then the tomb (9), where a top process bursts statue shards and
// a dust cloud that tumble, bounce, settle, fade and end. Two runs give the same frames. With
// GAME_TEST_DUMP the frames are written as zyp_<arena>_<pass>.tga.
#include "AmbientStatics.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_shards.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "stage/bgnd2.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using bgndtest::BgndScreen;

void seed() {
    crt_srand(9);
    sgenrand(9);
    reseed_rnd_tbl = 0;
    rotation_speed[0] = 0.0f; // the portal's planks draw their speeds afresh, as in a new program
    restart_ambient_statics();
}

void vantage(RwV3d from, RwV3d at) {
    camera_mode = 0; // the test holds the camera
    set_camera_position(&from);
    look_at_target(&at);
}

// The live effects whose process has the id.
std::vector<pfx*> effects_of(u32 pid) {
    std::vector<pfx*> out;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        if (!n->object || !n->object->instance) continue;
        pfx* e = reinterpret_cast<pfx*>(n->object);
        const qxhdr* p = qxitem_get(&e->proc);
        if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.push_back(e);
    }
    return out;
}

struct run_result {
    std::vector<std::vector<u8>> frames;
    s32 embers = 0;      // live embers after 150 passes
    s32 shards_born = 0; // after the burst's first tick
    s32 shards_settled = 0;
    s32 dust_born = 0;
    s32 end_pass = -1; // when both the shards and the dust had ended
};

class ZypScene : public BgndScreen {
  protected:
    void grab(const std::string& name, run_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name, &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }

    run_result run(const std::string& tag) {
        run_result r;
        // Arena 10: its start function starts the embers.
        run_top([] {
            seed();
            current_bgnd = 10;
            load_background(10);
            // The lightning strikes when the arena's lights have published themselves, which
            // the loading's timing moves: its draws would shift the embers'.
            for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
                auto* p = reinterpret_cast<qxproc*>(n->object);
                if (p->pid == 0x3009) qxhdr_destroy(&p->header);
            }
            vantage({0.0f, 6.0f, -27.0f}, {0.0f, 1.5f, -10.0f});
        });
        for (s32 pass = 1; pass <= 150; ++pass) {
            main_loop_pass();
            if (pass == 150) grab("zyp_10_" + tag + std::to_string(pass), &r);
        }
        const std::vector<pfx*> embers = effects_of(0x802A);
        EXPECT_EQ(embers.size(), 1u);
        if (!embers.empty()) {
            pfx* e = embers[0];
            r.embers = e->instance.live_count;
            // Every ember is on a lamp's x and y, drifting along -z from it.
            u8* p = pfx_get_field(&e->instance, -2, PFXRF_POSITION);
            const s32 stride = e->instance.frames[0].stride;
            for (s32 i = 0; i < e->instance.live_count; ++i) {
                const f32* at = pfx_f32_at(p, stride, i);
                bool on_a_lamp = false;
                for (const portal_lamp& l : portal_lamp_data)
                    on_a_lamp |= at[0] == l.x && at[1] == l.y && at[2] <= l.z && at[2] > l.z - 4.0f;
                EXPECT_TRUE(on_a_lamp) << i;
            }
        }
        unload_section(BGND_SECTION_SLOT);

        // Arena 9: the burst and the cloud from the top process.
        run_top([] {
            seed();
            current_bgnd = 9;
            load_background(9);
            vantage({0.0f, 1.4f, 2.6f}, {0.0f, 0.4f, 0.0f});
            const RwV3d at = {0.0f, 1.6f, 0.0f}, push = {0.015f, 0.04f, 0.02f};
            const RwV3d drift = {0.002f, 0.004f, 0.0f};
            const u8 stone[4] = {142, 135, 130, 255};
            start_pfx_statue_shards(&at, &push, 2);
            start_pfx_statue_dust(&at, &drift, 60, stone, 2.0f);
        }, 0);
        for (s32 pass = 1; pass <= 520 && r.end_pass < 0; ++pass) {
            main_loop_pass();
            const std::vector<pfx*> shards = effects_of(0x8023), dust = effects_of(0x8024);
            if (pass == 1) {
                r.shards_born = shards.empty() ? 0 : shards[0]->instance.live_count;
                r.dust_born = dust.empty() ? 0 : dust[0]->instance.live_count;
            }
            if (pass == 150 && !shards.empty()) {
                // By now every shard has used up its bounces and lies still.
                pfx* e = shards[0];
                u8* b = pfx_get_field(&e->instance, -2, PFXPP_INT7);
                for (s32 i = 0; i < e->instance.live_count; ++i)
                    r.shards_settled += *pfx_s32_at(b, e->instance.prop_stride, i) >= 2;
            }
            if (pass == 6 || pass == 40 || pass == 150)
                grab("zyp_9_" + tag + std::to_string(pass), &r);
            if (shards.empty() && dust.empty()) r.end_pass = pass;
        }
        unload_section(BGND_SECTION_SLOT);
        return r;
    }
};

TEST_F(ZypScene, PortalEmbersThenATombStatueBurstAndItsDust) {
    const run_result a = run("");
    EXPECT_GT(a.embers, 20);
    EXPECT_EQ(a.shards_born, 75);
    EXPECT_EQ(a.dust_born, 60);
    EXPECT_EQ(a.shards_settled, a.shards_born);
    // The dust lives 121 ticks; rested shards fade for 180 ticks more.
    EXPECT_GT(a.end_pass, 180);
    EXPECT_LT(a.end_pass, 520);
    ASSERT_EQ(a.frames.size(), 4u);
    for (size_t k = 1; k < a.frames.size(); ++k)
        EXPECT_NE(a.frames[k - 1], a.frames[k]);

    const run_result b = run("again_");
    EXPECT_EQ(b.end_pass, a.end_pass);
    ASSERT_EQ(b.frames.size(), a.frames.size());
    for (size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_TRUE(a.frames[k] == b.frames[k]) << "frame " << k;
}

} // namespace
