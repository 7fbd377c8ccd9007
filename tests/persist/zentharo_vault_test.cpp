// The vault screen in the real main loop, with a card and a logged-in profile: moving over the
// grid, the block of detailed coffins following the cursor, buying (with coins, refused, free,
// again, refused by the card), the opening, and the labels.
#include "persist/zentharo_vault.h"

#include "content/keldross_data.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_zavrit.h"
#include "persist/plyrprofile.h"
#include "persist/zentharo.h"
#include "platform/card/CardHost.h"
#include "platform/pad/PadHost.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The frame presented last (written out with GAME_TEST_DUMP).
void dump(const char* name) {
    // The pixels are dropped here; the call is made only for the picture grab_frame can write out.
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

// Every sound requested since the last clear, in order. It lives outside the fixture because the
// hook captures nothing and could not reach a member.
std::vector<s32>& sounds() {
    static std::vector<s32> s;
    return s;
}

// The cells the tests buy (content/keldross_cells.def).
constexpr s32 kCoinCell = 4;     // row 0, column 4: 31 onyx, pays 25 sapphire
constexpr s32 kCostumeCell = 53; // row 2, column 1: 147 platinum, fighter 18's costume

// Plays the vault through pad scripts alone and judges it by its state, the sounds asked for, the
// objects on screen and the card. A test calls open(), moves with press() and buys with buy(). The
// helpers share one pad script, so each new script replaces the one before.
class Vault : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        snd_req_set_test_hook([](u32 s) { sounds().push_back(s32(s)); });
        ASSERT_NO_FATAL_FAILURE(start_logged_in(3, 1));
        // Cleared after the login, which filled the profile from the card, so each test starts
        // with an empty purse and no opened coffins and sets the balance it needs.
        std::fill(std::begin(p1_profile.coins), std::end(p1_profile.coins), 0u);
        std::fill(std::begin(p1_profile.coffin_bits), std::end(p1_profile.coffin_bits), u8(0));
        menu_pad = 0;
        keldross = {};
        vault_state = {};
    }
    void TearDown() override {
        // The hook goes first, so sounds asked for during the teardown are not recorded. The
        // language is reset for the test that sets it to 5.
        snd_req_set_test_hook(nullptr);
        language_setting = 0;
        CardsOverTheGame::TearDown();
    }
    // Enters the vault and skips its intro with A; returns when the heads-up display is up.
    void open() {
        // Enters the vault's routine directly, without mode select or the profile gate. The last
        // two tests cover the longer road and the way back.
        gamelogic_jump(0, p_redeem_zentharo);
        pads("5 0 A\n6 0 -\n");
        ASSERT_TRUE(pass_until([] { return keldross.name_shown == 1; }, 600));
        pass_until([] { return false; }, 2);
        // Drops the sounds of the intro, so the counts in a test start from its own first press.
        sounds().clear();
    }
    void pads(const std::string& script) {
        // Each script begins by releasing both ports, so a button held by the script it replaces
        // does not stay down.
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n" + script));
    }
    // Asks done before each pass and once more after the last. With a condition that stays false
    // it makes exactly max passes, which is how the tests simply wait.
    bool pass_until(const std::function<bool()>& done, s32 max) {
        for (s32 i = 0; i < max; ++i) {
            if (done()) return true;
            main_loop_pass();
        }
        return done();
    }
    // Presses a button once (two passes) and lets the screen take it.
    void press(const char* button, s32 times = 1) {
        // Two presses become "1 0 UP", "2 0 -", "3 0 UP", "4 0 -". The release between them makes
        // each a new press and not a held direction. The wait is then 2 * 2 + 3 = 7 passes.
        std::string script;
        for (s32 i = 0; i < times; ++i)
            script += std::to_string(1 + 2 * i) + " 0 " + button + "\n" + std::to_string(2 + 2 * i) + " 0 -\n";
        pads(script);
        pass_until([] { return false; }, 2 * times + 3);
    }
    static s32 count(s32 sound) {
        return s32(std::count(sounds().begin(), sounds().end(), sound));
    }
    // Counts the live screen objects with this id; the list holds those of the whole screen, so
    // the id has to be matched.
    static s32 pictures(u32 oid) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
            if (reinterpret_cast<const screen_obj*>(p->object)->oid == oid) ++n;
        return n;
    }
    static std::vector<std::string> texts(u32 oid) {
        std::vector<std::string> out;
        for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n)) {
            auto* s = reinterpret_cast<string_obj*>(n->object);
            if (s->oid == oid) out.push_back(s->string.text);
        }
        return out;
    }
    // Buys the current cell: A, the dialog's A, then A at the prize; true when the opening ran
    // back to browsing. lid_open: the lid's angle when the prize shows.
    bool buy(f32* lid_open = nullptr, std::vector<std::string>* prize_text = nullptr) {
        // The first A asks to buy, the second, at 10, answers the dialog. The gap gives the dialog
        // time to come up.
        pads("1 0 A\n2 0 -\n10 0 A\n11 0 -\n");
        f32 at_picture = 0.0f;
        bool at_prize = false;
        for (s32 i = 0; i < 900; ++i) {
            main_loop_pass();
            // The first prize text marks the moment the prize shows. at_prize makes this block run
            // once, though the text stays up for more passes.
            if (!at_prize && !texts(OID_PRIZE_TEXT).empty()) {
                at_prize = true;
                // The coffin or its lid may not be there; the angle then stays 0, which a caller
                // expecting an open lid will notice.
                if (qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&keldross.opening_obj)))
                    if (qxsobj* lid = obj_find_sobj_by_id(o, 1)) at_picture = lid->ang.y;
                if (prize_text) *prize_text = texts(OID_PRIZE_TEXT);
                // Three more passes let the prize's picture appear before it is counted.
                pass_until([] { return false; }, 3);
                prize_pictures = pictures(OID_PRIZE_PICTURE);
                dump("vault_prize");
                pads("3 0 A\n4 0 -\n");
            }
            // hide_current_labels is also 0 before the opening starts, so it means "back to
            // browsing" only once the prize has been seen.
            if (at_prize && keldross.hide_current_labels == 0) break;
        }
        if (lid_open) *lid_open = at_picture;
        // Lets the screen settle, so another buy can follow directly.
        pass_until([] { return false; }, 30);
        return at_prize && keldross.hide_current_labels == 0;
    }
    // Pictures counted at the last prize shown; set by buy() and kept until the next one.
    s32 prize_pictures = 0;
    mc_data_image on_card() {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root(), 0, &image, &ok, &error)) << error;
        return image;
    }
};

TEST_F(Vault, MovesStopSilentlyAtTheEdgesAndTheBlockFollows) {
    open();
    EXPECT_EQ(game_state, GAME_STATE_KELDROSS);
    // The cursor starts at row 0, column 0. LEFT and DOWN would both leave the grid there, since
    // UP is what raises the row.
    press("LEFT");
    press("DOWN");
    EXPECT_EQ(count(SND_KELDROSS_MOVE), 0) << "the edges are silent";
    EXPECT_EQ(keldross.row, 0);
    EXPECT_EQ(keldross.column, 0);
    // One row per run of presses, going on from where the previous row left the cursor, so the
    // order of the steps matters.
    struct step {
        const char* button;
        s32 times;
        s32 row, column, block_row, block_column;
    };
    // The block does not move on each press. At column 4 it still starts at column 0, at column 6
    // it starts at 2, and back at column 3 it starts at 0 again. Rows act alike: row 3 puts it at
    // 2, row 1 at 0.
    const step steps[] = {
        {"UP", 1, 1, 0, 0, 0},   {"UP", 2, 3, 0, 2, 0},    {"RIGHT", 4, 3, 4, 2, 0},
        {"RIGHT", 2, 3, 6, 2, 2}, {"LEFT", 3, 3, 3, 2, 0}, {"DOWN", 2, 1, 3, 0, 0},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " x" + std::to_string(s.times));
        // Cleared for each step, so the count must equal that step's presses alone.
        sounds().clear();
        press(s.button, s.times);
        EXPECT_EQ(count(SND_KELDROSS_MOVE), s.times);
        EXPECT_EQ(keldross.row, s.row);
        EXPECT_EQ(keldross.column, s.column);
        EXPECT_EQ(keldross.block_row, s.block_row);
        EXPECT_EQ(keldross.block_column, s.block_column);
        // Compared with the camera's destination and not its position, because the camera may
        // still be travelling when the presses are done.
        const RwV3d want = keldross_camera_position(s.row, s.column);
        EXPECT_FLOAT_EQ(camera_pdata->destination.x, want.x);
        EXPECT_FLOAT_EQ(camera_pdata->destination.z, want.z);
        // The block's position is checked only while the object exists.
        if (qxobj* b = reinterpret_cast<qxobj*>(qxitem_get(&keldross.block_obj))) {
            const RwV3d origin = keldross_cell_position(s.block_row, s.block_column);
            EXPECT_FLOAT_EQ(b->pos.x, origin.x);
            EXPECT_FLOAT_EQ(b->pos.z, origin.z);
        }
    }
    // Gives the camera a second or so of passes to arrive before the picture is taken.
    pass_until([] { return false; }, 60);
    dump("vault_browsing");
    // The far corner of the grid: 37.5 is 25 times 1.5, and -62.5 is 25 times -2.5.
    const RwV3d far = keldross_cell_position(25, 25);
    EXPECT_FLOAT_EQ(far.x, 37.5f);
    EXPECT_FLOAT_EQ(far.y, 0.0f);
    EXPECT_FLOAT_EQ(far.z, -62.5f);
}

TEST_F(Vault, AHeldDirectionRepeatsAfter31TicksThenEvery6) {
    open();
    std::vector<s32> moved_at;
    // RIGHT is held for 49 ticks. The repeats come 31, 37 and 43 ticks after the press; the next
    // would fall at 49, when the button is already up. That gives four moves in all.
    pads("1 0 RIGHT\n50 0 -\n");
    for (s32 f = 0; f < 60; ++f) {
        // Remembers how many sounds there were before the pass, so any new move sound can be dated
        // to this pass.
        const size_t before = sounds().size();
        main_loop_pass();
        for (size_t i = before; i < sounds().size(); ++i)
            if (sounds()[i] == SND_KELDROSS_MOVE) moved_at.push_back(f);
    }
    EXPECT_EQ(keldross.column, 4);
    ASSERT_EQ(moved_at.size(), 4u) << "the press, then 31, 37 and 43 ticks after it";
    EXPECT_EQ(moved_at[1] - moved_at[0], 31);
    EXPECT_EQ(moved_at[2] - moved_at[1], 6);
    EXPECT_EQ(moved_at[3] - moved_at[2], 6);
    EXPECT_EQ(keldross.column, 4);
}

TEST_F(Vault, APurchaseTakesThePriceOpensTheCoffinAndSavesTheCoinPrize) {
    const content::keldross_cell& c = content::keldross_cells[kCoinCell];
    // Kind 102 pays coins of kind 2, the balance checked below.
    ASSERT_EQ(c.prize_kind, 102u);
    // 100 coins cover the price of 31 twice: 69 are left after the first purchase and 38 after the
    // second.
    p1_profile.coins[c.price_kind] = 100;
    open();
    press("RIGHT", 4);
    ASSERT_EQ(keldross.column, 4);
    f32 lid = 0.0f;
    std::vector<std::string> lines;
    ASSERT_TRUE(buy(&lid, &lines));
    // The lid has finished opening by the time the prize shows, so its angle is at the end value
    // within a small tolerance.
    EXPECT_NEAR(lid, 1.55f, 1e-4f);
    EXPECT_EQ(prize_pictures, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{content::keldross_short_text(c, 0)}));
    EXPECT_EQ(count(SND_KELDROSS_BOUGHT), 1);
    EXPECT_EQ(count(award_sound_table[c.award_sound]), 1);
    EXPECT_EQ(count(SND_LID_OPENS), 1);
    EXPECT_EQ(p1_profile.coins[c.price_kind], 100u - c.price);
    EXPECT_EQ(p1_profile.coins_spent[c.price_kind], c.price);
    EXPECT_EQ(p1_profile.coins[2], c.prize_value);
    EXPECT_EQ(get_coffin_bit(p1_profile.coffin_bits, kCoinCell), 1);
    // Read from the card, so it shows that price, bit and prize went out with the purchase and do
    // not wait for a later save.
    const plyr_profile& saved = on_card().profile[1];
    EXPECT_EQ(saved.coins[2], c.prize_value) << "the prize was saved with the purchase";
    EXPECT_EQ(get_coffin_bit(saved.coffin_bits, kCoinCell), 1);
    char shown[16];
    // The expected text is formatted by the game's own function, so the on-screen balance must
    // match the new total, prize included.
    format_value_to_display(shown, p1_profile.coins[2]);
    EXPECT_STREQ(reinterpret_cast<string_obj*>(qxitem_get(&vault_state.balance_text[2]))->string.text, shown);

    // Again: the price again, no coins again.
    ASSERT_TRUE(buy());
    // The coffin is already open, yet buying it again costs 31 more. Its 25 coins are not paid
    // twice.
    EXPECT_EQ(p1_profile.coins[c.price_kind], 100u - 2 * c.price);
    EXPECT_EQ(p1_profile.coins[2], c.prize_value);
}

TEST_F(Vault, TooFewCoinsOfThePriceKindWarnsWhateverTheOtherKinds) {
    const content::keldross_cell& c = content::keldross_cells[kCoinCell];
    // The price's own kind is one coin short, 30 for a price of 31, while the others hold 9999.
    // Coins of another kind must not make up the difference.
    for (s32 k = 0; k < COIN_KINDS; ++k) p1_profile.coins[k] = k == s32(c.price_kind) ? c.price - 1 : 9999;
    open();
    press("RIGHT", 4);
    pads("1 0 A\n2 0 -\n");
    std::vector<std::string> warning;
    for (s32 f = 0; f < 20; ++f) {
        main_loop_pass();
        // Gathers the texts over all 20 passes, so the warning is found whichever pass it first
        // appears in. The same line is therefore stored many times.
        for (const std::string& t : texts(OID_KELDROSS_TEXTS)) warning.push_back(t);
        if (f == 15) dump("vault_price_warning");
    }
    EXPECT_NE(std::find(warning.begin(), warning.end(), "YOU CANNOT AFFORD"), warning.end());
    EXPECT_EQ(count(SND_PRICE_WARNING), 1);
    EXPECT_EQ(p1_profile.coins[c.price_kind], c.price - 1);
    EXPECT_EQ(get_coffin_bit(p1_profile.coffin_bits, kCoinCell), 0);
}

TEST_F(Vault, APriceOfZeroIsBoughtWithAnEmptyPurse) {
    // SetUp left every balance at 0, so this cell can be bought only if a price of 0 passes the
    // check. The coffin's bit must still be saved to the card.
    ASSERT_EQ(content::keldross_cells[0].price, 0u);
    open();
    ASSERT_TRUE(buy());
    EXPECT_EQ(get_coffin_bit(p1_profile.coffin_bits, 0), 1);
    EXPECT_EQ(get_coffin_bit(on_card().profile[1].coffin_bits, 0), 1);
}

TEST_F(Vault, AFailedSavePutsBackTheBitAndTheUnlockAsTheyWere) {
    const content::keldross_cell& c = content::keldross_cells[kCostumeCell];
    ASSERT_EQ(c.prize_kind, u32(PRIZE_COSTUME));
    p1_profile.coins[c.price_kind] = 1000;
    open();
    press("UP", 2);
    press("RIGHT");
    // Guards the key presses above: two UP and one RIGHT must land on 2 * 26 + 1 = 53 before
    // anything is bought.
    ASSERT_EQ(keldross.row * 26 + keldross.column, kCostumeCell);
    struct row {
        const char* name;
        bool unlocked_before;
    };
    // Undoing the purchase must restore the earlier unlock and not simply lock the costume. The
    // second row, already unlocked before buying, tells the two apart.
    for (const row r : {row{"locked before", false}, row{"unlocked before (by the quest)", true}}) {
        SCOPED_TRACE(r.name);
        r.unlocked_before ? mark_as_unlocked(&p1_profile, UNLOCK_COSTUMES, s32(c.prize_value))
                          : mark_as_locked(&p1_profile, UNLOCK_COSTUMES, s32(c.prize_value));
        // Taken after the unlock has been set up, so it is the exact state the failed purchase has
        // to return to.
        const plyr_profile before = p1_profile;
        sounds().clear();
        // Makes card writes fail with an I/O error, so the purchase is accepted in the dialog and
        // then fails in its save.
        card::test_inject(0, card::Call::write, CARD_RESULT_IOERROR, 50);
        pads("1 0 A\n2 0 -\n10 0 A\n11 0 -\n");
        s32 answered = -100;
        // Ends at the second SND_KELDROSS_NO, or after 600 passes if it does not come. Meanwhile
        // the halting card message is answered with A, at most once in 20 passes so the press can
        // complete.
        for (s32 f = 0; f < 600 && count(SND_KELDROSS_NO) < 2; ++f) {
            main_loop_pass();
            if (mcard_hault_msg_active && f - answered > 20) {
                pads("3 0 A\n5 0 -\n");
                answered = f;
            }
        }
        // Lifts the error so that the next row starts with a working card.
        card::test_reset();
        EXPECT_EQ(count(SND_KELDROSS_BOUGHT), 0);
        EXPECT_EQ(get_coffin_bit(p1_profile.coffin_bits, kCostumeCell), 0);
        EXPECT_EQ(is_mark_as_unlocked(&p1_profile, UNLOCK_COSTUMES, s32(c.prize_value)), r.unlocked_before);
        EXPECT_EQ(p1_profile.coins[c.price_kind], before.coins[c.price_kind]);
        EXPECT_EQ(p1_profile.coins_spent[c.price_kind], before.coins_spent[c.price_kind]);
        // Covers the whole profile; the single checks above it only make a failure easier to read.
        EXPECT_EQ(std::memcmp(&p1_profile, &before, sizeof before), 0) << "nothing else either";
        EXPECT_EQ(keldross.hide_current_labels, 0) << "no opening";
        pass_until([] { return false; }, 10);
    }
}

TEST_F(Vault, LabelsShowPricesWithoutLeadingZerosAndTheOpenedStyle) {
    struct row {
        u32 price;
        std::vector<s32> digits;
        std::vector<f32> xs;
    };
    // Digits stand 0.15 apart and are centred on the cell, so n digits start at -0.075 * (n - 1):
    // 305 starts at -0.15 and 9999 at -0.225. A price of 0 still shows one digit.
    const row rows[] = {{0, {0}, {0.0f}},
                        {7, {7}, {0.0f}},
                        {45, {4, 5}, {-0.075f, 0.075f}},
                        {305, {3, 0, 5}, {-0.15f, 0.0f, 0.15f}},
                        {9999, {9, 9, 9, 9}, {-0.225f, -0.075f, 0.075f, 0.225f}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.price);
        keldross_glyph g[4];
        // The call fills all four glyphs whatever the price and returns how many are in use. The
        // cell is put at x 10, z 20, and the digits lie 0.38 further along z.
        ASSERT_EQ(set_number_positions_and_values(r.price, 10.0f, 20.0f, g), s32(r.digits.size()));
        for (size_t k = 0; k < 4; ++k) {
            if (k < r.digits.size()) {
                EXPECT_EQ(g[k].glyph, r.digits[k]);
                EXPECT_NEAR(g[k].pos.x, 10.0f + r.xs[k], 1e-5f);
                EXPECT_FLOAT_EQ(g[k].pos.y, 2.07f);
                EXPECT_FLOAT_EQ(g[k].pos.z, 20.38f);
            } else {
                EXPECT_FLOAT_EQ(g[k].pos.y, KELDROSS_PARKED_Y) << "a spare digit waits below";
            }
        }
    }
    keldross_glyph letters[2];
    // With the opened flag at 1 the glyph numbers move up by 32, so letters 3 and 7 become 35 and
    // 39.
    set_letter_positions_and_values(3, 7, 1, 0.0f, 0.0f, letters);
    EXPECT_EQ(letters[0].glyph, 3 + 32);
    EXPECT_EQ(letters[1].glyph, 7 + 32);
    EXPECT_FLOAT_EQ(letters[0].pos.x, -0.14f);

    // On the screen: cells 0 to 3 of row 0 cost 0, 7, 45 and 305.
    open();
    for (s32 cell = 0; cell < 4; ++cell) {
        keldross_glyph want[4];
        const RwV3d p = keldross_cell_position(0, cell);
        set_number_positions_and_values(content::keldross_cells[cell].price, p.x, p.z, want);
        for (s32 k = 0; k < 4; ++k) {
            // Each cell owns four digits in a row, starting at 4 * cell, so cell 3 has digits 12
            // to 15. The heights are compared too, which shows whether spare digits are parked on
            // screen as well.
            EXPECT_EQ(keldross_labels.digits[4 * cell + k].glyph, want[k].glyph) << cell;
            EXPECT_FLOAT_EQ(keldross_labels.digits[4 * cell + k].pos.y, want[k].pos.y) << cell;
        }
    }
}

TEST_F(Vault, TheAmbientBagPlaysEachOf28OnceThenRefills) {
    // The bag is kept for the whole run: empty what earlier screens left in it.
    while (keldross_noises_left() > 0) p_play_random_noise();
    sounds().clear();
    for (s32 i = 0; i < 28; ++i) {
        // The function plays one noise and returns how long to wait for the next, from 480 up to
        // but not including 660.
        const f32 wait = p_play_random_noise();
        EXPECT_GE(wait, 480.0f);
        EXPECT_LT(wait, 660.0f);
    }
    std::vector<s32> heard = sounds();
    std::sort(heard.begin(), heard.end());
    // Sorting removes the random order, and equality then demands each sound exactly once: a
    // repeat would also mean one missing. The table has to be in ascending order for this to hold.
    EXPECT_EQ(heard, std::vector<s32>(std::begin(background_sounds), std::end(background_sounds)));
    EXPECT_EQ(keldross_noises_left(), 0);
    // The bag is empty here, so this call refills it and draws one straight away: 28 - 1 = 27.
    p_play_random_noise();
    EXPECT_EQ(keldross_noises_left(), 27) << "refilled with all 28";
}

} // namespace

namespace {

// From mode select through the profile gate (player 1 logged in from the card: no code asked)
// into the vault, a costume bought and opened, then out.
TEST_F(Vault, TheRoadFromModeSelectThroughACostumeAndBack) {
    const content::keldross_cell& c = content::keldross_cells[kCostumeCell];
    // Cleared first, so the mode seen after the menu choice can only have come from that choice.
    set_mode_of_play(MODE_OF_PLAY_NONE);
    gamelogic_jump(0, p_mode_select);
    ASSERT_TRUE(pass_until([] { return game_state == GAME_STATE_MODE_SELECT; }, 300));
    pass_until([] { return false; }, 60);
    // THE KELDROSS is the fifth row.
    pads("1 0 DOWN\n3 0 -\n5 0 DOWN\n7 0 -\n9 0 DOWN\n11 0 -\n13 0 DOWN\n15 0 -\n17 0 A\n19 0 -\n");
    // The gate's routine must be seen on top before the vault's, which proves the road runs
    // through it.
    ASSERT_TRUE(pass_until([] { return maintest::top_routine() == p_player_zavrit_check; }, 600));
    EXPECT_EQ(mode_of_play, u32(MODE_VAULT));
    ASSERT_TRUE(pass_until([] { return maintest::top_routine() == p_redeem_zentharo; }, 900));
    ASSERT_EQ(p1_profile_status, 1);
    ASSERT_EQ(p1_profile_slot, 1);
    // Set only now, with the gate passed and slot 1 confirmed as the profile the vault will use.
    p1_profile.coins[c.price_kind] = 1000;
    ASSERT_TRUE(pass_until([] { return keldross_intro_done() == 0 && game_state == GAME_STATE_KELDROSS; }, 300));
    // No button is pressed in these 100 passes, so the intro must still be running and the name
    // not yet shown.
    pass_until([] { return false; }, 100);
    dump("vault_title_and_intro");
    EXPECT_EQ(keldross.name_shown, 0) << "still in the intro";
    pads("1 0 A\n2 0 -\n");
    ASSERT_TRUE(pass_until([] { return keldross.name_shown == 1; }, 300));
    pass_until([] { return false; }, 40);
    dump("vault_heads_up_display");
    press("UP", 2);
    press("RIGHT");
    ASSERT_EQ(keldross.row * KELDROSS_COLUMNS + keldross.column, kCostumeCell);
    std::vector<std::string> text;
    ASSERT_TRUE(buy(nullptr, &text));
    EXPECT_EQ(text.empty(), false);
    EXPECT_EQ(prize_pictures, 1) << "the costume's picture";
    const plyr_profile& saved = on_card().profile[1];
    EXPECT_EQ(get_coffin_bit(saved.coffin_bits, kCostumeCell), 1);
    // The shift binds before the &, so this reads one bit: fighter 18's costume is bit 18 of the
    // saved mask.
    EXPECT_EQ(saved.unlocked_costumes >> c.prize_value & 1u, 1u);
    EXPECT_EQ(saved.coins[c.price_kind], 1000u - c.price);
    // Out: B, the question, A.
    pads("1 0 B\n2 0 -\n");
    pass_until([] { return false; }, 20);
    dump("vault_leave_dialog");
    pads("1 0 A\n2 0 -\n");
    ASSERT_TRUE(pass_until([] { return maintest::top_routine() == p_mode_select; }, 300));
    // The data must be gone once mode select is on top, so a later visit loads it afresh.
    EXPECT_EQ(keldross_data_loaded, 0u) << "the screen change freed the data";
}

// Last: it leaves mode select's state behind for the tests after it in the same run.
TEST_F(Vault, WithoutItsDataTheVaultGoesBackToModeSelect) {
    // The row after the five data files holds the card icon, far shorter than the records.
    language_setting = 5;
    gamelogic_jump(0, p_redeem_zentharo);
    // No button is pressed: the refused file alone must send the game back to mode select, with
    // nothing left loaded.
    ASSERT_TRUE(pass_until([] { return game_state == GAME_STATE_MODE_SELECT; }, 600));
    EXPECT_EQ(keldross_data_loaded, 0u);
}

} // namespace
