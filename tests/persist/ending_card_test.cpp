// The ending a finished arcade ladder unlocks, on the card: the last rung's win saves it, and it
// is still in the card file after the champion screen, the ending and the credits have led back
// to mode select, and after a later save of the same profile. The card is read from the host
// file itself (no card library), so nothing the game keeps mounted or cached can hide a fault.
#include "fight/game.h"
#include "frontend/ending.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "platform/card/CardFormat.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using maintest::run;
using maintest::run_until;
using maintest::top_routine;

constexpr s32 kFighter = 2;

// The slot-A card's data image straight from its host file.
bool image_on_disk(const std::string& root, mc_data_image* image) {
    const std::string path =
        root + "/card-a/" + card::host_file_name(card::kGameCode, card::kCompanyCode, MC_FILE_NAME);
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (bytes.size() < card::kEntrySize + MC_DATA_OFFSET + MC_IMAGE_BYTES) return false;
    const auto* data = reinterpret_cast<const u8*>(bytes.data()) + card::kEntrySize + MC_DATA_OFFSET;
    return image_checksum_ok(data) && read_data_image(data, MC_IMAGE_BYTES, image);
}

bool ending_bit(const plyr_profile& p) {
    return (p.unlocked_endings >> kFighter & 1u) != 0;
}

// The last rung won by player 1, from the top process, as the fight leaves it.
f32 p_last_rung_won() {
    set_mode_of_play(MODE_ARCADE);
    num_plyrs = 1;
    p1_state = 3;
    p2_state = 0;
    p1_char = kFighter;
    winner = 0;
    p1_life = 1.0f;
    p2_life = 0.0f;
    f_plyr_finished_game = 1;
    leave_match();
    return 1.0f;
}

std::string press(const char* button) {
    return std::string("0 0 -\n0 1 -\n2 0 ") + button + "\n4 0 -\n";
}

class EndingOnCard : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        ASSERT_NO_FATAL_FAILURE(start_logged_in(2, 0));
        ASSERT_FALSE(ending_bit(p1_profile));
    }
    void TearDown() override {
        gamelogic_jump(0, maintest::p_plain_screen);
        main_loop_pass();
        unload_player_profiles();
        CardsOverTheGame::TearDown();
    }
};

TEST_F(EndingOnCard, TheLadderEndingStaysOnTheCardThroughTheCreditsAndLaterSaves) {
    gamelogic_jump(0, p_last_rung_won);
    ASSERT_TRUE(run_until([] { return champion_skip_enable == 1; }, 600));
    mc_data_image disk{};
    ASSERT_TRUE(image_on_disk(root(), &disk));
    EXPECT_TRUE(ending_bit(disk.profile[0])) << "saved with the last win";

    // Each stage skipped by the winner once it may be, as a player would.
    ASSERT_TRUE(pad_test_set_script(press("START")));
    ASSERT_TRUE(run_until([] { return ending_skip_enable == 1; }, 600));
    ASSERT_TRUE(pad_test_set_script(press("START")));
    ASSERT_TRUE(run_until([] { return credits_skip_enable == 1; }, 900));
    run(60);
    ASSERT_TRUE(pad_test_set_script(press("START")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select && game_state == GAME_STATE_MODE_SELECT; }, 600));
    run(120); // mode select's card scan and profile bar at work

    EXPECT_EQ(p1_profile_status, 1);
    EXPECT_EQ(is_mark_as_unlocked(&p1_profile, UNLOCK_ENDINGS, kFighter), 1) << "in memory";
    EXPECT_TRUE(ending_bit(storage_status[0].image.profile[0])) << "in the card's image";
    ASSERT_TRUE(image_on_disk(root(), &disk));
    EXPECT_TRUE(ending_bit(disk.profile[0])) << "on the card after the credits";
    EXPECT_EQ(disk.profile[0].ladders_completed, p1_profile.ladders_completed);

    // A later save of the profile (the vault's, say) keeps it.
    p1_profile.coins[0] += 7;
    static s32 saved = -1;
    saved = -1;
    create_qxproc_generic_bigstack(0x303C, 20, []() -> f32 {
        saved = save_profile(0, 2);
        qxproc_die();
    }, 0, nullptr);
    ASSERT_TRUE(run_until([] { return saved != -1; }, 300));
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(image_on_disk(root(), &disk));
    EXPECT_EQ(disk.profile[0].coins[0], p1_profile.coins[0]);
    EXPECT_TRUE(ending_bit(disk.profile[0])) << "on the card after a later save";
}

} // namespace
