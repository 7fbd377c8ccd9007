// The fight camera through the real start-up and main loop on the built-in disc: a fight scene
// built as the fight set-up builds it (world, camera, arena, the two fighters with their processes
// and the arena-bounds process), player 2 sliding away from player 1 to the widest separation the
// axis window and the arena allow and back, with both fighters kept in the frame every tick.
#include "assets/section.h"
#include "fight/collision.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_math.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/bgnd.h"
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

constexpr u8 kClear[3] = {255, 0, 255};
constexpr s32 kHeadBone = 16;
s32 g_arena = NO_BGND;
s32 g_started = -1;
bool g_idle = false;

f32 p_cam_fight_top() {
    create_empty_world();
    init_camera();
    set_background_color(kClear[0], kClear[1], kClear[2], 255);
    current_bgnd = g_arena;
    load_background(g_arena);
    force_midpoint_calculation_update = 1;
    init_collision_system(); // as the fight set-up does, before the fighters
    g_started = start_plyrs();
    set_game_state(5);
    turn_camera_on();
    for (;;)
        qxproc_sleep(1.0f);
}

f32 p_idle_top() {
    g_idle = true;
    for (;;)
        qxproc_sleep(1.0f);
}

std::vector<u32> heap_free_totals() {
    std::vector<u32> v;
    for (_jqMemHeap* h : {permanent_heap, section_heap, wave_heap, qxobj_heap, qxsobj_heap,
                          qxmaterial_heap, qxproc_heap, fixed_block_16_heap, fixed_block_32_heap,
                          fixed_block_64_heap, fixed_block_128_heap, fixed_block_1024_heap,
                          tinystack_heap, bigstack_heap}) {
        _jqMemHeapInfo info{};
        jqMemHeapGetInfo(h, &info);
        v.push_back(info.bytesFree);
    }
    return v;
}

class CamFightScene : public maintest::MainStartup, public ::testing::WithParamInterface<s32> {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        p1_char = p2_char = PLYR_NO_FIGHTER;
        p1_state = p2_state = 3;
    }
    void TearDown() override {
        g_arena = NO_BGND;
        current_bgnd = NO_BGND;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        MainStartup::TearDown();
    }
    // The fight scene on arena n, its fighters made and settled for a second.
    void StartScene(s32 n) {
        IdleScreen();
        g_arena = n;
        g_started = -1;
        gamelogic_jump(0, p_cam_fight_top);
        for (s32 i = 0; i < 600 && g_started < 0; ++i)
            main_loop_pass();
        ASSERT_EQ(g_started, 1);
        ASSERT_NE(bgnd_obj, nullptr);
        ASSERT_NE(Camera, nullptr);
        ASSERT_NE(camera_obj, nullptr);
        EXPECT_EQ(RwCameraGetNearClipPlane(Camera), bgnd_table[n].near_clip);
        EXPECT_EQ(RwCameraGetFarClipPlane(Camera), bgnd_table[n].far_clip);
        for (s32 i = 0; i < 600 && !(p1_obj && p2_obj); ++i)
            main_loop_pass();
        ASSERT_TRUE(p1_obj && p2_obj);
        for (s32 i = 0; i < 60; ++i)
            main_loop_pass();
    }
    // The fight's end: the fighters and the arena go, and the screen change frees the rest.
    void EndScene() {
        delete_player1();
        delete_player2();
        unload_player1_art();
        unload_player2_art();
        unload_section(BGND_SECTION_SLOT);
        IdleScreen();
    }
    // A screen change to a top process that does nothing.
    void IdleScreen() {
        g_idle = false;
        gamelogic_jump(0, p_idle_top);
        for (s32 i = 0; i < 600 && !g_idle; ++i)
            main_loop_pass();
        ASSERT_TRUE(g_idle);
        for (s32 i = 0; i < 2; ++i)
            main_loop_pass();
    }

    // Player 2's body plays the active style's animation n (5 walk forward, 6 walk back, 0 the
    // stance), or the stance when that one is missing.
    static void PlayP2(u32 n) {
        auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&p2_pdata->body_anim));
        auto* body = proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
        const style_slot* slot = active_style_slot_of(p2_pdata);
        const void* anim = slot->anims[n] ? slot->anims[n] : slot->anims[0];
        if (body && anim) set_anim_script(body, static_cast<const qxa_hdr*>(anim), 0);
    }
};

// The studio (wide, flat) and the drum arena (walled, with its wall hider).
INSTANTIATE_TEST_SUITE_P(Arenas, CamFightScene, ::testing::Values(22, 4));

TEST_P(CamFightScene, BothFightersStayInFrameWhileTheySlideApartAndBack) {
    const s32 arena = GetParam();
    // The first fighters of a run leave lasting allocations on the permanent heap (one time, not
    // per fight): measure from the screen after a scene that had them.
    StartScene(arena);
    if (HasFatalFailure()) return;
    EndScene();
    if (HasFatalFailure()) return;
    const std::vector<u32> before = heap_free_totals();
    StartScene(arena);
    if (HasFatalFailure()) return;
    const RwV3d a = p1_obj->pos, b = p2_obj->pos;
    RwV3d dir;
    xz_unit_vector(&dir, &a, &b);
    const f32 s0 = dist_xz_to_xz(&a, &b);
    // The axis window keeps fighters within 6.5; player 2 also stays a step inside the arena.
    f32 room = 0.0f;
    for (f32 s = s0; s <= 6.5f; s += 0.01f) {
        const RwV3d p = {a.x + dir.x * s, 0, a.z + dir.z * s};
        if (std::sqrt(p.x * p.x + p.z * p.z) > arena_radius - 1.0f) break;
        room = s;
    }
    const f32 widest = room;
    ASSERT_GT(widest, 5.0f);
    f32 widest_distance = 0.0f;
    s32 misses = 0;
    PlayP2(6);
    ASSERT_EQ(player_is_stationary(p2_pdata), 0) << "player 2 walks";
    for (s32 t = 1; t <= 600; ++t) {
        if (t == 301) PlayP2(5);
        const f32 k = t <= 300 ? f32(t) / 300.0f : f32(600 - t) / 300.0f;
        const f32 sep = s0 + (widest - s0) * k;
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
            ASSERT_TRUE(grab_frame("cam_fight_" + std::to_string(arena) + "_" + std::to_string(t), &rgb, &w, &h));
            // The arena fills the frame: hardly any clear colour shows.
            s32 clear = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const u8* p = &rgb[(size_t(y) * w + x) * 3];
                    clear += std::abs(p[0] - kClear[0]) + std::abs(p[1] - kClear[1]) + std::abs(p[2] - kClear[2]) <= 9;
                }
            EXPECT_LT(clear, w * h / 50) << "tick " << t;
        }
    }
    PlayP2(0);
    // The camera backed out with the fighters and came in again.
    EXPECT_GT(widest_distance, 5.0f);
    EXPECT_LT(last_camera_distance, 3.5f);

    EndScene();
    EXPECT_EQ(heap_free_totals(), before);
}

} // namespace
