// The real start-up and main loop drawing effects from the disc's sheets: embers streaming from a
// fighter's hand while he turns, a smoke column with a clone of it beside the fighter, and the
// diamond's sparkle. Two runs give the same frames. With GAME_TEST_DUMP the
// frames are written as effects_<pass>.tga.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "pfx/emitter.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"
#include "rig/bones.h"
#include "rig/plyr_table.h"
#include "tests/pfx/SceneFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr u8 kBg[3] = {18, 22, 40};

void embers_build(pfx_instance* i) {
    // kEmbers asks for PFXPM_AGE alone, so the velocity field used by the spawn and update below
    // is added here. kSmoke already has it in its mask.
    i->prop_mask |= PFXPM_VELOCITY;
    pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 0, 0, 0);
    pfxvm_spawn_sphere(&i->spawn, PFXPP_VELOCITY, 0, 0.012f, 0, 0.004f, 0.012f, 0);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
}

// Births fill a thin box and drift by a velocity drawn from a cone. Colour and size never change,
// so the copies just carry their born values from step to step.
void smoke_build(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -0.06f, 0, -0.06f, 0.12f, 0.02f, 0.12f);
    pfxvm_spawn_cone(&i->spawn, PFXPP_VELOCITY, 0, 0, 0, 12.0f, 0.004f);
    pfxvm_spawn_value(&i->spawn, PFXRF_SIZE, 0.8f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 255, 255, 210);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_copy(&i->program, PFXRF_COLOR);
    pfxvm_update_copy(&i->program, PFXRF_SIZE);
}

// Without a velocity each sparkle stays where it was born, and the copy hands its position on
// unchanged.
void sparkle_build(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -0.38f, -0.11f, -0.05f, 0.75f, 0.1f, 0.1f);
    pfxvm_update_copy(&i->program, PFXRF_POSITION);
}

// Embers, smoke and sparkle as the everyday template table has them, with programs.
const pfx_template kEmbers = {PFXT_NEW_EMITTER_OBJ | PFXT_COMPILE, 0x202, PFXPM_AGE, 0, 0.0005f,
                              0, 0.14f, 255, 255, 255, 255, 3, 150, 0, 0x10013, 64, 16, 21, 12,
                              3.0f, 0, 0, 0, 0, 0, 0, 0, 36, 0, 4, embers_build};
const pfx_template kSmoke = {PFXT_NEW_EMITTER_OBJ | PFXT_COMPILE, 0x232, PFXPM_AGE | PFXPM_VELOCITY,
                             0, 0.0002f, 0, 1, 255, 255, 255, 255, 1, 65, 0, 0x10011, 128, 42, 64,
                             6, 5.0f, 1, 0, 0, 0, 0, 0, 0, 50, 0, 0, smoke_build};
const pfx_template kSparkle = {PFXT_NEW_EMITTER_OBJ | PFXT_COMPILE, 0x202, PFXPM_AGE, 0, 0, 0,
                               0.35f, 255, 255, 255, 255, 1, 5, 0, 0x1080015, 128, 32, 32, 16,
                               1.0f, 1, 0, 0, 0, 0, 0, 0, 20, 0, 0, sparkle_build};

// Filled by the scene's process and read by the test. The qxitem handles read as null once their
// object is gone; clone is a plain pointer, used only during set-up.
struct scene_t {
    qxitem fighter;
    qxitem embers, smoke, sparkle;
    pfx_clone* clone = nullptr;
    bool ready = false;
};
scene_t g_scene;

// Moves the effect's emitter object. Births are placed through that object's frame matrix, so the
// new position is flagged dirty as well as stored. With no live object it changes nothing and
// returns null.
qxobj* place(pfx* e, RwV3d at) {
    qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
    if (!o) return nullptr;
    o->pos = at;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    return o;
}

// The scene's process body: it builds everything, raises ready, then turns the fighter for good.
// If the model or its bones do not load, fighter and embers are left out, ready is still raised,
// and the test's null check reports it.
f32 p_effect_scene_top() {
    maintest::make_lit_screen(kBg);
    // Particle draws come from this C library stream, so a fixed seed, set before any effect
    // exists, lets two runs match.
    crt_srand(7);
    load_ssf(qx_catalogue_find_directory("hagvorn.ssf"));
    load_section(4, qx_catalogue_find("hagvorn.sec"));
    load_ssf(qx_catalogue_find_directory("vezhrak.ssf"));
    load_section(2, qx_catalogue_find("vezhrak.sec"));
    const section_table_entry& ste = section_slots[2].ste;
    // The key holds the section id in its upper half and 1 in its lower: id 5 gives 0x50001.
    qxobj* f = ste.processed ? load_model_from_slot(ste.id << 16 | 1, 0x1001, 2) : nullptr;
    if (f && build_bones_tbl(f, plyr_table_row_of(0)->costume[0].bone_list) && f->num_bones) {
        f->light_mask = 0x10;
        f->pos = {0.0f, -0.88f, 3.6f};
        f->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        f->bones[0].offset = f->bones[0].bind_pos;
        insert_fgnd_qxobj(f);
        qxitem_set(&g_scene.fighter, &f->header);
        // The hand: the bone farthest out to the side.
        s32 hand = 0;
        // Only +x counts, not distance: bind x values of 0, 0.2, -0.9 and 0.7 pick bone 3. On a
        // tie the lower index stays.
        for (s32 b = 1; b < f->num_bones; ++b)
            if (f->bones[b].bind_pos.x > f->bones[hand].bind_pos.x) hand = b;
        pfx* e = nullptr;
        if (create_pfx(0x2046, 0x2036, pfx_generic_run, &e, &kEmbers)) {
            pfx_bind_emitter_to_obj_bone(e, f, hand);
            qxitem_set(&g_scene.embers, &e->header);
        }
    }
    pfx* s = nullptr;
    if (create_pfx(0x2047, 0x2037, pfx_generic_run, &s, &kSmoke)) {
        place(s, {-1.0f, -0.9f, 4.2f});
        // Set before the effect's first tick, which then runs 40 + 1 steps and shows a column
        // already standing.
        s->instance.spawn.warmup_steps = 40;
        qxitem_set(&g_scene.smoke, &s->header);
        // The clone stands on the other side of the fighter.
        g_scene.clone = pfx_create_clone(s);
        if (qxobj* o = g_scene.clone ? pfx_clone_bind_render_to_new_obj(g_scene.clone, 0x2048)
                                     : nullptr) {
            // The offset is added to the particles' own places: smoke at x = -1 shows its clone at
            // x = 1.
            o->pos = {2.0f, 0.0f, 0.0f};
            o->motion_flags |= QXOBJ_POS_DIRTY;
        }
    }
    pfx* d = nullptr;
    if (create_pfx(0x3042, 0x3029, pfx_generic_run, &d, &kSparkle)) {
        place(d, {0.0f, 0.55f, 3.4f});
        d->sort_bias = 15.0f;
        qxitem_set(&g_scene.sparkle, &d->header);
    }
    g_scene.ready = true;
    for (;;) {
        // The handle is read again after each sleep, because the fighter can be destroyed in
        // between.
        if (qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&g_scene.fighter))) {
            o->ang.y += 0.12f;
            o->motion_flags |= QXOBJ_ANG_DIRTY;
        }
        qxproc_sleep(1.0f);
    }
}

class EffectScene : public PfxScene {
  protected:
    void SetUp() override {
        g_scene = {};
        PfxScene::SetUp();
    }
    // The fighter is destroyed before g_scene is wiped, as its handle is lost afterwards. Wiping
    // also lowers ready, so the next run() waits for a new set-up.
    void clear_scene() override {
        if (qxhdr* o = qxitem_get(&g_scene.fighter)) destroy_qxobj(reinterpret_cast<qxobj*>(o));
        g_scene = {};
        PfxScene::clear_scene();
    }
    static pfx* effect(const qxitem& i) { return reinterpret_cast<pfx*>(qxitem_get(&i)); }

    // The scene's frames at passes 20, 45 and 70 after it is ready.
    std::vector<std::vector<u8>> run(const std::string& tag) {
        gamelogic_jump(0, p_effect_scene_top);
        // Set-up gets at most 120 passes. If ready is still false then, the caller receives an
        // empty list and its size check fails.
        for (s32 pass = 1; pass <= 120 && !g_scene.ready; ++pass)
            main_loop_pass();
        std::vector<std::vector<u8>> frames;
        if (!g_scene.ready) return frames;
        for (s32 pass = 1; pass <= 70; ++pass) {
            main_loop_pass();
            if (pass == 20 || pass == 45 || pass == 70) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                // EXPECT, not ASSERT, since gtest's fatal checks need a void function. A failed
                // grab still adds its buffer, so three entries remain.
                EXPECT_TRUE(grab_frame("effects_" + tag + std::to_string(pass), &rgb, &w, &h));
                frames.push_back(std::move(rgb));
            }
        }
        return frames;
    }
};

TEST_F(EffectScene, EffectsFromTheDiscsSheetsOnABoneAndAClone) {
    const std::vector<std::vector<u8>> first = run("");
    ASSERT_EQ(first.size(), 3u) << "the scene did not start";
    pfx* embers = effect(g_scene.embers);
    pfx* smoke = effect(g_scene.smoke);
    pfx* sparkle = effect(g_scene.sparkle);
    ASSERT_NE(embers, nullptr) << "the fighter or its bones did not load";
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(sparkle, nullptr);
    EXPECT_TRUE(embers->instance.iflags & PFXI_TEXTURE) << "ember sheet missing";
    EXPECT_TRUE(smoke->instance.iflags & PFXI_TEXTURE) << "smoke sheet missing";
    EXPECT_TRUE(sparkle->instance.iflags & PFXI_TEXTURE) << "sparkle sheet missing";
    EXPECT_GT(embers->instance.live_count, 40);
    EXPECT_GT(smoke->instance.live_count, 40);
    // The embers left the hand's path behind: they are spread over the turning arm's circle.
    f32 lo = 1e9f, hi = -1e9f;
    const s32 stride = pfx_get_struct_size(&embers->instance, PFXRF_POSITION);
    u8* pos = pfx_get_field(&embers->instance, -2, PFXRF_POSITION);
    for (s32 i = 0; i < embers->instance.live_count; ++i) {
        lo = std::min(lo, pfx_f32_at(pos, stride, i)[0]);
        hi = std::max(hi, pfx_f32_at(pos, stride, i)[0]);
    }
    EXPECT_GT(hi - lo, 0.3f);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);

    // A second run from a fresh start-up draws the same frames.
    restart();
    // The pfx pointers taken above belong to the first run and are not to be used after restart().
    // The tag gives this run's dumps their own names.
    const std::vector<std::vector<u8>> second = run("again_");
    ASSERT_EQ(second.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(first[k] == second[k]) << "frame " << k;
}

} // namespace
