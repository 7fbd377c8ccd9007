// The real start-up and main loop with the built-in disc's fighter seen from behind, its back
// flap (36 cloth bones) set up as a robe with cylinders on the thighs: walking legs kick the flap
// out and it swings back, the cloth process running at its place in the tick. Two runs of the
// same input draw the same frames. GAME_TEST_DUMP=<prefix> writes the frames as TGA files.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "kernel/qx_sobj.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};

f32 p_cloth_scene_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    load_ssf(qx_catalogue_find_directory("wedrix.ssf"));
    load_section(2, qx_catalogue_find("wedrix.sec"));
    for (;;)
        qxproc_sleep(1.0f);
}

struct run_result {
    std::vector<std::vector<u8>> frames;
    f32 flap_min_z = 1e9f, flap_max_z = -1e9f; // the flap's lowest bone, object space
    f32 nearest_to_thigh = 1e9f;               // members of the right thigh's cylinder
    f32 deepest_contact = 0.0f;
};

class ClothScene : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        gamelogic_jump(0, p_cloth_scene_top);
        // The section streams in over some ticks, a chunk a tick.
        for (s32 pass = 1; pass <= 120 && !section_slots[2].ste.processed; ++pass)
            main_loop_pass();
        main_loop_pass();
    }
    void TearDown() override {
        plyr_obj = nullptr;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        MainStartup::TearDown();
    }

    // The distance of p from the segment of bone b (from its position parent), where the
    // segment's cylinder would test it.
    static f32 AxisDistance(const qxbone* b, const RwV3d& p) {
        const RwV3d a0 = b->pos_parent->world.pos;
        RwV3d axis, d, c;
        v3_sub_v3(&axis, &b->world.pos, &a0);
        normalize_v3(&axis);
        v3_sub_v3(&d, &p, &a0);
        v3_cross_v3(&c, &axis, &d);
        return length_v3(&c);
    }

    run_result Run(const std::string& name) {
        run_result r;
        const section_table_entry& ste = section_slots[2].ste;
        EXPECT_TRUE(ste.processed);
        qxobj* o = load_model_from_slot(ste.id << 16 | 1, 0x1001, 2);
        EXPECT_NE(o, nullptr);
        if (!o || !build_bones_tbl(o, human_face10_bones)) return r;
        o->light_mask = 0x10;
        // It stands on its floor at y = -0.88, below the camera; the cloth's floor goes with it.
        o->pos = {0.0f, -0.88f, 3.0f};
        o->floor_height = -0.88f;
        o->ang = {0.0f, 2.3f, 0.0f}; // the back three-quarters toward the camera
        o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        o->bones[0].offset = o->bones[0].bind_pos;
        insert_fgnd_qxobj(o);
        start_cloth_bones(o);
        EXPECT_EQ(o->num_cloth_bones, 36);
        main_loop_pass();
        // The model's one material (id 1) as a game material, as fighter creation makes them.
        obj_create_sobjs(o);
        obj_create_qxmaterials(o);
        plyr_obj = o;
        start_yrvankazdel_bones();
        plyr_obj = nullptr;
        const qxmaterial* m = obj_find_qxmaterial_by_id(o, 1);
        EXPECT_TRUE(m && m->depth_offset == 0.02f);
        obj_zero_cloth(o);
        cloth_bone* hem = find_cloth_bone(o, 6);
        const qxbone* right_thigh = &o->bones[5];
        for (s32 pass = 1; pass <= 90; ++pass) {
            // A walk: the thighs swing about x in opposite senses, the right one far back.
            const f32 a = 0.8f * gxMathSin(0.14f * f32(pass));
            o->bones[1].q_anim = {gxMathSin(0.5f * a), 0.0f, 0.0f, gxMathCos(0.5f * a)};
            o->bones[2].q_anim = {gxMathSin(-0.5f * a), 0.0f, 0.0f, gxMathCos(-0.5f * a)};
            main_loop_pass();
            r.flap_min_z = std::min(r.flap_min_z, hem->bone->pos.z);
            r.flap_max_z = std::max(r.flap_max_z, hem->bone->pos.z);
            for (u32 tag : {2u, 3u, 4u, 5u, 6u, 8u, 9u, 10u, 11u, 12u}) {
                const cloth_bone* cb = find_cloth_bone(o, tag);
                r.nearest_to_thigh =
                    std::min(r.nearest_to_thigh, AxisDistance(right_thigh, cb->bone->world.pos));
                r.deepest_contact = std::max(r.deepest_contact, cb->contact_depth);
            }
            if (pass % 15 == 0) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame(name + "_" + std::to_string(pass), &rgb, &w, &h));
                r.frames.push_back(std::move(rgb));
            }
        }
        destroy_qxobj(o);
        main_loop_pass();
        return r;
    }
};

TEST_F(ClothScene, AWalkingFightersFlapSwingsAroundItsThighsAlikeInTwoRuns) {
    const run_result first = Run("cloth_walk_a");
    ASSERT_EQ(first.frames.size(), 6u);
    // The hem swings through several centimetres behind the hips.
    EXPECT_LT(first.flap_max_z, -0.05f);
    EXPECT_GT(first.flap_max_z - first.flap_min_z, 0.05f);
    // The thigh pushed the strands behind it and kept them about its surface (radius 0.1).
    EXPECT_GT(first.deepest_contact, 0.0f);
    EXPECT_GT(first.nearest_to_thigh, 0.07f);
    // Frames differ as the figure walks.
    EXPECT_NE(first.frames[0], first.frames[2]);

    const run_result again = Run("cloth_walk_b");
    ASSERT_EQ(again.frames.size(), first.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i)
        EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << (i + 1) * 15;
    EXPECT_EQ(first.flap_min_z, again.flap_min_z);
}

} // namespace
