// Mode select over the real main loop on the built disc: each row reaching its next screen and
// back, the VERSUS row with one and two controllers, the rows that need a profile, the idle
// time-out, the content notice in every language, the hall's doors, and the profile that player
// 2 takes along. With GAME_TEST_DUMP=<prefix> it writes the hall, a door opening and the two
// submenus as <prefix>msel_*.tga.
#include "frontend/modeselect.h"
#include "stage/bgnd2.h"

#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/fight_screens.h"
#include "frontend/menu.h"
#include "frontend/modeselect_hall.h"
#include "frontend/modeselect_options.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_sobj.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<u32> g_sounds;

s32 count_sound(u32 sound) {
    return s32(std::count(g_sounds.begin(), g_sounds.end(), sound));
}

using maintest::top_routine;
using maintest::run_until;
using maintest::run;

s32 texts_with(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const string_obj*>(p->object)->oid == oid) ++n;
    return n;
}

// The frame presented last (written out with GAME_TEST_DUMP): false when none could be read.
bool dump(const char* name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    return grab_frame(name, &rgb, &w, &h);
}

class ModeSelect : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        set_game_speed(1.0f);
        active_msel_menu = MSEL_MODES;
        unload_player_profiles();
        MainStartup::TearDown();
    }

    // The screen from the given list, with player 1's profile logged in or not; ready for input.
    void enter(u32 list = MSEL_MODES, bool profile = false, const char* pads = maintest::kIdlePads) {
        ASSERT_TRUE(pad_test_set_script(pads));
        active_msel_menu = list;
        set_mode_of_play(MODE_OF_PLAY_NONE);
        if (profile) log_in_player1();
        gamelogic_jump(0, p_mode_select);
        ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_MODE_SELECT; }, 200));
        run(60); // the fade in, controllers back on
        ASSERT_EQ(top_routine(), p_mode_select);
    }
    static void log_in_player1() {
        set_profile_to_default(&p1_profile);
        copy_profile_name(p1_profile.name, "WREN");
        p1_profile_status = 1;
    }
    // Port presses: `down` cursor moves, then the button, from the given port.
    static void choose(s32 down, const char* button, s32 port = 0, const char* pads = "0 0 -\n0 1 -\n") {
        std::string s = pads;
        s32 f = 1;
        for (s32 i = 0; i < down; ++i, f += 4)
            s += std::to_string(f) + " " + std::to_string(port) + " DOWN\n" + std::to_string(f + 2) +
                 " " + std::to_string(port) + " -\n";
        s += std::to_string(f) + " " + std::to_string(port) + " " + button + "\n" +
             std::to_string(f + 2) + " " + std::to_string(port) + " -\n";
        ASSERT_TRUE(pad_test_set_script(s));
    }
    static qxsobj* part(qxobj* obj, u32 id) { return obj ? obj_find_sobj_by_id(obj, id) : nullptr; }
};

// Each row reaches its screen; the profile menu goes back to mode select on B (the quest goes on
// to its trial, and the vault's own road test leaves it through its exit dialog).
TEST_F(ModeSelect, EveryModeRowReachesItsScreenAndTheLeastScreensComeBack) {
    struct row_case {
        const char* name;
        s32 row;
        bool profile;
        qxproc_code screen;
        u32 mode;
        bool comes_back;
        s32 settle; // frames until the screen reads its pad
    };
    const row_case cases[] = {
        {"ARCADE", 0, false, p_pselect, MODE_ARCADE, false, 0},
        {"PRACTICE", 2, false, p_pselect, MODE_PRACTICE, false, 0},
        {"OSTVARIN", 3, true, p_player_zavrit_check, MODE_QUEST, false, 0},
        {"THE KELDROSS", 4, true, p_player_zavrit_check, MODE_VAULT, false, 0},
        // The profile menu: its section, the fire, the fade in and 20 ticks first.
        {"PLAYER PROFILE", 5, false, p_player_name_entry_point, MODE_PROFILE, true, 200},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(MSEL_MODES, c.profile);
        choose(c.row, "A");
        ASSERT_TRUE(run_until([&] { return top_routine() == c.screen; }, 600));
        EXPECT_EQ(mode_of_play, c.mode);
        EXPECT_EQ(count_sound(SND_MSEL_CHOOSE), 1);
        g_sounds.clear();
        if (!c.comes_back) continue;
        run(c.settle);
        choose(0, "B");
        EXPECT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 200));
    }
}

// OPTIONS and MEDRALT raise the camera into their lists; back lowers it to the mode list.
TEST_F(ModeSelect, TheSubmenusRaiseTheCameraAndBackLowersIt) {
    const struct {
        s32 row;
        s32 menu;
        u32 list;
        const char* picture;
    } cases[] = {{6, MENU_OPTIONS, MSEL_OPTIONS, "msel_options"},
                 {7, MENU_MEDRALT, MSEL_CONTENT, "msel_content"}};
    enter();
    dump("msel_hall");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        choose(c.row, "A");
        ASSERT_TRUE(run_until([&] { return get_active_menu_id() == c.menu; }, 400));
        EXPECT_EQ(active_msel_menu, c.list);
        ASSERT_NE(camera_obj, nullptr);
        EXPECT_NEAR(camera_obj->pos.z, msel_camera_home.z + MSEL_SUBMENU_RAISE, 0.01f);
        run(30);
        dump(c.picture);
        choose(0, "B");
        ASSERT_TRUE(run_until([] { return get_active_menu_id() == MENU_MODE_SELECT; }, 400));
        run(90); // the camera's way back
        EXPECT_NEAR(camera_obj->pos.z, msel_camera_home.z, 0.01f);
        EXPECT_EQ(active_msel_menu, MSEL_MODES);
        EXPECT_EQ(top_routine(), p_mode_select);
    }
}

// A submenu's row leads to its screen, whose B comes back to the same submenu, camera raised.
TEST_F(ModeSelect, LeavingAnOptionsScreenReturnsToTheOptionsList) {
    enter(MSEL_OPTIONS);
    EXPECT_EQ(get_active_menu_id(), MENU_OPTIONS);
    choose(0, "A");
    ASSERT_TRUE(run_until([] { return top_routine() == p_game_options; }, 300));
    run(30);
    choose(0, "B");
    ASSERT_TRUE(run_until([] { return get_active_menu_id() == MENU_OPTIONS; }, 300));
    EXPECT_EQ(active_msel_menu, MSEL_OPTIONS);
    EXPECT_NEAR(camera_obj->pos.z, msel_camera_home.z + MSEL_SUBMENU_RAISE, 0.01f);
}

TEST_F(ModeSelect, VersusIsDimmedAndRefusedWithOneControllerAndPlaysWithTwo) {
    enter(MSEL_MODES, false, "0 0 -\n");
    ASSERT_EQ(ok_to_play_versus(), 0);
    choose(1, "A", 0, "0 0 -\n");
    run(120);
    auto* left = reinterpret_cast<screen_obj*>(qxitem_get(&mode_menu_sel_items[1][0]));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->quad, nullptr);
    EXPECT_EQ(left->quad->corners[0].alpha, 80);
    EXPECT_EQ(top_routine(), p_mode_select);
    EXPECT_EQ(f_mode_selected, 0u);
    EXPECT_EQ(count_sound(SND_MSEL_CHOOSE), 0);

    enter();
    ASSERT_EQ(ok_to_play_versus(), 1);
    choose(1, "A");
    run(5);
    left = reinterpret_cast<screen_obj*>(qxitem_get(&mode_menu_sel_items[1][0]));
    if (left && left->quad) {
        EXPECT_EQ(left->quad->corners[0].alpha, 255);
    }
    ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 400));
    EXPECT_EQ(p1_state, 2u);
    EXPECT_EQ(p2_state, 2u);
}

// The row's open point: back on the VERSUS row leaves for the attract mode even with one
// controller, as on every other row.
TEST_F(ModeSelect, BackOnTheVersusRowWithOneControllerLeavesForTheAttractMode) {
    enter(MSEL_MODES, false, "0 0 -\n");
    choose(1, "B", 0, "0 0 -\n");
    ASSERT_TRUE(run_until([] { return top_routine() == p_attract_mode; }, 300));
    EXPECT_EQ(count_sound(SND_MSEL_BACK), 1);
}

TEST_F(ModeSelect, RowsNeedingAProfileRefuseWithoutOne) {
    const struct {
        u32 list;
        s32 row;
    } cases[] = {{MSEL_MODES, 3}, {MSEL_MODES, 4}, {MSEL_CONTENT, 0}, {MSEL_CONTENT, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        enter(c.list);
        g_sounds.clear();
        choose(c.row, "A");
        run(4 * c.row + 6);
        EXPECT_NE(find_qxproc_pid(PID_PROFILE_REQUIRED), nullptr);
        run(200);
        EXPECT_EQ(count_sound(SND_MSEL_REFUSED), 1);
        EXPECT_EQ(count_sound(SND_MSEL_CHOOSE), 0);
        EXPECT_EQ(top_routine(), p_mode_select);
        EXPECT_EQ(f_mode_selected | f_option_selected, 0u);
    }
}

// 2700 ticks without a new row go to the attract mode; a new row counts them again.
TEST_F(ModeSelect, TheIdleTimeOutLeavesAfter2700TicksAndANewRowRestartsIt) {
    enter();
    run(1500);
    choose(1, "-"); // one move down, no button
    run(20);
    ASSERT_EQ(mode_menu_last_page, 1);
    s32 frames = 0;
    ASSERT_TRUE(run_until([&] { ++frames; return top_routine() == p_attract_mode; }, 3000));
    EXPECT_GE(frames, 2700 - 20 + 30);
    EXPECT_LE(frames, 2700 + 30 + 40);
    EXPECT_EQ(count_sound(SND_MSEL_BACK), 1);
    EXPECT_EQ(active_msel_menu, MSEL_MODES);
}

TEST_F(ModeSelect, QxHistoryShowsItsNoticeForItsTicksInEveryLanguage) {
    for (u32 language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        language_setting = language;
        enter(MSEL_CONTENT);
        choose(6, "A");
        constexpr u32 OID_NOTICE = 0x2086;
        ASSERT_TRUE(run_until([] { return texts_with(OID_NOTICE) == 2; }, 300));
        s32 shown = 0;
        while (texts_with(OID_NOTICE) == 2 && shown < 400) {
            main_loop_pass();
            if (++shown == 80 && language == 2) dump("msel_notice");
        }
        // The fade in by 8, the 120 ticks, the fade out by 12.
        EXPECT_GE(shown, 120 + 255 / 12);
        EXPECT_LE(shown, 120 + 255 / 8 + 255 / 12 + 4);
        ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 100));
        run(80);
        EXPECT_EQ(get_active_menu_id(), MENU_MEDRALT) << "back in the content list";
        EXPECT_STREQ(get_string(1), zol_string_table[1].text[language]);
    }
    language_setting = 0;
}

TEST_F(ModeSelect, TheTrapDoorKnocksThreeTimesBeforeTheVaultsScreen) {
    enter(MSEL_MODES, true);
    choose(4, "A");
    ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_HALL_DOOR) != nullptr; }, 200));
    run(1);
    qxsobj* door = part(bgnd_obj, HALL_TRAP_DOOR);
    ASSERT_NE(door, nullptr);
    f32 deepest = 0.0f;
    ASSERT_TRUE(run_until([&] {
        if (top_routine() == p_player_zavrit_check) return true;
        deepest = std::max(deepest, door->ang.x);
        return false;
    }, 400));
    EXPECT_EQ(count_sound(SND_HALL_DOOR_KNOCK), 3);
    EXPECT_GT(deepest, 1.565f);
    EXPECT_LT(deepest, 1.8f) << "it rebounds at the stop";
}

// The swing on its own: three rebounds at -0.11, then 0.78 of the last, each with its knock, and
// resting open at the next arrival, at either game speed.
TEST(TrapDoor, ThreeReboundsThenRestingOpen) {
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        trap_door_state door;
        trap_door_start(&door);
        f32 angle = 0.0f;
        std::vector<f32> rebounds;
        for (s32 t = 0; t < 400 && !door.open; ++t) {
            angle += door.speed * speed;
            if (trap_door_step(&door, angle)) rebounds.push_back(door.speed);
        }
        ASSERT_TRUE(door.open);
        ASSERT_EQ(rebounds.size(), 3u);
        EXPECT_EQ(rebounds[0], -0.11f);
        EXPECT_EQ(rebounds[1], -0.11f * 0.78f);
        EXPECT_EQ(rebounds[2], -0.11f * 0.78f * 0.78f);
        EXPECT_EQ(door.growth, 0.0052f);
        EXPECT_EQ(door.speed, 0.0f);
    }
}

TEST_F(ModeSelect, TheLeftDoorsRestAtExactlyAQuarterTurnAtEitherGameSpeed) {
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        set_game_speed(speed);
        enter(MSEL_MODES, true);
        choose(3, "A");
        ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_HALL_DOOR) != nullptr; }, 200));
        s32 frames = 0;
        ASSERT_TRUE(run_until([&] { ++frames; return find_qxproc_pid(PID_HALL_DOOR) == nullptr; }, 400));
        if (speed == 1.0f) dump("msel_left_door");
        EXPECT_EQ(count_sound(SND_HALL_DOOR_KNOCK), 1);
        qxsobj* a = part(hol_left_bgnd_obj, HALL_LEFT_LEAF_A);
        qxsobj* b = part(hol_left_bgnd_obj, HALL_LEFT_LEAF_B);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->ang.y, 1.57f);
        EXPECT_EQ(b->ang.y, -1.57f);
        run(5);
        EXPECT_EQ(a->ang.y, 1.57f) << "no spin left";
        g_sounds.clear();
    }
}

TEST_F(ModeSelect, TheDragonWheelRollsAsideAsTheCameraLeaves) {
    enter();
    choose(2, "A");
    ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_DRAGON_DOOR) != nullptr; }, 200));
    run(1);
    qxsobj* wheel = part(bgnd_obj, HALL_DRAGON_DOOR);
    ASSERT_NE(wheel, nullptr);
    const f32 x0 = wheel->pos.x;
    run(60);
    dump("msel_dragon_door");
    EXPECT_LT(wheel->pos.x, x0 - 2.0f);
    EXPECT_GT(wheel->ang.z, 0.0f);
}

TEST_F(ModeSelect, PlayerTwoChoosingArcadeTakesPlayerOnesProfileAlong) {
    enter(MSEL_MODES, true);
    choose(0, "A", 1);
    ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 400));
    EXPECT_EQ(p1_profile_status, 0);
    EXPECT_EQ(p2_profile_status, 1);
    EXPECT_STREQ(p2_profile.name, "WREN");
    EXPECT_NE(p2_select_flags & SEL_HAS_PROFILE, 0);
    EXPECT_EQ(ladder_player, 1);
    EXPECT_EQ(p2_state, 2u);
    EXPECT_EQ(p1_state, 0u);
}

// Back in mode select after such a game, player 2's profile returns to player 1.
TEST_F(ModeSelect, ThePlayerTwoProfileComesBackToPlayerOne) {
    set_profile_to_default(&p2_profile);
    copy_profile_name(p2_profile.name, "ODA");
    p2_profile_status = 1;
    enter();
    EXPECT_EQ(p1_profile_status, 1);
    EXPECT_STREQ(p1_profile.name, "ODA");
    EXPECT_EQ(p2_profile_status, 0);
}

// L1 logs player 1's profile out, or runs the code entry (which ends at once without a profile
// on any card) and comes back with the list selectable.
TEST_F(ModeSelect, L1LogsPlayerOneOutOrAsksForHisCode) {
    enter(MSEL_MODES, true);
    ASSERT_NE(p1_select_flags & SEL_HAS_PROFILE, 0);
    choose(0, "L");
    ASSERT_TRUE(run_until([] { return p1_profile_status == 0; }, 60));
    run(5);
    EXPECT_EQ(count_sound(1134), 1);
    EXPECT_EQ(f_l1_processing, 0u);

    g_sounds.clear();
    choose(0, "L");
    ASSERT_TRUE(run_until([] { return f_disable_menu_selecting != 0; }, 60));
    ASSERT_TRUE(run_until([] { return f_l1_processing == 0; }, 120));
    EXPECT_EQ(count_sound(1134), 1);
    EXPECT_EQ(count_sound(1137), 0) << "no profile on any card: nothing to ask for";
    EXPECT_EQ(f_disable_menu_selecting, 0u);
    EXPECT_EQ(p1_select_flags & SEL_CODE_ENTRY, 0);
    EXPECT_EQ(top_routine(), p_mode_select);
}

// The flicker keeps each radius between the smallest and the largest, whatever the rates drawn.
TEST(HallLights, RadiiStayWithinTheirBoundsOver10000Ticks) {
    for (u32 seed : {1u, 77u, 4242u}) {
        sgenrand(seed);
        msel_light_item light = {{}, 2.0f, 1.5f, hall_light_rate()};
        f32 radius = 1.5f;
        bool turned_down = false, turned_up = false;
        for (s32 t = 0; t < 10000; ++t) {
            const f32 before = light.rate;
            radius = light_radius_step(&light, radius);
            ASSERT_GE(radius, 1.5f) << t;
            ASSERT_LE(radius, 2.0f) << t;
            ASSERT_GE(std::abs(light.rate), 0.01f);
            ASSERT_LE(std::abs(light.rate), 0.08f);
            turned_down |= before > 0 && light.rate < 0;
            turned_up |= before < 0 && light.rate > 0;
        }
        EXPECT_TRUE(turned_down && turned_up);
    }
}

} // namespace
