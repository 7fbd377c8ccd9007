#pragma once
// The camera on a running kit and scheduler: the object process, the arena-bounds process that
// follows the fight axis, the camera made by init_camera, and two fighter objects with records
// whose stationary state a test sets.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/kernel/QxObjFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace camtest {

inline constexpr RwV3d kOrigin = {0.0f, 0.0f, 0.0f};

class CamTest : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        QxObjTest::SetUp();
        screen_width = 640;
        screen_height = 480;
        current_bgnd = NO_BGND;
        cam_pos_offset = cam_ang_offset = old_cam_pos_offset = old_cam_ang_offset = {};
        initialize_background_danger_zones();
        game_state = 5;
        start_obj_proc();
    }

    void TearDown() override {
        p1_obj = p2_obj = nullptr;
        p1_pdata = p2_pdata = nullptr;
        CameraDestroy(Camera);
        Camera = nullptr;
        game_state = 0;
        QxObjTest::TearDown();
    }

    // Camera and fighters: player 1 at p1, player 2 at p2, both walking (not stationary).
    void MakeScene(RwV3d p1, RwV3d p2) {
        ASSERT_EQ(init_camera(), 1);
        p1_obj = get_qxobj_frame(0x1001, nullptr);
        p2_obj = get_qxobj_frame(0x1002, nullptr);
        ASSERT_TRUE(p1_obj && p2_obj);
        p1_obj->pos = p1;
        p2_obj->pos = p2;
        rec1_ = std::make_unique<qxpdata_plyr>();
        rec2_ = std::make_unique<qxpdata_plyr>();
        p1_pdata = rec1_.get();
        p2_pdata = rec2_.get();
        ASSERT_TRUE(start_constrain_proc());
    }

    static void SetStationary(qxpdata_plyr* r, bool still) { r->state = still ? 0x4200 : 0; }

    static qxobj* Cam() { return reinterpret_cast<qxobj*>(qxitem_get(&camera_item)); }

    // Player 2 moved to x along the line z = 0, then one tick.
    void StepP2(f32 x) {
        p2_obj->pos.x = x;
        RunTicks(1);
    }

    std::unique_ptr<qxpdata_plyr> rec1_, rec2_;
};

inline f32 Bearing(const RwV3d& p, const RwV3d& c) {
    return std::atan2(p.x - c.x, p.z - c.z);
}

} // namespace camtest
