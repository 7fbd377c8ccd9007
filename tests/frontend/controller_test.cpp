#include "frontend/controller.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"

#include <gtest/gtest.h>

namespace {

class PadMaps : public ::testing::Test {
  protected:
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
        std::swap(pad1_array[a].mask, pad1_array[b].mask);
    }
    static bool live_is_default(const pad_table* live) {
        for (s32 n = 0; n < NUM_SWITCHES; ++n)
            if (live[n].mask != default_pad_table[n].mask || live[n].proc != default_pad_table[n].proc ||
                live[n].name != default_pad_table[n].name)
                return false;
        return true;
    }
};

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

    p_default_profile.rumble = 0;
    ASSERT_EQ(save_controller_settings(0, 3), 1);
    EXPECT_EQ(p_default_profile.pad_map[3].mask, 1u << 7);
    EXPECT_EQ(p_default_profile.rumble, 0u) << "no rumble into the default profile";

    ASSERT_EQ(save_controller_settings(0, 1), 1);
    EXPECT_EQ(tmp_pad1_array[7].mask, 1u << 3);
    EXPECT_EQ(tmp_pad1_array[7].proc, default_pad_table[7].proc);

    EXPECT_EQ(save_controller_settings(0, 0), 0);
    EXPECT_EQ(save_controller_settings(0, 4), 0);
    EXPECT_EQ(save_controller_settings(2, 2), 0);
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        pad1_array[n] = default_pad_table[n];
    save_controller_settings(0, 3);
}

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
        p1_profile.rumble = 1;
        c.damage(p1_profile.pad_map);
        for (s32 n = 0; n < NUM_SWITCHES; ++n)
            pad1_array[n] = default_pad_table[n];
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
    EXPECT_EQ(pad1_array[0].mask, 1u);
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
    p1_profile_status = 0;
    p2_use_temp_pad_array = 0;
    update_controller_settings();
    EXPECT_TRUE(live_is_default(pad1_array));
    EXPECT_TRUE(live_is_default(pad2_array));
}

} // namespace
