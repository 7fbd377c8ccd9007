// The fight camera through the real start-up and main loop on the built-in disc: a fight scene
// built as the fight set-up builds it (world, camera, the two fighters with their processes and
// the arena-bounds process), player 2 sliding away from player 1 to the widest separation the
// axis window allows and back, with both fighters kept in the frame every tick.
#include "assets/section.h"
#include "fight/collision.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_math.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "tests/stage/CamFrame.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using camtest::InFrame;

constexpr u8 kBg[3] = {24, 32, 56};
constexpr s32 kHeadBone = 16;
s32 g_started = -1;

f32 p_cam_fight_top() {
    create_empty_world();
    init_camera();
    set_background_color(kBg[0], kBg[1], kBg[2], 255);
    RpLight* light = RpLightCreate(rpLIGHTAMBIENT);
    const RwRGBAReal white = {0.9f, 0.9f, 0.9f, 1.0f};
    RpLightSetColor(light, &white);
    RpWorldAddLight(World, light);
    qxx_rplight* wrapper = get_qxx_rplight(light);
    qx_insert(&wrapper->header, &plyr_light_list);
    qx_insert(&wrapper->header, &master_clean_up_list);
    force_midpoint_calculation_update = 1;
    init_collision_system(); // as the fight set-up does, before the fighters
    g_started = start_plyrs();
    set_game_state(5);
    turn_camera_on();
    for (;;)
        qxproc_sleep(1.0f);
}

class CamFightScene : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        p1_char = p2_char = PLYR_NO_FIGHTER;
        p1_state = p2_state = 3;
    }
    void TearDown() override {
        delete_player1();
        delete_player2();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        MainStartup::TearDown();
    }

    // Player 2's body plays the active style's animation n (5 walk forward, 6 walk back, 0 the
    // stance), or the stance when that one is missing.
    static void PlayP2(u32 n) {
        auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&p2_pdata->body_anim));
        auto* body = proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
        const style_slot* slot = p2_pdata->style_anims ? p2_pdata->style_anims : &p2_pdata->styles[0];
        const void* anim = slot->anims[n] ? slot->anims[n] : slot->anims[0];
        if (body && anim) set_anim_script(body, static_cast<const qxa_hdr*>(anim), 0);
    }

};

TEST_F(CamFightScene, BothFightersStayInFrameWhileTheySlideApartAndBack) {
    gamelogic_jump(0, p_cam_fight_top);
    for (s32 i = 0; i < 600 && g_started < 0; ++i)
        main_loop_pass();
    ASSERT_EQ(g_started, 1);
    ASSERT_NE(Camera, nullptr);
    ASSERT_NE(camera_obj, nullptr);
    ASSERT_TRUE(p1_obj && p2_obj);
    for (s32 i = 0; i < 60; ++i)
        main_loop_pass();
    const RwV3d a = p1_obj->pos, b = p2_obj->pos;
    RwV3d dir;
    xz_unit_vector(&dir, &a, &b);
    const f32 s0 = dist_xz_to_xz(&a, &b);
    constexpr f32 kWidest = 6.5f; // the axis window's width
    f32 widest_distance = 0.0f;
    s32 misses = 0;
    PlayP2(6);
    ASSERT_EQ(player_is_stationary(p2_pdata), 0) << "player 2 walks";
    for (s32 t = 1; t <= 600; ++t) {
        if (t == 301) PlayP2(5);
        const f32 k = t <= 300 ? f32(t) / 300.0f : f32(600 - t) / 300.0f;
        const f32 sep = s0 + (kWidest - s0) * k;
        p2_obj->pos.x = a.x + dir.x * sep;
        p2_obj->pos.z = a.z + dir.z * sep;
        main_loop_pass();
        const RwV3d& cam = camera_obj->pos;
        ASSERT_TRUE(std::isfinite(cam.x) && std::isfinite(cam.y) && std::isfinite(cam.z)) << "tick " << t;
        ASSERT_TRUE(std::isfinite(camera_obj->ang.x) && std::isfinite(camera_obj->ang.y)) << "tick " << t;
        widest_distance = std::max(widest_distance, last_camera_distance);
        for (qxobj* f : {p1_obj, p2_obj}) {
            RwV3d head;
            get_bone_world_pos(f, kHeadBone, &head);
            std::string why;
            if (!InFrame(head, &why)) {
                ++misses;
                ADD_FAILURE() << "tick " << t << ": the head of " << std::hex << f->oid << " " << why;
            }
            if (!InFrame(f->pos, &why)) {
                ++misses;
                ADD_FAILURE() << "tick " << t << ": the feet of " << std::hex << f->oid << " " << why;
            }
        }
        if (misses > 8) break;
        if (t % 100 == 0) {
            std::vector<u8> rgb;
            int w = 0, h = 0;
            ASSERT_TRUE(grab_frame("cam_fight_" + std::to_string(t), &rgb, &w, &h));
            // Both fighters are drawn: something other than the background left and right.
            s32 left = 0, right = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const u8* p = &rgb[(size_t(y) * w + x) * 3];
                    if (std::abs(p[0] - kBg[0]) + std::abs(p[1] - kBg[1]) + std::abs(p[2] - kBg[2]) > 12)
                        (x < w / 2 ? left : right)++;
                }
            EXPECT_GT(left, 500) << "tick " << t;
            EXPECT_GT(right, 500) << "tick " << t;
        }
    }
    PlayP2(0);
    // The camera backed out with the fighters and came in again.
    EXPECT_GT(widest_distance, 5.0f);
    EXPECT_LT(last_camera_distance, 3.5f);
}

} // namespace
