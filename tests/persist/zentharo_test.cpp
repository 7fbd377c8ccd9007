// The coins over the real main loop: the award panel's timing, layout and texts, and the vault's
// purchase and coin prize saved to a card (and undone when the card fails).
#include "persist/zentharo.h"

#include "kernel/main.h"
#include "persist/memcard.h"
#include "persist/mcardmsg.h"
#include "persist/plyrprofile.h"
#include "platform/card/CardHost.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The process entry is a plain function without captures, so the operation and its finished flag
// reach it through these globals. One operation can use them at a time.
std::function<void()> g_op;
s32 g_done = 0;

// Sets g_done before qxproc_die, since nothing after that call runs; the missing return statement
// relies on this too.
f32 op_process() {
    g_op();
    g_done = 1;
    qxproc_die();
}

// Drives card and coin operations that wait over several frames. Each runs as a game process while
// the test thread makes the main loop passes it waits for.
class Coins : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        init_player_profiles();
    }
    // Runs op in a game process until it returns; press_at: the pass that presses A on port 0
    // (-1 none). A halting card message is answered with A. Returns the passes it took.
    s32 run(std::function<void()> op, s32 press_at = -1, s32 max = 2000,
            std::function<void(s32)> each = nullptr) {
        g_op = std::move(op);
        g_done = 0;
        create_qxproc_generic_bigstack(0x303C, 20, op_process, 0, nullptr);
        // Starting at -100 lets a message on the very first pass be answered, as 0 + 100 is over
        // 20.
        s32 f = 0, answered = -100;
        for (; f < max && !g_done; ++f) {
            if (f == press_at) {
                // A script line is a time, a port and the buttons, with "-" for none. A goes down
                // on port 0 at 1 and up at 3.
                EXPECT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 A\n3 0 -\n"));
            }
            // The gap of 20 passes lets one answer's press and release play out before the script
            // is set again; restarting it on each pass would keep A from going down.
            if (mcard_hault_msg_active && f - answered > 20) {
                EXPECT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n3 0 A\n5 0 -\n"));
                answered = f;
            }
            main_loop_pass();
            if (each) each(f);
        }
        EXPECT_TRUE(g_done);
        // The count includes the pass in which the operation finished, so one that ends at once
        // returns 1.
        return f;
    }
    static std::vector<std::string> texts(u32 oid) {
        std::vector<std::string> out;
        for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n)) {
            auto* s = reinterpret_cast<string_obj*>(n->object);
            if (s->oid == oid) out.push_back(s->string.text);
        }
        return out;
    }
    static std::vector<s32> xs(u32 oid) {
        std::vector<s32> out;
        for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n)) {
            auto* s = reinterpret_cast<screen_obj*>(n->object);
            if (s->oid == oid) out.push_back(s->x);
        }
        return out;
    }
    void load_p1_from_card() {
        put_card(0, 3);
        // Run as a process because the card status is read over several passes.
        run([] { update_storage_status(); });
        ASSERT_EQ(storage_status[0].state, 0);
        // Does by hand what a login would: the profile is copied from slot 1 and its status,
        // device and slot are set, so later saves go back to profile[1] on the card.
        p1_profile = storage_status[0].image.profile[1];
        p1_profile_status = 1;
        p1_profile_device = 0;
        p1_profile_slot = 1;
        mark_profile_as_in_use(0, 1);
    }
    // Reads the card's image from the host's files and not from the game's memory, so it shows
    // what a save really wrote.
    mc_data_image on_card(s32 slot) {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root(), slot, &image, &ok, &error)) << error;
        return image;
    }
};

TEST_F(Coins, TheAwardPanelShowsZeroAndRunsItsFullTime) {
    // A balance of 7 tells the two numbers apart: the panel must show the award, 0, and not what
    // the player holds.
    p1_profile.coins[3] = 7;
    std::vector<std::string> seen;
    // Pass 100 falls in the hold: the fade in takes 32 ticks and the hold 180, and the section's
    // read adds fewer than 30.
    const s32 ticks = run([] { give_dukral_award(0, 0, 3, 20); }, -1, 2000, [&](s32 f) {
        if (f == 100) seen = texts(0x9007);
    });
    // Newest first.
    EXPECT_EQ(seen, (std::vector<std::string>{p1_profile.name, "DUKRALS", "JADE", "0", "EARNED", "YOU"}));
    EXPECT_GE(ticks, 32 + 180 + 32);
    EXPECT_LT(ticks, 32 + 180 + 32 + 30) << "the award section's read, then the panel's time";
    EXPECT_EQ(p1_profile.coins[3], 7u);
    EXPECT_TRUE(texts(0x9007).empty()) << "the panel went";
    EXPECT_TRUE(xs(0x9006).empty());
}

TEST_F(Coins, AcceptShortensOnlyTheHold) {
    // The first award also waits for its section to be read. Doing that here keeps the read out of
    // the three timed runs, which can then be compared tick for tick.
    run([] { give_dukral_award(0, 10, 5, 20); }); // reads the award section once
    const s32 full = run([] { give_dukral_award(0, 10, 5, 20); });
    const s32 in_fade = run([] { give_dukral_award(0, 10, 5, 20); }, 10);
    // Pass 80 is past the 32-tick fade in, so A ends the hold there and only the 32-tick fade out
    // is left: about 112 passes against 245.
    const s32 in_hold = run([] { give_dukral_award(0, 10, 5, 20); }, 80);
    EXPECT_EQ(in_fade, full);
    EXPECT_NEAR(in_hold, 80 + 32, 4);
    EXPECT_EQ(full, 32 + 180 + 32 + 1);
    // Four awards of 10, so shortening a panel must not lose or repeat its coins.
    EXPECT_EQ(p1_profile.coins[5], 40u);
    EXPECT_EQ(p1_profile.coins_earned[5], 40u);
}

TEST_F(Coins, TwoPanelsStandSideBySide) {
    std::vector<s32> left, right;
    g_op = nullptr;
    // The second panel has its own process and a lambda without captures, because run() below
    // takes g_op for the first. Both then advance in the same passes.
    create_qxproc_generic_bigstack(0x303D, 20, []() -> f32 {
        give_dukral_award(1, 500, 2, 17);
        qxproc_die();
    }, 0, nullptr);
    run([] { give_dukral_award(0, 250, 4, 17); }, -1, 2000, [&](s32 f) {
        if (f == 60) {
            // Taken at pass 60, while both panels are up. Each has two pictures 96 apart, and
            // player 1's panel starts 256 to the right of player 0's.
            left = xs(0x9006), right = xs(0x901B);
            std::vector<u8> rgb;
            int w = 0, h = 0;
            grab_frame("coins_two_panels", &rgb, &w, &h);
        }
    });
    EXPECT_EQ(left, (std::vector<s32>{64, 64 + 96}));
    EXPECT_EQ(right, (std::vector<s32>{320, 320 + 96}));
    EXPECT_EQ(p1_profile.coins[4], 250u);
    EXPECT_EQ(p2_profile.coins[2], 500u);
    // A player other than 0 or 1 changes nothing.
    run([] { give_dukral_award(2, 99, 2, 17); });
    EXPECT_EQ(p2_profile.coins[2], 500u);
}

TEST_F(Coins, APurchasePaysTheCellsCoinPrizeInTheSameSave) {
    load_p1_from_card();
    p1_profile.coins[0] = 1000;
    p1_profile.coins[5] = 40;
    vault_state = {};
    vault_state.profile = &p1_profile;
    // Kind 105 pays into coin kind 5, so the 300 must join the 40 already there and make 340.
    vault_state.prize_kind = 105;
    vault_state.prize_value = 300;
    s32 result = -1;
    // Takes 200 of kind 0, leaving 800. The price and the prize must both be on the card after
    // this one save.
    run([&] { result = deduct_dukrals(200, 0); });
    EXPECT_EQ(result, 1);
    const plyr_profile& saved = on_card(0).profile[1];
    EXPECT_EQ(saved.coins[0], 800u);
    EXPECT_EQ(saved.coins_spent[0], p1_profile.coins_spent[0]);
    EXPECT_EQ(saved.coins[5], 340u) << "the prize rides on the purchase's save";
    run([] { award_dukrals(); });
    EXPECT_EQ(p1_profile.coins[5], 340u) << "the award only counts the shown balance";

    // Bought again: the price again, no prize.
    vault_state.buying_again = 1;
    // buying_again stops the prize but not the price: kind 0 falls from 800 to 600 and kind 5
    // stays at 340.
    run([&] { result = deduct_dukrals(200, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p1_profile.coins[0], 600u);
    EXPECT_EQ(p1_profile.coins[5], 340u);
    run([] { award_dukrals(); });
    EXPECT_EQ(p1_profile.coins[5], 340u);
}

TEST_F(Coins, AFailedPurchaseSaveChangesNothingShownOrStored) {
    load_p1_from_card();
    p1_profile.coins[2] = 500;
    // Puts the 500 on the card first, so the last card check can tell an untouched balance from
    // one that was not stored.
    run([] { save_profile(0, 2); });
    const plyr_profile before = p1_profile;
    vault_state = {};
    vault_state.profile = &p1_profile;
    vault_state.prize_kind = 102;
    vault_state.prize_value = 75;
    // Stands in for the balance text the vault screen makes. Linking it into vault_state lets the
    // deduction find it, so a changed text would show.
    string_obj* shown = string_center_xy(0x8301, 0, "500", 86, 34);
    ASSERT_NE(shown, nullptr);
    qxitem_set(&vault_state.balance_text[2], &shown->header);
    card::test_inject(0, card::Call::write, CARD_RESULT_IOERROR, 2);
    s32 result = -1;
    // The write error raises a card message, which run() answers with A so that the deduction can
    // finish.
    run([&] { result = deduct_dukrals(120, 2); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(&p1_profile, &before, sizeof before), 0) << "balance, earned and spent restored";
    EXPECT_STREQ(shown->string.text, "500");
    // Lifts the injected error once the deduction is over, before the card is read back.
    card::test_reset();
    EXPECT_EQ(on_card(0).profile[1].coins[2], 500u);
    // No profile: refused at once.
    vault_state.profile = nullptr;
    run([&] { result = deduct_dukrals(1, 2); });
    EXPECT_EQ(result, 0);
}

TEST_F(Coins, ThePriceWarningIsMadeAgainAfterAScreenChangeTookIt) {
    vault_state = {};
    const s32 shown = run([] { display_price_warning(); }, 30);
    EXPECT_NEAR(shown, 31, 2) << "A ends it";
    EXPECT_EQ(texts(0x8301), (std::vector<std::string>{"THIS UMBRASK", "YOU CANNOT AFFORD"}));
    // The screen change destroys the vault's objects; the next warning makes its own again.
    del_string_obj_by_id(0x8301);
    destroy_screen_objs_oid(0x8300);
    main_loop_pass();
    std::vector<std::string> during;
    const s32 full = run([] { display_price_warning(); }, -1, 2000, [&](s32 f) {
        if (f == 10) during = texts(0x8301);
    });
    EXPECT_EQ(full, 241);
    // Two texts mean one fresh set, neither missing nor doubled.
    EXPECT_EQ(during.size(), 2u);
}

TEST_F(Coins, TheCountingTickSoundsEverySixthRunAndKeepsItsCountdown) {
    counting_sound_countdown = 0;
    std::vector<s32> sounded;
    for (s32 i = 0; i < 14; ++i) {
        // A run sounds when the countdown is below 1 on entry; it then restarts at 6 and drops by
        // one each run. After run 0 it is 5, after run 5 it is 0, so run 6 sounds.
        const s32 before = counting_sound_countdown;
        EXPECT_EQ(p_counting_sound(), 1.0f);
        if (before < 1) sounded.push_back(i);
    }
    EXPECT_EQ(sounded, (std::vector<s32>{0, 6, 12}));
    // Run 12 left 5 and run 13 left 4. The countdown is not cleared at the end.
    EXPECT_EQ(counting_sound_countdown, 4) << "kept for the next count";
}

} // namespace
