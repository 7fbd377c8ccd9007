// The real start-up and main loop with the lava shrine's model from the disc: its creature, spills
// and fall morphing under their processes, the six braziers' embers and smoke at the palace's
// brazier points, and the lava smoke rising on the side the camera looks at, while the camera
// orbits the centre. The palace arena's model has no braziers yet, so the braziers stand over
// the shrine's floor. Two runs give the same frames. With GAME_TEST_DUMP the frames are written
// as fx_<pass>.tga.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "content/lava_shrine_model.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "platform/os/CRand.h"
#include "render/qx_plugins.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/pfx/SceneFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr u8 kBg[3] = {40, 14, 8};

struct scene_t {
    qxitem model;
    s32 tick = 0;
    bool ready = false;
};
scene_t g_scene;

void orbit(s32 t) {
    const f32 a = 0.012f * f32(t);
    const RwV3d at = {24.0f * std::sin(a), 7.0f, 24.0f * std::cos(a)};
    const RwV3d centre = {0.0f, 2.0f, 0.0f};
    set_camera_position(&at);
    look_at_target(&centre);
}

f32 p_fx_scene_top() {
    maintest::make_lit_screen(kBg);
    camera_mode = 0; // the scene moves the camera itself
    crt_srand(7);
    sgenrand(7);
    reseed_rnd_tbl = 0; // a reload left pending by earlier draws would come at another time
    load_ssf(qx_catalogue_find_directory("lavashrine.ssf"));
    load_section(4, qx_catalogue_find("lavashrine.sec"));
    const section_table_entry& ste = section_slots[4].ste;
    qxobj* m = ste.processed ? load_model_from_slot(ste.id << 16 | content::LAVA_SHRINE_MODEL_ENTRY, 0x1000, 4) : nullptr;
    if (m) {
        m->light_mask = 0x10;
        insert_fgnd_qxobj(m);
        qxitem_set(&g_scene.model, &m->header);
        bgnd_obj = m;
        qxhdr* none = nullptr;
        create_qxproc_generic_tinystack(0x2021, 14, p_lava_embryo_ctrl, sizeof(qxhdr), &none);
        create_qxproc_generic_nostack(0x2021, 14, p_lava_barf_and_falls_ctrl, sizeof(qxhdr),
                                      &none);
    }
    start_holmvar_fire_smoke();
    start_holmvar_fire_embers();
    start_holmvar_lava_smoke();
    orbit(0);
    g_scene.ready = true;
    for (;;) {
        orbit(++g_scene.tick);
        qxproc_sleep(1.0f);
    }
}

const RpInterpolator* interpolator(s32 part) {
    qxobj* m = reinterpret_cast<qxobj*>(qxitem_get(&g_scene.model));
    RpAtomic* a = m ? obj_find_atomic_by_id(m, u32(part)) : nullptr;
    return a ? RpAtomicGetInterpolator(a) : nullptr;
}

struct morph_state {
    s32 start, end;
    f32 position;
    bool operator==(const morph_state&) const = default;
};

class FxScene : public PfxScene {
  protected:
    void SetUp() override {
        g_scene = {};
        PfxScene::SetUp();
    }
    void clear_scene() override {
        bgnd_obj = nullptr;
        if (qxhdr* o = qxitem_get(&g_scene.model)) destroy_qxobj(reinterpret_cast<qxobj*>(o));
        g_scene = {};
        PfxScene::clear_scene();
    }

    static constexpr s32 kPasses[4] = {60, 120, 180, 240};
    std::vector<std::vector<u8>> frames_;
    std::vector<std::vector<morph_state>> morphs_; // parts 7, 0x10, 0x11, 0x15 at each pass
    std::vector<s32> live_;                        // live particles of all effects

    void run(const std::string& tag) {
        frames_.clear();
        morphs_.clear();
        live_.clear();
        gamelogic_jump(0, p_fx_scene_top);
        for (s32 pass = 1; pass <= 120 && !g_scene.ready; ++pass)
            main_loop_pass();
        if (!g_scene.ready) return;
        for (s32 pass = 1; pass <= kPasses[3]; ++pass) {
            main_loop_pass();
            if (std::find(std::begin(kPasses), std::end(kPasses), pass) == std::end(kPasses))
                continue;
            std::vector<u8> rgb;
            int w = 0, h = 0;
            EXPECT_TRUE(grab_frame("fx_" + tag + std::to_string(pass), &rgb, &w, &h));
            frames_.push_back(std::move(rgb));
            std::vector<morph_state> m;
            for (s32 part : {7, 0x10, 0x11, 0x15})
                if (const RpInterpolator* i = interpolator(part))
                    m.push_back({i->startMorphTarget, i->endMorphTarget, i->position});
            morphs_.push_back(m);
            s32 live = 0;
            for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
                if (n->object && n->object->instance)
                    live += reinterpret_cast<pfx*>(n->object)->instance.live_count;
            live_.push_back(live);
        }
    }
};

TEST_F(FxScene, BraziersLavaSmokeAndTheLavaCreatureUnderAnOrbitingCamera) {
    run("");
    ASSERT_EQ(frames_.size(), 4u) << "the scene did not start";
    ASSERT_NE(qxitem_get(&g_scene.model), nullptr) << "the lava shrine's model did not load";
    s32 effects = 0;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
        effects += n->object && n->object->instance;
    EXPECT_EQ(effects, 13);
    for (s32 live : live_)
        EXPECT_GT(live, 60);
    for (const std::vector<morph_state>& m : morphs_)
        ASSERT_EQ(m.size(), 4u);
    for (size_t k = 0; k < morphs_.size(); ++k) {
        SCOPED_TRACE(kPasses[k]);
        const morph_state creature = morphs_[k][0];
        // The still script: 0 into 1, 0.15 at 40, 0.5 at 80, 0.85 at 120, 1 at 200.
        EXPECT_EQ(creature.start, 0);
        EXPECT_EQ(creature.end, 1);
        // The script plays back and forth (mode 2).
        const f32 t = kPasses[k] > 200 ? f32(400 - kPasses[k]) : f32(kPasses[k]);
        const f32 want = t < 80 ? 0.15f + 0.35f * (t - 40) / 40
                                : t < 120 ? 0.5f + 0.35f * (t - 80) / 40
                                          : t < 200 ? 0.85f + 0.15f * (t - 120) / 80 : 1.0f;
        EXPECT_NEAR(creature.position, want, 0.03f);
        // Both spills play the same script.
        EXPECT_EQ(morphs_[k][1], morphs_[k][3]);
    }
    // The spills at 60 pour from target 1 into 2; the fall three times slower, still in 0 to 1.
    EXPECT_EQ(morphs_[0][1].start, 1);
    EXPECT_EQ(morphs_[0][1].end, 2);
    EXPECT_EQ(morphs_[0][2].start, 0);
    EXPECT_EQ(morphs_[0][2].end, 1);
    for (size_t k = 1; k < frames_.size(); ++k)
        EXPECT_NE(frames_[k - 1], frames_[k]);

    const std::vector<std::vector<u8>> first = frames_;
    restart();
    run("again_");
    ASSERT_EQ(frames_.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(first[k] == frames_[k]) << "frame " << k;
}

} // namespace
