// Breaking scenery and gore in real fights on the built-in disc, the camera held on the piece:
// the tomb's statue rocks under a light blow, then breaks and throws its head, which shatters on
// the floor; a lair column shatters while its skull flips up and bursts; an ice spire shatters
// and its tip tumbles down; blood, burnt meat and chunks burst from a fighter's bones. With
// GAME_TEST_DUMP the frames are written as breaking_<scene>_<n>.tga.
#include "EffectsFixture.h"

#include "effects/zyp_breakables.h"
#include "effects/zyp_gore.h"
#include "effects/zyp_ice.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpAtomic.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/support/FrameGrab.h"

#include <algorithm>
#include <string>

namespace {

// A vector argument written in place, alive until the end of the call's full expression.
const RwV3d* vp(const RwV3d& v) {
    return &v;
}

class BreakingScene : public fxtest::EffectsFixture {
  protected:
    void begin(s32 arena, s32 p1 = 0, s32 p2 = 1) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.arena = arena;
        s.rounds_to_win = 1;
        s.round_time = 99;
        blood_type_level = 4;
        sgenrand(85);
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_NE(bgnd_obj, nullptr);
    }
    // The fighter knocked toward the piece, the camera held on it.
    void stage(RwV3d fighter, RwV3d from, RwV3d at) {
        const RwV3d angles = {0, 0, 0};
        move_player(obj_of(p2_pdata), &fighter, &angles);
        camera_mode = 0;
        set_camera_position(&from);
        look_at_target(&at);
    }
    void shoot(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame("breaking_" + name + "_" + std::to_string(shots_++), &rgb, &w, &h));
    }
    // Passes, each with the camera held; a shot at each pass listed.
    void play(s32 passes, const std::string& name, std::initializer_list<s32> shots,
              RwV3d from, RwV3d at) {
        run(passes, [&](s32 pass) {
            camera_mode = 0;
            set_camera_position(&from);
            look_at_target(&at);
            for (s32 s : shots)
                if (s == pass) shoot(name);
            return true;
        });
    }
    static bool drawn(u32 id) { return drawn_bgnd_piece(id) != nullptr; }
    static s32 live_of(u32 pid) { return fxtest::live_of(pid); }
    s32 shots_ = 0;
};

TEST_F(BreakingScene, ATombStatueRocksThenBreaksAndItsHeadShatters) {
    begin(9);
    const RwV3d from = {-1.5f, 2.6f, -1.0f}, at = {-6.0f, 1.2f, -6.0f};
    stage({-5.0f, 0.0f, -4.6f}, from, at);
    qxsobj* statue = obj_find_sobj_by_id(bgnd_obj, 55);
    ASSERT_NE(statue, nullptr);
    const RwV3d ang = statue->ang;
    // A light blow: it rocks on its feet and settles.
    EXPECT_EQ(lost_tomb_statue_collision(50, vp({-1, 0, -1.2f}), 0), 0);
    ASSERT_NE(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
    play(6, "statue", {5}, from, at);
    EXPECT_NE(statue->ang.x, ang.x);
    play(600, "statue", {}, from, at);
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
    EXPECT_EQ(statue->ang.x, ang.x);
    EXPECT_EQ(statue->ang.z, ang.z);
    // A hard one: it breaks, its head flies, lands and shatters.
    const size_t heard = fighttest::sounds().size();
    EXPECT_EQ(lost_tomb_statue_collision(50, vp({-1, 0, -1.2f}), 1), 1);
    play(3, "statue", {2}, from, at);
    EXPECT_FALSE(drawn(55));
    EXPECT_TRUE(drawn(52));
    EXPECT_GT(live_of(0x8023), 0);
    EXPECT_GT(live_of(0x8024), 0);
    play(90, "statue", {20, 70}, from, at);
    EXPECT_FALSE(drawn(52));
    EXPECT_LE(obj_find_sobj_by_id(bgnd_obj, 52)->pos.y, 0.1f);
    const std::vector<u32> after(fighttest::sounds().begin() + s32(heard), fighttest::sounds().end());
    EXPECT_NE(std::find(after.begin(), after.end(), 1360u), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), 1361u), after.end());
    // A second hard blow finds only rubble.
    EXPECT_EQ(lost_tomb_statue_collision(50, vp({1, 0, 0}), 1), 1);
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_BREAK), nullptr);
}

TEST_F(BreakingScene, ALairColumnShattersWhileItsSkullFlipsUpAndBursts) {
    begin(24);
    const RwV3d from = {0.5f, 3.2f, 0.5f}, at = {4.0f, 2.4f, -4.0f};
    stage({3.0f, 0.0f, -2.8f}, from, at);
    EXPECT_EQ(uzgrath_lair_break_column(37, vp({1, 0, -1}), 1), 1);
    play(3, "column", {2}, from, at);
    EXPECT_FALSE(drawn(37));
    EXPECT_TRUE(drawn(45));
    ASSERT_NE(find_qxproc_pid(PID_BREAKABLE_FLIGHT), nullptr);
    play(120, "column", {20, 60, 100}, from, at);
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_FLIGHT), nullptr);
    EXPECT_FALSE(drawn(45));
    EXPECT_FALSE(drawn(41));
}

TEST_F(BreakingScene, AnIceSpireShattersAndItsTipTumblesDown) {
    begin(6);
    const RwV3d from = {0.2f, 2.0f, -9.6f}, at = {3.42f, 1.2f, -6.4f};
    stage({2.2f, 0.0f, -7.4f}, from, at);
    ASSERT_TRUE(drawn(0x15));
    EXPECT_EQ(ice_spire_collision(0x15, vp({1, 0, -1}), 1), 1);
    play(3, "spire", {2}, from, at);
    EXPECT_FALSE(drawn(0x15));
    EXPECT_TRUE(drawn(0x15 + 20));
    EXPECT_GT(live_of(0x8026), 0);
    play(60, "spire", {12, 40}, from, at);
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_FLIGHT), nullptr);
    EXPECT_FALSE(drawn(0x15 + 20));
}

TEST_F(BreakingScene, BloodBurntMeatAndChunksBurstFromAFightersBones) {
    begin(0, 10, 1);
    qxobj* victim = obj_of(p2_pdata);
    qxobj* attacker = obj_of(p1_pdata);
    const RwV3d from = {0.0f, 1.8f, -3.2f}, at = {0.6f, 1.1f, 0.0f};
    stage({0.8f, 0.0f, 0.0f}, from, at);
    play(2, "gore", {}, from, at); // the victim's bones where he now stands
    ASSERT_NE(start_blood_explosion(victim, p2_pdata, 6, vp({0.1f, 0.1f, 0.1f}), vp({0.05f, 0.05f, 0.05f})),
              nullptr);
    ASSERT_NE(start_pfx_burned_meat(attacker, victim, 3, vp({0, 0.04f, 0}), pfx_flattened_explosion_run, 0,
                                    0.1f, 2.0f),
              nullptr);
    ASSERT_NE(start_pfx_emit_chunks(victim, 15, vp({0, 0, 0}), vp({0.1f, 0, 0.01f}), 19, 150, 2, 1, 0, 0.05f,
                                    3.0f),
              nullptr);
    play(2, "gore", {}, from, at);
    EXPECT_EQ(live_of(0x8038), 50);
    const std::vector<pfx*> blood = fxtest::effects_of(0x8038);
    ASSERT_EQ(blood.size(), 1u);
    const qxobj* at_bone = reinterpret_cast<const qxobj*>(qxitem_get(&blood[0]->emitter_obj));
    ASSERT_NE(at_bone, nullptr);
    EXPECT_NEAR(at_bone->pos.x, victim->pos.x, 0.6f); // at the victim's chest
    EXPECT_GT(at_bone->pos.y, 0.8f);
    EXPECT_EQ(live_of(0x8032), 100);
    play(40, "gore", {6, 20, 40}, from, at);
}

} // namespace
