// The boss's effects and the flames in real fights. Fighter 8 against fighter 22: the boss's
// eyes glow (red for a while), four ground pounds leave four cracks of which the first then
// fades, the ball smoke and the throw bleed; fighter 22's limbs burn. Then fighter 21 against
// fighter 0 in his second costume: fighter 0's head burns and fighter 21's laser strikes him.
// Two runs draw the same frames. With GAME_TEST_DUMP the frames are written as zol_boss_<n>.tga
// (and again_zol_boss_<n>.tga).
#include "EffectFixture.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/zol_boss.h"
#include "effects/zol_eye.h"
#include "effects/zol_flames.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "tests/support/FrameGrab.h"

#include <string>
#include <vector>

namespace {

// Two scripted fights fill one of these records. At fixed passes the callback starts the effects,
// and after each pass it keeps the highest live counts and at some passes grabs a frame. The test
// plays the whole scene twice on a rebuilt fixture and compares the frames byte for byte, so the
// seeds and the pass numbers are part of what is expected. A second, shorter fight checks the
// blood art and when the bleeding happens.
struct boss_result {
    std::vector<std::vector<u8>> frames;
    // The "most" fields are peaks over a fight, since the particles come and go; cracks_end is the
    // count when the first fight stops.
    s32 cracks_most = 0, cracks_end = 0, limbs_most = 0, head_most = 0, glows_most = 0;
    s32 debris_most = 0, dust_most = 0, bleed_most = 0, laser_most = 0;
    bool first_crack_faded = false, red_eyes = false;
    // Starts true and is only ever cleared, so one effect without a texture is enough to fail the
    // run.
    bool textured = true; // every effect found its art
    std::string untextured;
};

class ZolBossScene : public zoltest::FighterEffects {
  protected:
    // The number in the file name is the count of frames so far, so it runs on through both
    // fights: six frames from the first are 0 to 5, two from the second are 6 and 7.
    void shoot(boss_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(again_ + "zol_boss_" + std::to_string(r->frames.size()), &rgb, &w, &h));
        // Stored even when the grab failed, so that the later frames keep their numbers in both
        // runs.
        r->frames.push_back(std::move(rgb));
    }
    static void check_art(boss_result* r, u32 id, const char* what) {
        // An effect that is not running passes here without a word; the live counts are what show
        // that it ran.
        for (const pfx* e : zoltest::effects_of(id))
            if (!e->instance.texture) {
                r->textured = false;
                r->untextured += std::string(what) + " ";
            }
    }

    boss_result scene() {
        boss_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 8, .p2_fighter = 22, .seed = 9});
        // Both random generators are seeded once the fight is set up, so the passes draw the same
        // numbers in both runs.
        sgenrand(9);
        crt_srand(9);
        run(240, [&](s32 pass) {
            if (pass == 5)
                as_fighter(p1_pdata, [] { change_uzgrath_eye_color({255, 0, 0, 255}, 0, 40.0f); });
            // True at passes 20, 45, 70 and 95. The whole-number division below gives 0 to 3 for
            // them, which puts the boss at x = -0.8, -1.1, -1.4 and -1.7.
            if (pass >= 20 && pass <= 95 && pass % 25 == 20) {
                // Each pound from a new spot, so that the cracks lie apart.
                place(p1_pdata, -0.8f - 0.3f * f32((pass - 20) / 25), 1.5708f);
                as_fighter(p1_pdata, [] { vordask_function(22); });
            }
            if (pass == 120) as_fighter(p1_pdata, [] { vordask_function(28); });
            if (pass == 140) as_fighter(p1_pdata, [] { vordask_function(25); });
            // White eyes have green at 255, so full red with no green can only come from the
            // colour change at pass 5.
            for (const zoltest::particle_view& g : zoltest::particles_of(UZGRATH_EYE_GLOW_ID))
                if (g.rgba[0] == 255 && g.rgba[1] == 0) r.red_eyes = true;
            r.glows_most = std::max(r.glows_most, zoltest::live_of(UZGRATH_EYE_GLOW_ID));
            r.cracks_most = std::max(r.cracks_most, zoltest::live_of(UZGRATH_CRACK_ID));
            r.limbs_most = std::max(r.limbs_most, zoltest::live_of(TORCH_LIMB_FLAMES_ID));
            r.debris_most = std::max(r.debris_most, zoltest::live_of(UZGRATH_DEBRIS_ID));
            r.dust_most = std::max(r.dust_most, zoltest::live_of(UZGRATH_SMOKE_ID));
            r.bleed_most = std::max(r.bleed_most, zoltest::live_of(UZGRATH_THROW_BLEED_ID));
            // The peak is updated first. While the cracks build up, the peak is 3 when three are
            // live, so this holds only after four have been seen and one has gone.
            if (r.cracks_most == 4 && zoltest::live_of(UZGRATH_CRACK_ID) == 3) r.first_crack_faded = true;
            // One pass after the first pound and one after the throw bleed, when those effects
            // have started.
            if (pass == 21 || pass == 141)
                for (u32 id : {UZGRATH_EYE_GLOW_ID, UZGRATH_CRACK_ID, UZGRATH_DEBRIS_ID,
                               UZGRATH_SMOKE_ID, UZGRATH_THROW_BLEED_ID, TORCH_LIMB_FLAMES_ID})
                    check_art(&r, id, std::to_string(id).c_str());
            if (pass == 12 || pass == 30 || pass == 100 || pass == 128 || pass == 150 || pass == 220)
                shoot(&r);
            return true;
        });
        // Must be read before the fixture is torn down, as the cracks belong to this fight.
        r.cracks_end = zoltest::live_of(UZGRATH_CRACK_ID);

        TearDown();
        SetUp();
        // Set between SetUp and the start of the fight, because the costume has to be known when
        // the fighters are made.
        p2_select_flags = SEL_ALT_COSTUME; // fighter 0 in his second costume
        start_effects_fight({.arena = 0, .p1_fighter = 21, .p2_fighter = 0, .seed = 9});
        sgenrand(9);
        crt_srand(9);
        run(80, [&](s32 pass) {
            if (pass == 30) {
                // Seeded again just before the laser, so that its draws do not depend on how many
                // numbers the first 30 passes used.
                sgenrand(9);
                as_fighter(p2_pdata, [] { vordask_function(4); });
            }
            if (pass == 31) check_art(&r, VEZHRAK_HEAD_FLAMES_ID, "head flames");
            r.head_most = std::max(r.head_most, zoltest::live_of(VEZHRAK_HEAD_FLAMES_ID));
            r.laser_most = std::max(r.laser_most, zoltest::live_of(VREGO_LASER_SEAR_ID));
            if (pass == 20 || pass == 40) shoot(&r);
            return true;
        });
        return r;
    }

    // Empty for the first run and "again_" for the second, so the second run's pictures do not
    // overwrite the first's.
    std::string again_;
};

TEST_F(ZolBossScene, EyesCracksFlamesAndTheLaserInTwoFights) {
    const boss_result first = scene();
    EXPECT_TRUE(first.textured) << first.untextured;
    EXPECT_TRUE(first.red_eyes);
    EXPECT_GE(first.glows_most, 10) << "two glows a tick overlap ahead of the head";
    EXPECT_EQ(first.cracks_most, 4);
    EXPECT_TRUE(first.first_crack_faded) << "the fourth crack asks the first to fade";
    EXPECT_EQ(first.cracks_end, 3);
    EXPECT_GT(first.debris_most, 20);
    EXPECT_GT(first.dust_most, 20);
    EXPECT_GT(first.bleed_most, 20);
    EXPECT_GT(first.limbs_most, 200) << "fighter 22's limbs burn";
    EXPECT_GT(first.head_most, 50) << "fighter 0's head burns in his second costume";
    EXPECT_GT(first.laser_most, 10);
    std::printf("glows %d, cracks %d (then %d), debris %d, dust %d, bleed %d, limbs %d, head %d, "
                "laser %d\n",
                first.glows_most, first.cracks_most, first.cracks_end, first.debris_most,
                first.dust_most, first.bleed_most, first.limbs_most, first.head_most,
                first.laser_most);

    TearDown();
    SetUp();
    again_ = "again_";
    const boss_result again = scene();
    // The loop indexes both lists, so unequal lengths must end the test here.
    ASSERT_EQ(first.frames.size(), again.frames.size());
    // The frames are compared inside EXPECT_TRUE, so a difference reports the frame number and not
    // the contents of two whole pictures.
    for (size_t i = 0; i < again.frames.size(); ++i)
        EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << i;
}

TEST_F(ZolBossScene, FirstCostumeHasNoHeadFlamesTheBossHasHisBloodArtAndTheThrowBleedBleedsTwice) {
    start_effects_fight({.arena = 0, .p1_fighter = 8, .p2_fighter = 0, .seed = 9});
    run(5);
    EXPECT_TRUE(zoltest::effects_of(VEZHRAK_HEAD_FLAMES_ID).empty());
    // This counts effects, not particles: the crack effect is there from the start of the fight
    // although no pound has left a crack yet.
    EXPECT_EQ(zoltest::effects_of(UZGRATH_EYE_GLOW_ID).size(), 1u);
    EXPECT_EQ(zoltest::effects_of(UZGRATH_CRACK_ID).size(), 1u);
    // The throw bleed's drops and floor splats in the boss's own blood, were he thrown so.
    const s32 slot = zol_shared_slot(obj_of(p1_pdata));
    for (s32 kind : {4, 8}) {
        const u32 art = get_art_id_by_blood_type(p1_pdata, kind);
        EXPECT_NE(art, 0u) << kind;
        EXPECT_NE(load_tga(slot, art), nullptr) << std::hex << art;
    }
    // The throw bleed: fighter 0 bleeds as the drops start and again as they end.
    as_fighter(p1_pdata, [] { vordask_function(25); });
    EXPECT_FALSE(fxtest::bleed_records().empty()) << "bleeding as the drops start";
    // The end of the drops is found as a change from live to not live between two passes.
    bool was_live = !zoltest::effects_of(UZGRATH_THROW_BLEED_ID).empty(), grew_at_end = false;
    size_t before = fxtest::bleed_records().size();
    EXPECT_TRUE(was_live);
    run(150, [&](s32) {
        const bool live = !zoltest::effects_of(UZGRATH_THROW_BLEED_ID).empty();
        const size_t n = fxtest::bleed_records().size();
        // Compares with the count from the pass before, so only records added in the very pass in
        // which the drops ended count as the second bleeding.
        if (was_live && !live) grew_at_end = n > before;
        // Must come after the comparison, or the change would never be seen.
        before = n, was_live = live;
        return true;
    });
    // Shows that the drops did end within the 150 passes; otherwise the next check would have had
    // nothing to look at.
    EXPECT_FALSE(was_live);
    EXPECT_TRUE(grew_at_end) << "bleeding again as they end";
}

} // namespace
