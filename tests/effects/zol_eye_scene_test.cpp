// Fighter 21's eye in a real fight: his set-up hook starts the glow at his eye; the laser,
// started from the struck fighter's reaction, comes out at fighter 21's head height. Two runs
// draw the same frames. With GAME_TEST_DUMP the frames are written as zol_eye_<n>.tga (and
// again_zol_eye_<n>.tga).
#include "EffectFixture.h"

#include "effects/zol_eye.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "rig/bone_hierarchy.h"
#include "tests/support/FrameGrab.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Plays the same seeded fight twice and compares what it measured and drew. The scene steps 90
// passes, keeps running maxima of particle counts and of the glow's distance from the eye bone,
// grabs three frames and returns all of it by value. The test holds the first run's numbers to
// ranges, rebuilds the fixture, and then wants the second run's frames to match byte for byte.
struct eye_result {
    std::vector<std::vector<u8>> frames;
    s32 glow_most = 0, sear_most = 0, smoke_most = 0;
    f32 glow_off_eye = 0.0f; // the farthest glow from fighter 21's eye
    f32 laser_height = 0.0f, head_at_fire = 0.0f;
    bool laser_at_height = true;
};

class ZolEyeScene : public zoltest::FighterEffects {
  protected:
    void shoot(eye_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(again_ + "zol_eye_" + std::to_string(r->frames.size()), &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }

    eye_result scene() {
        eye_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 21, .p2_fighter = 0, .seed = 7});
        qxobj* const vrego = obj_of(p1_pdata);
        // Both generators are seeded after the fight is started, so numbers drawn during the
        // set-up do not shift the sequence the passes begin with.
        sgenrand(7);
        crt_srand(7);
        run(90, [&](s32 pass) {
            RwV3d eye = {0, 0, 0};
            // Read again in each pass, because the glow has to be measured against where the bone
            // is now.
            get_bone_world_pos(vrego, 16, &eye);
            const std::vector<zoltest::particle_view> glows = zoltest::particles_of(VREGO_EYE_GLOW_ID);
            r.glow_most = std::max(r.glow_most, s32(glows.size()));
            for (const zoltest::particle_view& p : glows)
                r.glow_off_eye = std::max(r.glow_off_eye, std::hypot(p.pos.x - eye.x, p.pos.y - eye.y,
                                                                   p.pos.z - eye.z));
            if (pass == 20) {
                // The laser strikes fighter 0: his reaction runs it, fighter 21 is his opponent.
                r.head_at_fire = eye.y;
                // Seeded once more right before the strike, so draws made by the first twenty
                // passes do not reach the laser.
                sgenrand(7);
                as_fighter(p2_pdata, [] { vordask_function(4); });
                if (pfx* e = zol_find(VREGO_LASER_SEAR_ID)) r.laser_height = user_float<3>(e);
            }
            // One pass later, only particles of age 0 are compared: older ones may have moved away
            // from the height they came out at.
            if (pass == 21)
                for (u32 id : {VREGO_LASER_SEAR_ID, VREGO_LASER_SMOKE_ID})
                    for (const zoltest::particle_view& p : zoltest::particles_of(id))
                        if (p.age == 0.0f && std::fabs(p.pos.y - r.laser_height) > 0.05f)
                            r.laser_at_height = false;
            r.sear_most = std::max(r.sear_most, zoltest::live_of(VREGO_LASER_SEAR_ID));
            r.smoke_most = std::max(r.smoke_most, zoltest::live_of(VREGO_LASER_SMOKE_ID));
            if (pass == 10 || pass == 34 || pass == 80) shoot(&r);
            return true;
        });
        return r;
    }

    std::string again_;
};

TEST_F(ZolEyeScene, GlowAtTheEyeAndTheLaserAtTheShootersHead) {
    const eye_result first = scene();
    EXPECT_GE(first.glow_most, 2) << "two to four glows overlap at the eye";
    EXPECT_LE(first.glow_most, 5);
    EXPECT_LT(first.glow_off_eye, 0.4f) << "the glows sit at the eye, not elsewhere";
    EXPECT_NEAR(first.laser_height, first.head_at_fire + 0.05f, 1e-4f);
    EXPECT_TRUE(first.laser_at_height);
    EXPECT_GT(first.sear_most, 20) << "the sear sprays sparks";
    EXPECT_GT(first.smoke_most, 20) << "the smoke puffs";
    std::printf("glows %d (at most %.3f off the eye), laser at %.3f (head %.3f), sear %d, smoke %d\n",
                first.glow_most, first.glow_off_eye, first.laser_height, first.head_at_fire,
                first.sear_most, first.smoke_most);

    // The framework tears down once after the body, so this extra pair must end with a set-up. The
    // fixture object itself stays, which is why the new name prefix lasts into the second scene.
    TearDown();
    SetUp();
    again_ = "again_";
    const eye_result again = scene();
    // The sizes must match first, or the loop could index past the first run's frames.
    ASSERT_EQ(first.frames.size(), again.frames.size());
    for (size_t i = 0; i < again.frames.size(); ++i)
        EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << i;
}

} // namespace
