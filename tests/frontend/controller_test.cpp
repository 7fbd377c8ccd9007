/*
 * Checks how button maps are saved, loaded and put in force, first by direct calls and then
 * through the set-up screen in the running game. PadMaps edits the live arrays, saves them to a
 * temporary map, a profile or the default profile, and looks at what a load or update brings back.
 * ControllerSetup starts the game with a card in place, drives the screen with scripted taps and
 * follows an edited map into a fight and onto the card. The settings are globals that outlast a
 * test, so both fixtures put them back when they finish.
 */
#include "frontend/controller.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

namespace {

class PadMaps : public ::testing::Test {
  protected:
    // Reset runs on both sides of a test because the maps, flags and game state are globals: a
    // test neither inherits another's remapping nor leaves its own behind.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        for (s32 n = 0; n < NUM_SWITCHES; ++n)
            pad1_array[n] = pad2_array[n] = default_pad_table[n];
        init_player_profiles();
        p1_rumble_on = p2_rumble_on = 0;
        p1_use_temp_pad_array = p2_use_temp_pad_array = 0;
        game_state = 0;
        pause_procs = 0;
    }
    // Player 1's live map with two functions' buttons exchanged.
    static void swap_live(s32 a, s32 b) {
        // Only the masks move; routine and name stay with their row. With default masks of 1u <<
        // n, swapping 3 and 7 gives row 3 the mask 1u << 7 and row 7 the mask 1u << 3.
        std::swap(pad1_array[a].mask, pad1_array[b].mask);
    }
    // Stricter than comparing masks: the routine must match too, and names are compared by
    // address, so a row has to carry the table's own string.
    static bool live_is_default(const pad_table* live) {
        for (s32 n = 0; n < NUM_SWITCHES; ++n)
            if (live[n].mask != default_pad_table[n].mask || live[n].proc != default_pad_table[n].proc ||
                live[n].name != default_pad_table[n].name)
                return false;
        return true;
    }
};

// The second argument picks the destination: 1 is the temporary map, 2 the player's profile, 3 the
// default profile. A profile stores row numbers for the routine and name, while the temporary map
// keeps full rows with the routine itself.
TEST_F(PadMaps, SavingStoresMaskIndexAndIndexNeverAPointer) {
    swap_live(3, 7);
    p1_rumble_on = 1;
    ASSERT_EQ(save_controller_settings(0, 2), 1);
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        EXPECT_EQ(p1_profile.pad_map[n].mask, pad1_array[n].mask);
        EXPECT_EQ(p1_profile.pad_map[n].function, u32(n));
        EXPECT_EQ(p1_profile.pad_map[n].name_ref, u32(n));
    }
    EXPECT_EQ(p1_profile.rumble, 1u);

    // Player 1's rumble is still on here, so a save that copied it would turn this 0 into 1.
    p_default_profile.rumble = 0;
    ASSERT_EQ(save_controller_settings(0, 3), 1);
    EXPECT_EQ(p_default_profile.pad_map[3].mask, 1u << 7);
    EXPECT_EQ(p_default_profile.rumble, 0u) << "no rumble into the default profile";

    ASSERT_EQ(save_controller_settings(0, 1), 1);
    EXPECT_EQ(tmp_pad1_array[7].mask, 1u << 3);
    EXPECT_EQ(tmp_pad1_array[7].proc, default_pad_table[7].proc);

    // Destinations run from 1 to 3 and players from 0 to 1; a value just outside either range is
    // refused with 0.
    EXPECT_EQ(save_controller_settings(0, 0), 0);
    EXPECT_EQ(save_controller_settings(0, 4), 0);
    EXPECT_EQ(save_controller_settings(2, 2), 0);
    // Destination 3 left the swapped map in p_default_profile, so the default table is saved over
    // it before another test relies on that profile.
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        pad1_array[n] = default_pad_table[n];
    save_controller_settings(0, 3);
}

// Each case stores a good map with rows 3 and 7 exchanged, damages one entry and loads it. A bad
// function index or name reference costs nothing but that field, whereas one bad mask discards the
// whole map for the defaults. For example, row 2 with a second button holds 0x4 | 0x10000 =
// 0x10004, which is no single button.
TEST_F(PadMaps, LoadingAStoredMap) {
    struct {
        const char* what;
        void (*damage)(stored_pad_entry*);
        bool defaults;
    } cases[] = {
        {"a remapped map", [](stored_pad_entry*) {}, false},
        {"a function index of 17 takes the entry's own row",
         [](stored_pad_entry* m) { m[4].function = 17; }, false},
        {"a stored name reference is never used", [](stored_pad_entry* m) { m[5].name_ref = 0xDEADBEEF; },
         false},
        {"a mask of 0", [](stored_pad_entry* m) { m[2].mask = 0; }, true},
        {"two equal masks", [](stored_pad_entry* m) { m[2].mask = m[9].mask; }, true},
        {"a mask of two buttons", [](stored_pad_entry* m) { m[2].mask |= 1u << 16; }, true},
        {"a mask past the 17 buttons", [](stored_pad_entry* m) { m[16].mask = 1u << 17; }, true},
    };
    for (const auto& c : cases) {
        reset();
        swap_live(3, 7);
        save_controller_settings(0, 2);
        // The save stored rumble as 0, since reset() had switched it off. Setting it here means
        // the 1 seen after the load can come only from the profile.
        p1_profile.rumble = 1;
        c.damage(p1_profile.pad_map);
        // The live map goes back to the defaults first, so a remapping found after the load must
        // have come from the stored entries.
        for (s32 n = 0; n < NUM_SWITCHES; ++n)
            pad1_array[n] = default_pad_table[n];
        // A map with bad masks still counts as loaded: the call returns 1 and rumble is taken over
        // even when the buttons fall back to the defaults.
        ASSERT_EQ(load_controller_settings(0, 2), 1) << c.what;
        EXPECT_EQ(p1_rumble_on, 1u) << c.what;
        if (c.defaults) {
            EXPECT_TRUE(live_is_default(pad1_array)) << c.what;
            continue;
        }
        EXPECT_EQ(pad1_array[3].mask, 1u << 7) << c.what;
        EXPECT_EQ(pad1_array[7].mask, 1u << 3) << c.what;
        for (s32 n = 0; n < NUM_SWITCHES; ++n) {
            EXPECT_EQ(pad1_array[n].proc, default_pad_table[n].proc) << c.what << " row " << n;
            EXPECT_STREQ(pad1_array[n].name, default_pad_table[n].name) << c.what << " row " << n;
        }
    }

    // A valid index names the row whose routine runs.
    reset();
    save_controller_settings(0, 2);
    p1_profile.pad_map[0].function = 11;
    load_controller_settings(0, 2);
    EXPECT_EQ(pad1_array[0].proc, default_pad_table[11].proc);
    // The mask is independent of the function index: row 0 keeps button mask 1 while taking its
    // routine from row 11.
    EXPECT_EQ(pad1_array[0].mask, 1u);
    // Source 3 can be saved to but not loaded from, and a negative player is refused like one past
    // the end.
    EXPECT_EQ(load_controller_settings(0, 3), 0);
    EXPECT_EQ(load_controller_settings(-1, 0), 0);
}

TEST_F(PadMaps, TheMapInForceFollowsTheFightAndThePause) {
    // Player 1 has a profile with a remapped map, player 2 a temporary map.
    swap_live(3, 7);
    save_controller_settings(0, 2);
    p1_profile_status = 1;
    std::swap(pad2_array[0].mask, pad2_array[1].mask);
    save_controller_settings(1, 1);
    p2_use_temp_pad_array = 1;
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        pad1_array[n] = pad2_array[n] = default_pad_table[n];

    struct {
        s32 state;
        u32 paused;
        bool remapped;
    } cases[] = {{11, 0, false}, {5, 1, false}, {5, 0, true}, {2, 0, false}};
    for (const auto& c : cases) {
        game_state = c.state;
        pause_procs = c.paused;
        update_controller_settings();
        EXPECT_EQ(pad1_array[3].mask, c.remapped ? 1u << 7 : 1u << 3) << "state " << c.state;
        EXPECT_EQ(pad2_array[0].mask, c.remapped ? 1u << 1 : 1u) << "state " << c.state;
    }

    // Without a profile or a temporary map, the defaults in a fight too.
    game_state = 5;
    pause_procs = 0;
    // The stored maps themselves are untouched; clearing the profile status and the temporary flag
    // is enough to take them out of use.
    p1_profile_status = 0;
    p2_use_temp_pad_array = 0;
    update_controller_settings();
    EXPECT_TRUE(live_is_default(pad1_array));
    EXPECT_TRUE(live_is_default(pad2_array));
}

} // namespace

// ---- the set-up screen over the real main loop ----

#include "content/card_image.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "persist/memcard.h"
#include "sound/snd_req.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Filled by the sound hook that SetUp installs; at namespace scope the hook's lambda reaches it
// without a capture.
std::vector<u32> g_sounds;

using maintest::top_routine;
using maintest::run_until;
using maintest::run;

// A tap of the buttons on a port at a frame of the script.
struct tap {
    s32 frame, port;
    const char* buttons;
};
// Both ports idle, then the taps, each held 2 frames.
std::string script(const std::vector<tap>& taps) {
    // Each line reads frame, port, buttons, with "-" for none. A tap {1, 0, "Z"} becomes "1 0 Z"
    // and "3 0 -".
    std::string s = "0 0 -\n0 1 -\n";
    std::vector<std::pair<s32, std::string>> lines;
    for (const tap& t : taps) {
        lines.emplace_back(t.frame, std::to_string(t.frame) + " " + std::to_string(t.port) + " " + t.buttons);
        lines.emplace_back(t.frame + 2, std::to_string(t.frame + 2) + " " + std::to_string(t.port) + " -");
    }
    // Sorted by the numeric frame, because taps on two ports may overlap. Stability keeps lines of
    // one frame in the order they were added: with taps at 1 and 3, the first tap's release at 3
    // stays ahead of the second's press.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& l : lines) s += l.second + "\n";
    return s;
}

// The frame presented last, written out with GAME_TEST_DUMP.
void dump_frame_or_skip(const char* name) {
    // The pixels and size are dropped; no test judges the picture.
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

// Covers both ports but looks at masks alone, unlike PadMaps::live_is_default.
bool live_maps_default() {
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        if (pad1_array[n].mask != default_pad_table[n].mask || pad2_array[n].mask != default_pad_table[n].mask)
            return false;
    return true;
}

class ControllerSetup : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        // The card has to be in place before start(), so that the game comes up with it.
        put_card(0, 1);
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        p1_use_temp_pad_array = p2_use_temp_pad_array = 0;
    }
    void TearDown() override {
        // The hook and the globals below outlive the fixture. The menu goes back to MSEL_MODES
        // because open() changes it, and the motor flag to 1 because a case may clear it.
        snd_req_set_test_hook(nullptr);
        active_msel_menu = MSEL_MODES;
        unload_player_profiles();
        p1_use_temp_pad_array = p2_use_temp_pad_array = 0;
        p1_rumble_on = p2_rumble_on = 0;
        pad1_rumble_available = 1;
        CardsOverTheGame::TearDown();
    }
    static s32 count_sound(u32 sound) { return s32(std::count(g_sounds.begin(), g_sounds.end(), sound)); }
    // Player 1 logged in with the card's first profile.
    void log_in_player1() {
        mc_data_image image{};
        bool checksum_ok = false;
        std::string error;
        ASSERT_TRUE(content::read_card_image(root(), 0, &image, &checksum_ok, &error)) << error;
        memory_load_profile(0, &image.profile[0]);
        p1_profile_status = 1;
        // Device 0 and slot 0 name the place the profile was just read from, which is where the
        // tests later look for the saved map.
        p1_profile_device = 0;
        p1_profile_slot = 0;
    }
    // The options list's CONTROLLER SETUP row chosen by port 0; ready for input.
    void open() {
        active_msel_menu = MSEL_OPTIONS;
        gamelogic_jump(0, p_mode_select);
        ASSERT_TRUE(run_until([] { return get_active_menu_id() == MENU_OPTIONS; }, 300));
        run(60);
        // Two steps down and A choose the third row of the options list.
        ASSERT_TRUE(pad_test_set_script(script({{1, 0, "DOWN"}, {5, 0, "DOWN"}, {9, 0, "A"}})));
        ASSERT_TRUE(run_until([] { return top_routine() == p_controller_setup && game_state == GAME_STATE_CNT_SETUP; }, 400));
        // Its art loads before the controllers come back.
        ASSERT_TRUE(run_until([] { return disable_controllers == 0; }, 400));
        run(5);
        // Drops the sounds of the menu walk, so that a test counts only what its own taps cause.
        g_sounds.clear();
    }
    void play(const std::vector<tap>& taps, s32 frames = 0) {
        ASSERT_TRUE(pad_test_set_script(script(taps)));
        s32 last = 0;
        for (const tap& t : taps) last = std::max(last, t.frame);
        // With frames left at 0 the run ends 20 frames after the last press: a last tap at 17
        // gives run(37).
        run(frames ? frames : last + 20);
    }
};

// Rows: port 0 is player 1. From row 0 up wraps to row 9 (leave); down goes 0, 1, 2, 4 ... 9.
TEST_F(ControllerSetup, EditingTheMap) {
    // A case's taps are played on a freshly opened screen, then check() looks at the result. It
    // may run the loop further, as the leaving case does while waiting for mode select.
    struct setup_case {
        const char* what;
        bool motor;
        std::vector<tap> taps;
        std::function<void()> check;
    } cases[] = {
        {"R1 on the RLT row: the two functions exchange buttons", true, {{1, 0, "Z"}},
         [] {
             // The defaults are 0x80 for RLT and 0x8 for R1. Pressing R1 on RLT's row gives RLT
             // 0x8 and hands R1 the 0x80, so no button ends up on two functions.
             EXPECT_EQ(tmp_pad1_array[SW_RLT].mask, 0x8u);
             EXPECT_EQ(tmp_pad1_array[SW_R1].mask, 0x80u);
             EXPECT_EQ(count_sound(SND_CNT_CHANGE), 1);
             EXPECT_TRUE(live_maps_default()) << "the screen runs on the defaults";
         }},
        {"the row's own button changes nothing but clicks", true, {{1, 0, "B"}},
         [] {
             for (s32 n = 0; n < NUM_SWITCHES; ++n) EXPECT_EQ(tmp_pad1_array[n].mask, 1u << n);
             EXPECT_EQ(count_sound(SND_CNT_CHANGE), 1);
         }},
        {"without a motor row 3 is out of reach", false,
         {{1, 0, "DOWN"}, {5, 0, "DOWN"}, {9, 0, "DOWN"}, {13, 0, "LEFT"}},
         [] { EXPECT_EQ(p1_pos, 4); }},
        {"with a motor left from row 4 reaches row 3, START there switches rumble off", true,
         {{1, 0, "DOWN"}, {5, 0, "DOWN"}, {9, 0, "DOWN"}, {13, 0, "LEFT"}, {17, 0, "START"}},
         [] {
             EXPECT_EQ(p1_pos, CNT_ROW_RUMBLE);
             EXPECT_EQ(p1_rumble_on, 0u);
         }},
        {"one player: back on row 9 stays while the other cursor is on row 0", true,
         {{1, 0, "UP"}, {5, 0, "B"}},
         [] {
             EXPECT_EQ(p1_pos, CNT_ROW_LEAVE);
             EXPECT_EQ(p2_pos, 0);
             EXPECT_EQ(top_routine(), p_controller_setup);
             EXPECT_EQ(count_sound(SND_MSEL_BACK), 0);
         }},
        {"two players on rows 8 and 9: back leaves without storing", true,
         {{1, 1, "START"}, {5, 0, "UP"}, {5, 1, "UP"}, {9, 1, "UP"}, {13, 0, "B"}},
         [] {
             EXPECT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 200));
             EXPECT_EQ(count_sound(SND_MSEL_BACK), 1);
             EXPECT_EQ(p1_use_temp_pad_array, 0u);
         }},
    };
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rumble starts on in every case, so the 0 expected after START on row 3 is a real change.
        p1_rumble_on = 1;
        open();
        // What the port's probe found when the controller came in.
        pad1_rumble_available = c.motor ? 1 : 0;
        play(c.taps);
        c.check();
    }
}

// A logged-in player's stored map: live only in a running fight, and kept on the card.
TEST_F(ControllerSetup, AStoredMapReachesTheFightAndTheCard) {
    log_in_player1();
    open();
    dump_frame_or_skip("controller_setup");
    // Z exchanges RLT and R1 on row 0, and UP wraps to row 9, where the next START raises the
    // question that A then answers with yes.
    play({{1, 0, "Z"}, {5, 0, "UP"}});
    dump_frame_or_skip("controller_setup_row9");
    play({{1, 0, "START"}});
    ASSERT_EQ(p1_cnt_setup_state, CNT_ASKING);
    dump_frame_or_skip("controller_question");
    ASSERT_TRUE(pad_test_set_script(script({{1, 0, "A"}})));
    const bool back = run_until([] { return top_routine() == p_mode_select; }, 400);
    ASSERT_TRUE(back);
    EXPECT_EQ(p1_profile.pad_map[SW_RLT].mask, 0x8u);
    EXPECT_EQ(p1_use_temp_pad_array, 0u);
    EXPECT_TRUE(live_maps_default()) << "outside a fight";

    // The state is set by hand and the update called directly, with no main loop pass before the
    // state is put back.
    game_state = 5;
    update_controller_settings();
    EXPECT_EQ(pad1_array[SW_RLT].mask, 0x8u);
    EXPECT_EQ(pad1_array[SW_R1].mask, 0x80u);
    game_state = GAME_STATE_MODE_SELECT;

    // The next start of the game finds it on the card.
    mc_data_image image{};
    bool checksum_ok = false;
    std::string error;
    ASSERT_TRUE(content::read_card_image(root(), 0, &image, &checksum_ok, &error)) << error;
    EXPECT_TRUE(checksum_ok);
    // Clears the profiles in memory first, so the map found below can come only from the image
    // read off the card.
    unload_player_profiles();
    memory_load_profile(0, &image.profile[0]);
    p1_profile_status = 1;
    game_state = 5;
    update_controller_settings();
    EXPECT_EQ(pad1_array[SW_RLT].mask, 0x8u);
    EXPECT_EQ(pad1_array[SW_R1].mask, 0x80u);
    game_state = GAME_STATE_MODE_SELECT;
}

// An unanswered question is a no: the edited map stays the temporary one and nothing is stored.
TEST_F(ControllerSetup, AnUnansweredLeaveQuestionKeepsTheTemporaryMap) {
    log_in_player1();
    // Copied before the edit, as the value that both the profile and the card must still hold at
    // the end.
    const stored_pad_entry before = p1_profile.pad_map[SW_RLT];
    open();
    play({{1, 0, "Z"}, {5, 0, "UP"}, {9, 0, "START"}});
    ASSERT_EQ(p1_cnt_setup_state, CNT_ASKING);
    {
        // Nothing changes on screen while the question waits: those frames go undrawn.
        RpWorld* world = World;
        World = nullptr;
        // play() already ran 20 frames past the START, so stopping 40 short of the limit leaves
        // the question still open for the check below.
        run(s32(CNT_QUESTION_TICKS) - 40);
        World = world;
    }
    EXPECT_EQ(p1_cnt_setup_state, CNT_ASKING);
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 300));
    // The opposite of a yes, which stores the map and leaves this flag at 0.
    EXPECT_EQ(p1_use_temp_pad_array, 1u);
    EXPECT_EQ(tmp_pad1_array[SW_RLT].mask, 0x8u);
    EXPECT_EQ(p1_profile.pad_map[SW_RLT].mask, before.mask);
    mc_data_image image{};
    bool checksum_ok = false;
    std::string error;
    ASSERT_TRUE(content::read_card_image(root(), 0, &image, &checksum_ok, &error)) << error;
    EXPECT_EQ(image.profile[0].pad_map[SW_RLT].mask, before.mask);
}

} // namespace
