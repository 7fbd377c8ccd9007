// The bomb, the surf, the charge, the belly slam, the vomit and the fly-ball cloud in fights in
// the tomb (arena 9) and the lair (arena 24), started as the fighters' moves start them. Two runs
// make the same effects; in the lair they draw the same frames. With GAME_TEST_DUMP the frames are written as zol_bomb_<n>.tga (and
// again_zol_bomb_<n>.tga).
#include "AmbientStatics.h"
#include "EffectFixture.h"

#include "effects/zol_bomb.h"
#include "effects/zol_surf.h"
#include "effects/zol_vomit.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "rig/bone_hierarchy.h"
#include "tests/support/FrameGrab.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct scene_result {
    std::vector<std::vector<u8>> frames;
    s32 bomb_ticks = 0, flames = 0, ring = 0, surf = 0, mist = 0;
    s32 rings = 0, drops = 0, splat = 0, chunks = 0, cloud = 0;
};

class ZolBombScene : public zoltest::FighterEffects {
  public:
    void shoot(scene_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(again_ + "zol_bomb_" + std::to_string(r->frames.size()), &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }
    static void most(s32* m, u32 id) { *m = std::max(*m, zoltest::live_of(id)); }

    // The tomb: fighter 6 throws the bomb at fighter 19, who surfs him and then charges.
    void tomb(scene_result* r) {
        start_effects_fight({.arena = 9, .p1_fighter = 6, .p2_fighter = 19, .seed = 13});
        sgenrand(13);
        crt_srand(13);
        run(150, [&](s32 pass) {
            if (pass == 5) as_fighter(p1_pdata, [] { vordask_function(7); });
            if (pass == 20) as_fighter(p2_pdata, [] { vordask_function(3); });
            if (pass == 112) as_fighter(p2_pdata, [] { vordask_function(2); });
            r->bomb_ticks += find_qxproc_pid(PELSKOR_BOMB_ID) != nullptr;
            most(&r->flames, PELSKOR_FLAMES_ID);
            most(&r->ring, PELSKOR_RING_ID);
            most(&r->surf, VOLKRASH_SURF_ID);
            most(&r->mist, VOLKRASH_CHARGE_MIST_ID);
            if (pass == 60 || pass == 108 || pass == 125) shoot(r);
            return true;
        });
    }

    // The lair: fighter 20 slams and vomits at fighter 18, whose fly ball bursts at him.
    void lair(scene_result* r) {
        start_effects_fight({.arena = 24, .p1_fighter = 20, .p2_fighter = 18, .seed = 17});
        sgenrand(17);
        crt_srand(17);
        qxobj* ball = nullptr;
        run(130, [&](s32 pass) {
            if (pass == 5) as_fighter(p1_pdata, [] { vordask_function(1); });
            if (pass == 60) as_fighter(p1_pdata, [] { vordask_function(0); });
            if (pass == 100) {
                RwV3d at = {0, 0, 0};
                get_bone_world_pos(obj_of(p1_pdata), 0, &at);
                ball = lone_object(at);
                ball->vel = {-0.06f, 0.0f, 0.0f};
                start_keshult_flyball_explode(p2_pdata, ball);
            }
            most(&r->rings, FATMAN_BELLY_SLAM_ID);
            most(&r->drops, FATMAN_BARF_ID);
            most(&r->splat, FATMAN_BARF_SPLAT_ID);
            most(&r->chunks, FATMAN_BARF_CHUNKS_ID);
            most(&r->cloud, KESHULT_FLYBALL_CLOUD_ID);
            if (pass == 12 || pass == 90 || pass == 106) shoot(r);
            return true;
        });
        if (ball) qxhdr_destroy(&ball->header);
    }

    // Each arena twice: the second run must draw the same frames as the first. The tomb's own
    // frames differ between two runs in one program with no effect of these started (the arena's
    // state outlives the fight), so only its counts are compared there.
    void twice(void (ZolBombScene::*arena)(scene_result*), scene_result* all, bool same_frames) {
        scene_result one, again;
        one.frames.resize(all->frames.size()); // frame numbers go on from the earlier arena's
        again.frames.resize(all->frames.size());
        again_.clear();
        restart_ambient_statics();
        (this->*arena)(&one);
        TearDown();
        SetUp();
        again_ = "again_";
        restart_ambient_statics();
        (this->*arena)(&again);
        for (size_t i = all->frames.size(); same_frames && i < one.frames.size(); ++i)
            EXPECT_TRUE(one.frames[i] == again.frames[i]) << "frame " << i;
        const auto counts = [](const scene_result& r) {
            return std::vector<s32>{r.bomb_ticks, r.flames, r.ring, r.surf, r.mist,
                                    r.rings, r.drops, r.splat, r.chunks, r.cloud};
        };
        EXPECT_EQ(counts(one), counts(again));
        for (size_t i = all->frames.size(); i < one.frames.size(); ++i)
            all->frames.push_back(std::move(one.frames[i]));
        const std::vector<s32> a = counts(one);
        all->bomb_ticks += a[0], all->flames += a[1], all->ring += a[2], all->surf += a[3];
        all->mist += a[4], all->rings += a[5], all->drops += a[6], all->splat += a[7];
        all->chunks += a[8], all->cloud += a[9];
        TearDown();
        SetUp();
    }

    std::string again_;
};

TEST_F(ZolBombScene, BombSurfChargeSlamVomitAndCloudInTheTombAndTheLair) {
    scene_result r;
    twice(&ZolBombScene::tomb, &r, false);
    twice(&ZolBombScene::lair, &r, true);
    EXPECT_EQ(r.bomb_ticks, 100);
    EXPECT_GT(r.flames, 30);
    EXPECT_EQ(r.ring, 180);
    EXPECT_GT(r.surf, 20);
    EXPECT_GT(r.mist, 20);
    EXPECT_GE(r.rings, 250);
    EXPECT_GT(r.drops, 50);
    EXPECT_GT(r.splat, 20);
    EXPECT_GT(r.chunks, 10);
    EXPECT_EQ(r.cloud, 500);
    std::printf("bomb %d ticks, flames %d, ring %d, surf %d, mist %d; rings %d, drops %d, splat %d, "
                "chunks %d, cloud %d\n",
                r.bomb_ticks, r.flames, r.ring, r.surf, r.mist, r.rings, r.drops, r.splat, r.chunks,
                r.cloud);
}

} // namespace
