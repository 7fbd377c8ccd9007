// The camera programs in the real main loop on the built-in disc: a demo fight's attract camera
// cutting between its styles for the whole round, and the camera shots of a generated fighter's
// own script, each run as a finishing move runs it and handing back to the fight camera.
#include "content/scripts_camera.h"
#include "fight/qx_cmdscript.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "render/anitexture.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/stage/CamFrame.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using camtest::Busy;
using camtest::CameraFinite;
using camtest::InFrame;

// Plays whole fights on the test disc and inspects the camera from callbacks that run on each
// tick. The demo test treats a rise of the attract state's ticks_left as a cut and grabs a picture
// on the following callback. The script tests start shots from player 1's own script and count
// ticks until the camera process is back on p_camera_proc. Each test first starts a fight and
// waits for the fighting to begin, because the fighters and the camera program it checks come from
// there. The globals that lend a script its fighter are nulled before the base fixture tears down.
class CamMainLoop : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        ani_texture_control_list = nullptr;
        FightFixture::SetUp();
    }
    void TearDown() override {
        plyr_obj = his_obj = nullptr;
        active_cmdscript = nullptr;
        FightFixture::TearDown();
    }

    // Null when no process has the camera's pid, so a comparison with a program simply fails
    // instead of reading through a null pointer.
    static qxproc_code camera_program() {
        qxproc* p = find_qxproc_pid(PID_CAMERA);
        return p ? p->code : nullptr;
    }

    // Tests a point 1.1 above the object's own position, so a fighter cut off at the feet still
    // counts. The reason text is dropped because callers only add up hits.
    static bool ChestInFrame(const qxobj* o) {
        std::string why;
        const RwV3d chest = {o->pos.x, o->pos.y + 1.1f, o->pos.z};
        return InFrame(chest, &why);
    }
};

TEST_F(CamMainLoop, ADemoFightCutsBetweenTheAttractStylesForTheWholeRound) {
    fighttest::fight_setup s;
    s.mode = MODE_ATTRACT;
    s.demo = 1;
    s.arena = 4;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    ASSERT_EQ(camera_program(), p_attract_camera);
    std::vector<s32> styles;
    s32 last_left = 0, ticks = 0;
    bool ended = false;
    std::string pending;
    // The callback returns false to stop early. It sets ended first, so a run that uses up all
    // 3000 ticks leaves ended false and fails below.
    run(3000, [&](s32) {
        if (fight_on == 0 || camera_program() != p_attract_camera) {
            ended = true;
            return false;
        }
        const attract_cam_data* d = attract_camera_state();
        if (!d) return false;
        ++ticks;
        EXPECT_TRUE(CameraFinite()) << "tick " << ticks;
        // The frame after a cut is the first drawn from the new style's camera.
        if (!pending.empty()) {
            EXPECT_GT(Busy(pending), 0.05f) << pending << ": the arena is drawn";
            pending.clear();
        }
        // The count falls while a style runs and jumps up when the next one starts. With last_left
        // at 0, the first style is recorded as well.
        if (d->ticks_left > last_left) {
            styles.push_back(d->style);
            pending = "attract_cut" + std::to_string(styles.size()) + "_style" +
                      std::to_string(d->style);
        }
        last_left = d->ticks_left;
        return true;
    });
    EXPECT_TRUE(ended) << "the demo round ends by its own timer";
    EXPECT_GT(ticks, 1800); // the round announcement takes part of the demo's 2100 ticks
    ASSERT_GE(styles.size(), 4u);
    EXPECT_EQ(styles[0], 1);
    for (size_t i = 1; i < styles.size(); ++i)
        EXPECT_NE(styles[i], styles[i - 1]);
}

TEST_F(CamMainLoop, EachCameraShotOfAFightersScriptFramesTheBlowAndHandsBack) {
    fighttest::fight_setup s;
    s.arena = 4;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    ASSERT_EQ(camera_program(), p_camera_proc);
    const cmo* own = &p1_pdata->own_script;
    // Equality shows that the camera shots are the script's last functions, so base plus shot
    // stays in range for the whole loop.
    ASSERT_EQ(own->function_count, content::kCameraShotBase + content::kCameraShotCount) << own->name;

    std::set<u32> movement_modes, look_modes;
    for (u32 shot = 0; shot < content::kSpecialSwingShot; ++shot) {
        SCOPED_TRACE(content::kCameraShotNames[shot]);
        camera_set_attacker(p1_obj);
        camera_set_victim(p2_obj);
        const f32 speed = game_speed;
        ASSERT_NE(run_camera_script(own, content::kCameraShotBase + shot), nullptr);
        s32 ticks = 0, framed = 0, cuts = 0;
        bool was_out = false;
        const bool back = run_until(
            [&] {
                // The ticks > 0 test keeps the first poll from being taken for the hand-back.
                if (camera_program() == p_camera_proc && ticks > 0) return true;
                ++ticks;
                EXPECT_TRUE(CameraFinite()) << "tick " << ticks;
                movement_modes.insert(scripted_camera_data.movement_mode);
                look_modes.insert(scripted_camera_data.look_mode);
                framed += ChestInFrame(p2_obj) ? 1 : 0;
                const bool out = display_off != 0;
                // Counts only the change from shown to dark, so several dark ticks in a row are
                // still one cut.
                if (out && !was_out) ++cuts;
                was_out = out;
                if (ticks == 60)
                    Busy(std::string("shot") + std::to_string(shot) + "_" +
                         content::kCameraShotNames[shot]);
                return false;
            },
            600);
        ASSERT_TRUE(back) << "back to the fight camera";
        EXPECT_GT(ticks, 60);
        EXPECT_GE(framed, ticks * 6 / 10) << "the victim in frame " << framed << " of " << ticks;
        EXPECT_EQ(cuts, 1) << "the cut back shows no frame between";
        EXPECT_EQ(game_speed, speed);
        // The script's process sleeps on after its last command, so it is removed before the next
        // shot starts its own.
        destroy_qxprocs_pid(PID_CAMERA_SCRIPT);
        run(30); // the fight camera settles before the next shot
    }
    // The sets were filled over all the shots together: no single shot has to use all five modes,
    // but the script as a whole must.
    for (u32 m = 1; m <= 5; ++m) {
        EXPECT_TRUE(movement_modes.count(m)) << "movement mode " << m;
        EXPECT_TRUE(look_modes.count(m)) << "look mode " << m;
    }
}

TEST_F(CamMainLoop, TheSpecialMoveSwingOfAFightersScriptHoldsAndReturns) {
    fighttest::fight_setup s;
    s.arena = 4;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    const cmo* own = &p1_pdata->own_script;
    ASSERT_GT(own->function_count, content::kCameraShotBase + content::kSpecialSwingShot);
    // As the fighter's move runs it: in the fighter's name, on an interpreter of its own.
    cmdscript move = {};
    active_cmdscript = &move;
    plyr_obj = p1_obj;
    his_obj = p2_obj;
    cmdscript_execute(own, content::kCameraShotBase + content::kSpecialSwingShot);
    // move lives on this function's stack, so the global is cleared before the main loop runs
    // other processes.
    active_cmdscript = nullptr;
    plyr_obj = his_obj = nullptr;
    s32 ticks = 0, framed = 0;
    ASSERT_TRUE(run_until(
        [&] {
            if (camera_program() == p_camera_proc && ticks > 0) return true;
            ++ticks;
            framed += ChestInFrame(p1_obj) ? 1 : 0;
            if (ticks == 40) Busy("special_swing");
            return false;
        },
        300));
    EXPECT_EQ(ticks, 72) << "one tick to switch, the shot 71 ticks";
    // Integer arithmetic: 72 ticks give 576 / 10, so at least 57 of them must show the attacker.
    EXPECT_GE(framed, ticks * 8 / 10);
}

} // namespace
