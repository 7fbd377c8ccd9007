// The shared smokes in a real fight: fighter 0's move script calls effects 8, 19 and 23 while
// the fighters move; fighter 14 stands in the acid bath's smoke through its three statuses (set
// as the hazard sets them, in an arena without the hazard) and gets up in dust. Two runs draw
// the same frames. With GAME_TEST_DUMP the frames are written as zol_smoke_<n>.tga (and
// again_zol_smoke_<n>.tga).
#include "EffectFixture.h"

#include "content/cmo_asm.h"
#include "effects/zol_smoke.h"
#include "fight/qx_cmdscript.h"
#include "platform/os/CRand.h"
#include "tests/support/FrameGrab.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs as player 1's own process once smokes() has transferred it here. It starts the script held
// by the active style at index 0, so load_into_p1 must have filled style_anims first.
f32 run_p1_move() {
    cmdscript_execute_and_jump(&plyr_pdata->style_anims->script, 0);
}

// What one run of smokes() saw. The counts are peaks over the run, except acid_idle, which is a
// single sample; acid_end stays -1 if the acid smoke's handle never clears.
struct scene_result {
    std::vector<std::vector<u8>> frames;
    s32 trails = 0, body = 0, tail = 0, dust = 0, acid_most = 0, acid_idle = 0;
    s32 acid_end = -1;
    std::vector<s32> statuses;
};

class ZolScene : public zoltest::FighterEffects {
  protected:
    // The test also calls this by hand between its two runs, so destroy_cmo_pool has to accept a
    // pool that was already destroyed or never filled.
    void TearDown() override {
        destroy_cmo_pool(&pool_);
        FighterEffects::TearDown();
    }
    // The text as player 1's active style script (from the test's own pool).
    void load_into_p1(const std::string& text) {
        std::vector<u8> b;
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it, so the script
        // would then stay unset.
        ASSERT_TRUE(cmo_asm::assemble(text, &b, &error)) << error;
        p1_pdata->active_style_slot = 0;
        p1_pdata->style_anims = &p1_pdata->styles[0];
        cmo* c = &p1_pdata->styles[0].script;
        // Emptying the pool before allocating lets the helper be called again on the same fixture
        // object. On the first call the pool is still zero-initialised.
        destroy_cmo_pool(&pool_);
        alloc_cmo_pool(&pool_, CMO_POOL_FIGHTER);
        c->pool = &pool_;
        cmdscript_load_image(c, "fixture.cmo", b.data(), u32(b.size()));
    }
    void shoot(scene_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        // The number of frames already taken names the next one, so a run writes 0, 1 and 2; the
        // again_ prefix keeps the second run from overwriting the first.
        EXPECT_TRUE(grab_frame(again_ + "zol_smoke_" + std::to_string(r->frames.size()), &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }

    scene_result smokes() {
        scene_result r;
        start_effects_fight({.arena = 3, .p1_fighter = 0, .p2_fighter = 14, .seed = 9});
        // Effect 8 starts with the blend, 19 comes 12 ticks later and 23 another 12 after that, so
        // the three smokes overlap while the animation plays to its end.
        load_into_p1(".function move go\n"
                     "go: _init_move\n_blend_to_ani 200 10 0.5\n_vordask_function 8\n"
                     "_cmdscript_sleep 12\n_vordask_function 19\n_cmdscript_sleep 12\n"
                     "_vordask_function 23\n_ani_to_end\n_cmdscript_exit 0\n");
        qxobj* const target = obj_of(p2_pdata);
        // Both generators are seeded again after the fight and script are set up, so the random
        // draws of the effects start from the same point in each run.
        sgenrand(9);
        crt_srand(9);
        xfer_proc(p1_proc, run_p1_move);
        start_buddah_acid_smoke(target);
        run(320, [&](s32 pass) {
            // The hazard's side: births while the acid touches him, then idle, then stop.
            const s32 status = pass < 40 ? ACID_SMOKE_BIRTHS : pass < 70 ? ACID_SMOKE_IDLE : ACID_SMOKE_STOP;
            update_buddah_acid_smoke_status(target, status);
            const s32 seen = buddah_acid_smoke_status(target);
            // Only changes are recorded, so 40 passes of births leave one entry. The status is
            // read back after the update, which is how the -1 of an ended smoke gets into the
            // list.
            if (r.statuses.empty() || r.statuses.back() != seen) r.statuses.push_back(seen);
            const s32 acid = zoltest::live_of(0xA047);
            r.acid_most = std::max(r.acid_most, acid);
            // Pass 69 is the last idle one: a birth or a fade during the hold would make this
            // sample differ from the peak.
            if (pass == 69) r.acid_idle = acid;
            // The first pass after the stop at which the weak handle is empty; later passes don't
            // overwrite it.
            if (r.acid_end < 0 && pass > 70 && !qxitem_get(&p2_acid_smoke_item)) r.acid_end = pass;
            if (pass == 24) as_fighter(p2_pdata, [] { start_getup_fist_smoke(); });
            r.trails = std::max(r.trails, s32(zoltest::effects_of(0xA02B).size()));
            r.body = std::max(r.body, zoltest::live_of(0xA02C));
            r.dust = std::max(r.dust, zoltest::live_of(0xA044));
            // The oldest age reached by a trail puff, which shows that puffs outlast the moment of
            // their birth.
            for (const zoltest::particle_view& p : zoltest::particles_of(0xA02B))
                r.tail = std::max(r.tail, s32(p.age));
            // Passes 20 and 36 fall while the acid smoke is being born, pass 60 during its idle
            // hold.
            if (pass == 20 || pass == 36 || pass == 60) shoot(&r);
            return true;
        });
        return r;
    }

    std::string again_;
    cmo_pool pool_{};
};

TEST_F(ZolScene, ScriptedSmokesAcidSmokeAndGetupDust) {
    const scene_result first = smokes();
    EXPECT_GE(first.trails, 2) << "effect 8's two trails, then effect 23's";
    EXPECT_GT(first.tail, 20) << "trail puffs live on as the hands move";
    EXPECT_GT(first.body, 100) << "the whole-body smoke";
    EXPECT_GT(first.dust, 20) << "the get-up dust";
    EXPECT_GT(first.acid_most, 30);
    EXPECT_EQ(first.acid_idle, first.acid_most) << "idle: no births, none faded during the hold";
    EXPECT_EQ(first.statuses, (std::vector<s32>{ACID_SMOKE_BIRTHS, ACID_SMOKE_IDLE, ACID_SMOKE_STOP, -1}));
    EXPECT_GT(first.acid_end, 70) << "the stopped smoke faded out and cleared its handle";
    std::printf("trails %d, body %d, dust %d, acid %d, acid ended at pass %d\n", first.trails,
                first.body, first.dust, first.acid_most, first.acid_end);

    // The second run needs a fresh world inside the same test. The fixture object itself stays, so
    // again_ keeps its value and first is still at hand for the comparison.
    TearDown();
    SetUp();
    again_ = "again_";
    const scene_result again = smokes();
    ASSERT_EQ(first.frames.size(), again.frames.size());
    for (size_t i = 0; i < again.frames.size(); ++i)
        EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << i;
    EXPECT_EQ(first.acid_end, again.acid_end);
}

} // namespace
