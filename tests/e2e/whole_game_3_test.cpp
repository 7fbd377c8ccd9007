// The whole game, stage 3: from power-on on the cards stage 2 leaves (TORVIN and MAELIS on slot
// A), over the real main loop with a reactive pad driver: TORVIN logs in by code, climbs all
// eleven rungs of the arcade ladder (each computer fight ended by lowering the opponent's life,
// the one seam; the mini-games the interval brings are played by input), skips the champion
// screen, the ending and the credits once each is up, buys a picture in the vault, sees it and
// replays the ending in the gallery, plays the content menu's movie and its notice, erases MAELIS
// through the profile screens and waits on mode select for the attract mode. Then the built game
// starts again on the same cards (tests/e2e/data/stage3_restart.pad): the loaded-profiles screen,
// the log-in by code and the profile as saved. With E2E_PRESET=1 the stage writes the contract
// card itself. GAME_TEST_DUMP=<prefix> dumps frames at each step and the restart's screenshots;
// E2E_TRACE=1 prints the progress every 500 passes.
#include "content/card_image.h"
#include "content/keldross_data.h"
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "frontend/attract.h"
#include "frontend/ending.h"
#include "frontend/fight_screens.h"
#include "frontend/hagvornek.h"
#include "frontend/ladder.h"
#include "frontend/lirvaskek.h"
#include "frontend/medralt.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_menu.h"
#include "persist/settings.h"
#include "persist/zentharo_data.h"
#include "persist/zentharo_vault.h"
#include "platform/card/CardHost.h"
#include "platform/pad/PadHost.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/RunGame.h"
#include "tests/support/StderrFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kCards = GAME_BUILD_DIR "/e2e/stage3/cards";

// The contract's codes, as symbols (persist/plyrprofile_zavrit.cpp's button table).
constexpr u8 kTorvinCode[PROFILE_CODE_BYTES] = {1, 4, 3, 2, 11, 10};  // UP RIGHT DOWN LEFT A B
constexpr u8 kMaelisCode[PROFILE_CODE_BYTES] = {12, 9, 5, 8, 7, 6};   // X Y L R Z L2
const char* const kTorvinButtons[PROFILE_CODE_BYTES] = {"UP", "RIGHT", "DOWN", "LEFT", "A", "B"};

// The card stage 2 leaves, for a stage run on its own.
void write_contract_card() {
    mc_data_image image = content::sample_card_image(2);
    set_gsettings_to_default(&image.settings);
    image.settings.mini_game_interval = 3;
    struct who {
        const char* name;
        u8 icon;
        const u8* code;
    };
    const who people[2] = {{"TORVIN", 0, kTorvinCode}, {"MAELIS", 1, kMaelisCode}};
    for (s32 i = 0; i < 2; ++i) {
        plyr_profile& p = image.profile[i];
        const u32 id = p.identifier;
        set_profile_to_default(&p);
        copy_profile_name(p.name, people[i].name);
        std::memcpy(p.code, people[i].code, PROFILE_CODE_BYTES);
        p.icon = people[i].icon;
        p.identifier = id;
        p.valid = 1;
    }
    set_image_checksum(&image);
    fs::remove_all(kCards);
    std::string error;
    ASSERT_TRUE(content::write_card_image(kCards, 0, image, &error)) << error;
}

mc_data_image card_now() {
    mc_data_image image{};
    bool ok = false;
    std::string error;
    EXPECT_TRUE(content::read_card_image(kCards, 0, &image, &ok, &error)) << error;
    EXPECT_TRUE(ok) << "the card's checksum";
    return image;
}

std::string tail(const std::string& s, size_t n = 2500) { return s.substr(s.size() > n ? s.size() - n : 0); }

// The game's standard error into a file for the whole run, so that each step can read the log.
struct LogTap : StderrFile {
    LogTap() : StderrFile("e2e3_log") {}
};

qxproc_code top() {
    qxproc* p = find_qxproc_pid(PID_TOP);
    return p ? p->code : nullptr;
}

bool fading() { return qxitem_get(&fade_box_item) != nullptr; }

s32 screen_objects(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        n += reinterpret_cast<screen_obj*>(p->object)->oid == oid;
    return n;
}

bool shows_text(u32 oid, const char* text) {
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
        const auto* o = reinterpret_cast<const string_obj*>(p->object);
        if (o->oid == oid && std::strcmp(o->string.text, text) == 0) return true;
    }
    return false;
}

// The stage over one start-up: SetUp mounts the stage's cards, TestBody plays the stage.
class Stage3 : public maintest::MainStartup {
  public:
    void TestBody() override;
    void SetUp() override {
        MainStartup::SetUp();
        if (const char* p = std::getenv("E2E_PRESET"); p && std::string(p) == "1") write_contract_card();
        ASSERT_TRUE(fs::exists(fs::path(kCards) / "card-a"))
            << "no cards at " << kCards << ": run stage 2 first, or set E2E_PRESET=1";
        card::test_reset();
        card::set_root(kCards);
    }
    void TearDown() override {
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        MainStartup::TearDown();
        card::test_reset();
        card::set_root("");
    }

    // One main-loop pass, with the frame dump and the mini-games' own input.
    void pass() {
        main_loop_pass();
        ++frame_;
        if (std::getenv("E2E_TRACE") && frame_ % 500 == 0)
            std::printf("[stage 3] frame %lld: state %d, rung %d, fight_on %d, lives %.2f %.2f, round %d, wins %d %d\n",
                        static_cast<long long>(frame_), game_state, curr_ladder_pos, fight_on, double(p1_life),
                        double(p2_life), round_number, p1_wins, p2_wins),
                std::fflush(stdout);
        // The strength test: mash A while the bars are up.
        if (hagvorn_game && game_state == GAME_STATE_HAGVORN) {
            if (!mashing_) pad_test_set_script(std::string(maintest::kIdlePads) + mash_script());
            mashing_ = true;
        } else if (mashing_) {
            mashing_ = false;
            pad_test_set_script(maintest::kIdlePads);
        }
    }
    static std::string mash_script() {
        std::string s;
        for (s32 f = 1; f < 3000; f += 2) s += std::to_string(f) + " 0 A\n" + std::to_string(f + 1) + " 0 -\n";
        return s;
    }
    bool until(const std::function<bool()>& done, s32 max) {
        for (s32 i = 0; i < max; ++i) {
            if (done()) return true;
            pass();
        }
        return done();
    }
    void run(s32 n) {
        for (s32 i = 0; i < n; ++i) pass();
    }
    // One press on port 0, then the frames for the screen to take it.
    void press(const char* button, s32 after = 10) {
        ASSERT_TRUE(pad_test_set_script(std::string(maintest::kIdlePads) + "1 0 " + button + "\n3 0 -\n"));
        run(3 + after);
    }
    void dump(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        grab_frame("stage3_" + name, &rgb, &w, &h);
    }
    std::string why() const { return "\n--- log tail ---\n" + tail(log_->text()); }

    // A list menu ready for input: on top, no fade, the controllers on.
    static bool menu_ready(s32 menu) {
        return menu_on && get_active_menu_id() == menu && !fading() && !disable_controllers;
    }
    // Moves the menu's cursor to the row and accepts it with A.
    void choose(s32 menu, s32 row, const char* what) {
        ASSERT_TRUE(until([&] { return menu_ready(menu); }, 1500)) << what << ": the menu never came up" << why();
        run(20);
        for (s32 tries = 0; tries < 20 && main_menu_tbl[menu].cursor_row != row; ++tries)
            press(main_menu_tbl[menu].cursor_row < row ? "DOWN" : "UP", 12);
        ASSERT_EQ(main_menu_tbl[menu].cursor_row, row) << what << why();
        press("A", 10);
    }
    bool on_mode_select() { return game_state == GAME_STATE_MODE_SELECT && menu_ready(MENU_MODE_SELECT); }

    // Power-on through the card's screens, the movies and the title to mode select: START
    // whenever the screen has not yet reached it.
    void power_on_to_mode_select() {
        ASSERT_EQ(start_with_boot_screens(), 1) << startup_output_;
        for (s32 i = 0; i < 120 && !on_mode_select(); ++i) {
            if (until([&] { return on_mode_select(); }, 25)) break;
            if (game_state != GAME_STATE_MODE_SELECT) press("START", 2);
        }
        ASSERT_TRUE(until([&] { return on_mode_select(); }, 600)) << "power-on never reached mode select" << why();
    }

    // On mode select: L, then the code.
    void log_in_torvin() {
        run(30);
        press("L", 40);
        for (const char* b : kTorvinButtons) press(b, 8);
        ASSERT_TRUE(until([] { return p1_profile_status == 1; }, 400)) << "TORVIN's log-in" << why();
        EXPECT_STREQ(p1_profile.name, "TORVIN");
        EXPECT_TRUE(log_->has("profile: player 1 logged in as TORVIN\n"));
        run(60);
    }

    // The arcade from mode select to the credits' end on mode select.
    void arcade() {
        choose(MENU_MODE_SELECT, 0, "ARCADE");
        ASSERT_TRUE(until([] { return top() == p_pselect; }, 1500)) << "player select" << why();
        dump("pselect");
        // A on the first cell until the ladder screen takes over.
        for (s32 i = 0; i < 40 && top() == p_pselect; ++i) press("A", 30);
        ASSERT_EQ(top(), p_ladder_select) << "the ladder screen after the choice" << why();
        fighter_ = p1_char;
        const u32 coins_before = total_coins();
        s32 rung_wins = 0, mini_games = 0;
        bool in_mini = false;
        qxproc_code last = nullptr;
        for (s32 f = 0; f < 60000 && top() != p_champion_screen; ++f) {
            pass();
            const qxproc_code now = top();
            if (now == p_ladder_select && last != now) {
                ladder_rungs_seen_.push_back(curr_ladder_pos);
                if (curr_ladder_pos == 0 && rung_wins == 0) dump("ladder_rung0");
            }
            last = now;
            const bool mini = hagvorn_game || lirvask_game;
            if (mini && !in_mini) ++mini_games;
            in_mini = mini;
            // The seam: the computer's life falls to nothing once the round is fought.
            if (fight_on == 1 && !f_round_over && p2_life > 0.0f) {
                if (++fought_ == 30) {
                    if (rung_wins == 0 && round_number == 1) dump("fight_rung0");
                    adjust_p2_life(-p2_life);
                }
            } else {
                fought_ = 0;
            }
        }
        ASSERT_EQ(top(), p_champion_screen) << "the ladder never finished; rungs seen " << ladder_rungs_seen_.size() << why();
        rungs_ = s32(ladder_rungs_seen_.size());
        mini_games_ = mini_games;
        coins_won_ = total_coins() - coins_before;
        // The champion screen, the ending and the credits, each skipped once it may be.
        ASSERT_TRUE(until([] { return champion_skip_enable != 0; }, 1500)) << "champion screen" << why();
        run(30);
        dump("champion");
        press("START", 5);
        ASSERT_TRUE(until([] { return ending_skip_enable != 0; }, 1500)) << "ending" << why();
        run(60);
        dump("ending");
        press("START", 5);
        ASSERT_TRUE(until([] { return credits_skip_enable != 0; }, 2000)) << "credits" << why();
        run(90);
        dump("credits");
        press("START", 5);
        ASSERT_TRUE(until([&] { return on_mode_select(); }, 1500)) << "mode select after the credits" << why();
    }
    // THE KELDROSS: the first picture of row 0 that costs something TORVIN can pay, bought and
    // opened; then out to mode select.
    void vault() {
        const plyr_profile& p = p1_profile;
        for (s32 c = 0; c < KELDROSS_COLUMNS && cell_ < 0; ++c) {
            const content::keldross_cell& k = content::keldross_cells[c];
            if (k.prize_kind == 0 && k.price > 0 && k.price_kind < NUM_COIN_KINDS && p.coins[k.price_kind] >= k.price &&
                gallery_page_of(k.category) >= 0 && !get_coffin_bit(p.coffin_bits, c))
                cell_ = c;
        }
        ASSERT_GE(cell_, 0) << "no picture in row 0 that TORVIN's coins pay for";
        const content::keldross_cell& k = content::keldross_cells[cell_];
        const u32 kind = k.price_kind, coins_before = p.coins[kind];
        choose(MENU_MODE_SELECT, 4, "THE KELDROSS");
        ASSERT_TRUE(until([] { return top() == p_redeem_zentharo && game_state == GAME_STATE_KELDROSS && keldross_intro_done() == 0; },
                          3000))
            << "the vault's intro" << why();
        run(100);
        dump("vault_intro");
        press("A", 5);
        ASSERT_TRUE(until([] { return keldross.name_shown == 1; }, 600)) << "the vault's heads-up display" << why();
        run(40);
        for (s32 i = 0; i < cell_; ++i) press("RIGHT", 8);
        ASSERT_EQ(keldross.row * KELDROSS_COLUMNS + keldross.column, cell_) << why();
        run(30);
        dump("vault_cell");
        ASSERT_TRUE(pad_test_set_script(std::string(maintest::kIdlePads) + "1 0 A\n3 0 -\n12 0 A\n14 0 -\n"));
        ASSERT_TRUE(until([] { return screen_objects(OID_PRIZE_PICTURE) > 0; }, 900)) << "the prize never showed" << why();
        run(20);
        dump("vault_prize");
        press("A", 5);
        ASSERT_TRUE(until([] { return keldross.hide_current_labels == 0; }, 900)) << "back to browsing" << why();
        run(30);
        EXPECT_EQ(p.coins[kind], coins_before - k.price) << "the price paid";
        EXPECT_EQ(get_coffin_bit(p.coffin_bits, cell_), 1);
        {
            const plyr_profile& saved = card_now().profile[0];
            EXPECT_EQ(get_coffin_bit(saved.coffin_bits, cell_), 1) << "the prize on the card";
            EXPECT_EQ(saved.coins[kind], coins_before - k.price) << "the coins on the card";
            // The card's record is a copy: is_mark_as_unlocked answers only for the two players'
            // records, so the bit is read from the word itself.
            EXPECT_TRUE(saved.unlocked_endings >> fighter_ & 1u) << "the arcade's ending on the card";
        }
        press("B", 20);
        press("A", 5);
        ASSERT_TRUE(until([&] { return on_mode_select(); }, 1500)) << "mode select after the vault" << why();
    }
    // The content menu's page listing a vault category, -1 for none.
    static s32 gallery_page_of(u32 category) {
        switch (category) {
        case 0: case 1: return 0;
        case 2: return 2;
        case 3: case 6: return 3;
        case 12: case 11: case 7: case 4: return 4;
        default: return -1;
        }
    }
    bool in_gallery() { return game_state == GAME_STATE_GALLERY && !fading(); }
    // MEDRALT: the bought picture full screen, the ending replayed and skipped back, the movie
    // and the notice.
    void gallery() {
        // Each gallery page, movie and notice goes back to mode select's content menu.
        const auto in_content_menu = [] { return game_state == GAME_STATE_MODE_SELECT && menu_ready(MENU_MEDRALT); };
        const s32 page = gallery_page_of(content::keldross_cells[cell_].category);
        choose(MENU_MODE_SELECT, 7, "MEDRALT");
        choose(MENU_MEDRALT, page, "the prize's page");
        ASSERT_TRUE(until([&] { return in_gallery(); }, 1500)) << "the prize's gallery page" << why();
        run(30);
        EXPECT_TRUE(log_->has("gallery: page 0 of the prizes lists ")) << why();
        ASSERT_GE(num_items, 1);
        EXPECT_EQ(current_page_data[0].item, cell_) << "the bought picture first";
        dump("gallery_prizes");
        press("A", 5);
        ASSERT_TRUE(until([&] { return log_->has("gallery: the picture of cell " + std::to_string(cell_) + "\n"); }, 600))
            << "the full-screen picture" << why();
        ASSERT_TRUE(until([] { return screen_objects(OID_GALLERY_BACK) > 0 && !fading(); }, 600)) << "the picture shown" << why();
        EXPECT_EQ(screen_objects(OID_GALLERY_PICTURE) > 0, true) << "the bought picture";
        run(30);
        dump("gallery_picture");
        press("B", 5);
        until([] { return screen_objects(OID_GALLERY_BACK) == 0 && !fading(); }, 300);
        run(20);
        ASSERT_TRUE(in_gallery()) << "back from the picture" << why();
        run(20);
        press("B", 5);
        ASSERT_TRUE(until(in_content_menu, 1500)) << "the content menu after the prizes" << why();

        const size_t before_ending = log_->text().size();
        choose(MENU_MEDRALT, 1, "ENDINGS");
        ASSERT_TRUE(until([&] { return in_gallery(); }, 1500)) << "the endings page" << why();
        run(30);
        EXPECT_TRUE(log_->has("gallery: page 0 of the endings lists 1\n", before_ending)) << why();
        dump("gallery_endings");
        press("A", 5);
        ASSERT_TRUE(until([] { return ending_skip_enable != 0; }, 1500)) << "the replayed ending" << why();
        EXPECT_TRUE(log_->has("gallery: the ending of fighter " + std::to_string(fighter_) + "\n", before_ending)) << why();
        run(60);
        dump("gallery_ending_replay");
        press("START", 5);
        ASSERT_TRUE(until([&] { return in_gallery(); }, 1500)) << "the skip back into the gallery" << why();
        EXPECT_EQ(log_->text().find("credits: rolling\n", before_ending), std::string::npos) << "a replay ends in the gallery";
        run(20);
        press("B", 5);
        ASSERT_TRUE(until(in_content_menu, 1500)) << "the content menu after the endings" << why();

        // The movie row: START skips it once it plays.
        const auto movies = [&] {
            const std::string t = log_->text();
            s32 n = 0;
            for (size_t at = t.find("vdisp_init("); at != std::string::npos; at = t.find("vdisp_init(", at + 1)) ++n;
            return n;
        };
        const s32 movies_before = movies();
        choose(MENU_MEDRALT, 5, "the movie");
        ASSERT_TRUE(pad_test_set_script(std::string(maintest::kIdlePads) + "60 0 START\n62 0 -\n"));
        ASSERT_TRUE(until(in_content_menu, 4000)) << "the content menu after the movie" << why();
        EXPECT_EQ(movies(), movies_before + 1) << "the movie played";

        // The notice.
        choose(MENU_MEDRALT, 6, "the notice");
        ASSERT_TRUE(until([] { return screen_objects(0x2086) > 0; }, 600)) << "the notice" << why();
        run(60);
        dump("gallery_notice");
        ASSERT_TRUE(until(in_content_menu, 1500)) << "the content menu after the notice" << why();
        run(20);
        press("B", 10);
        ASSERT_TRUE(until([&] { return on_mode_select(); }, 600)) << "back to the mode list" << why();
    }

    // PROFILE: MAELIS erased through the erase screen and its confirmation.
    void erase_maelis() {
        choose(MENU_MODE_SELECT, 5, "PROFILE");
        const auto on_menu = [] { return screen_objects(OID_PROFILE_MENU) > 0 && !fading(); };
        ASSERT_TRUE(until(on_menu, 1500)) << "the profile menu" << why();
        run(45);
        dump("profile_menu");
        press("DOWN", 12);
        press("DOWN", 12);
        press("A", 10);
        ASSERT_TRUE(until([] { return screen_objects(OID_ERASE_BACKGROUND) > 0 && !fading(); }, 900))
            << "the erase screen" << why();
        run(60);
        for (s32 i = 0; i < 8 && !shows_text(OID_SHOWN_PROFILE, "MAELIS"); ++i) press("RIGHT", 15);
        ASSERT_TRUE(shows_text(OID_SHOWN_PROFILE, "MAELIS")) << "MAELIS on the erase screen" << why();
        dump("erase_maelis");
        press("A", 10);
        ASSERT_TRUE(until([] { return screen_objects(OID_ERASE_CONFIRM) > 0; }, 300)) << "the confirmation" << why();
        run(45);
        dump("erase_confirmation");
        press("A", 10);
        ASSERT_TRUE(until([] { return screen_objects(OID_ERASE_CONFIRM) == 0 &&
                                      screen_objects(OID_ERASE_BACKGROUND) > 0 && !fading() && mcard_msg_active == 0; },
                          900))
            << "back on the erase screen" << why();
        run(30);
        const mc_data_image card = card_now();
        EXPECT_STREQ(card.profile[0].name, "TORVIN");
        EXPECT_EQ(card.profile[1].valid, 0u) << "MAELIS erased";
        EXPECT_EQ(storage_status[0].profile_count, 1);
        for (s32 i = 0; i < 6 && !on_mode_select(); ++i) {
            press("B", 10);
            until([&] { return on_mode_select(); }, 200);
        }
        ASSERT_TRUE(on_mode_select()) << "mode select after the profile screens" << why();
    }

    static u32 total_coins() {
        u32 n = 0;
        for (u32 c : p1_profile.coins) n += c;
        return n;
    }

    std::unique_ptr<LogTap> log_;
    s64 frame_ = 0;
    bool mashing_ = false;
    s32 fought_ = 0;
    s32 fighter_ = -1, rungs_ = 0, mini_games_ = 0, cell_ = -1;
    u32 coins_won_ = 0;
    std::vector<s32> ladder_rungs_seen_;
};

void Stage3::TestBody() {
    const auto t0 = std::chrono::steady_clock::now();
    log_ = std::make_unique<LogTap>();
    ASSERT_NO_FATAL_FAILURE(power_on_to_mode_select());
    ASSERT_NO_FATAL_FAILURE(log_in_torvin());
    const plyr_profile before = p1_profile;

    // ---- ARCADE ----
    ASSERT_NO_FATAL_FAILURE(arcade());
    EXPECT_EQ(rungs_, NUM_LADDER_RUNGS) << "every rung's screen once";
    const std::string log = log_->text();
    EXPECT_NE(log.find("champion: fighter " + std::to_string(fighter_)), std::string::npos) << why();
    EXPECT_NE(log.find("ending: fighter " + std::to_string(fighter_) + "\n"), std::string::npos) << why();
    EXPECT_NE(log.find("credits: rolling\n"), std::string::npos) << why();
    EXPECT_GT(coins_won_, 0u) << "the ladder's awards";
    EXPECT_EQ(p1_profile_status, 1) << "TORVIN still logged in";
    EXPECT_TRUE(is_mark_as_unlocked(&p1_profile, UNLOCK_ENDINGS, fighter_));
    EXPECT_EQ(p1_profile.ladders_completed, before.ladders_completed + 1);
    EXPECT_TRUE(card_now().profile[0].unlocked_endings >> fighter_ & 1u) << "the ending saved, after the credits";
    const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    std::printf("[stage 3] arcade done after %.1f s, %lld frames, %d mini-games, %u coins won\n", seconds(),
                static_cast<long long>(frame_), mini_games_, coins_won_);

    // ---- THE KELDROSS, MEDRALT, PROFILE ----
    ASSERT_NO_FATAL_FAILURE(vault());
    ASSERT_NO_FATAL_FAILURE(gallery());
    const plyr_profile played = p1_profile; // the profile screens log TORVIN out
    ASSERT_NO_FATAL_FAILURE(erase_maelis());

    // ---- the idle time-out ----
    const s64 idle_from = frame_;
    ASSERT_TRUE(pad_test_set_script(maintest::kIdlePads));
    ASSERT_TRUE(until([] { return top() == p_attract_mode; }, 4000)) << "the idle time-out" << why();
    EXPECT_GE(frame_ - idle_from, s64(MSEL_TIMEOUT_TICKS) - 60);
    run(120);
    dump("attract");
    std::printf("[stage 3] in-process part done after %.1f s, %lld frames\n", seconds(), static_cast<long long>(frame_));
    const plyr_profile saved = card_now().profile[0];
    const game_settings_rec settings = card_now().settings;
    EXPECT_EQ(std::memcmp(saved.coins, played.coins, sizeof saved.coins), 0) << "the coins as played";
    EXPECT_EQ(std::memcmp(saved.coffin_bits, played.coffin_bits, sizeof saved.coffin_bits), 0) << "the vault cell";
    EXPECT_EQ(saved.unlocked_endings, played.unlocked_endings) << "the ending";
    EXPECT_EQ(saved.ladders_completed, played.ladders_completed);
    log_.reset();

    // ---- the built game again on the same cards ----
    std::string templ = (fs::temp_directory_path() / "e2e_stage3XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path work = templ;
    const char* dump_prefix = std::getenv("GAME_TEST_DUMP");
    const fs::path shots = dump_prefix ? fs::path(std::string(dump_prefix) + "stage3_restart") : work / "shots";
    const auto r0 = std::chrono::steady_clock::now();
    const GameRun run = run_game(work, {"--headless", "--cards", kCards, "--frames", "1400", "--input",
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/stage3_restart.pad",
                                        "--seed", "77", "--screenshot-every", "300", shots.string()});
    std::printf("[stage 3] restart run %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count());
    ASSERT_EQ(run.status, 0) << tail(run.err);
    const std::string& out = run.err;
    char line[512];
    std::snprintf(line, sizeof line,
                  "settings: read from card A: difficulty %d, %d rounds to win, round time %d, a mini-game every %d matches, gore %d\n",
                  settings.difficulty, settings.rounds_to_win, settings.round_time, settings.mini_game_interval,
                  settings.gore_level);
    const size_t at_settings = out.find(line);
    EXPECT_NE(at_settings, std::string::npos) << "the settings as saved: " << line << tail(out);
    EXPECT_EQ(settings.mini_game_interval, 3) << "the contract's interval";
    const size_t at_profiles = out.find("loaded profiles: slot A holds 1: TORVIN\n");
    EXPECT_NE(at_profiles, std::string::npos) << "the loaded-profiles screen" << tail(out);
    const size_t at_login = out.find("profile: player 1 logged in as TORVIN\n");
    ASSERT_NE(at_login, std::string::npos) << "the pad file no longer lines up with the screens" << tail(out);
    EXPECT_LT(at_profiles, at_login);
    s32 cells = 0;
    for (s32 n = 0; n < NUM_COFFIN_BITS; ++n) cells += get_coffin_bit(saved.coffin_bits, n);
    EXPECT_GE(cells, 1);
    std::snprintf(line, sizeof line,
                  "profile: TORVIN: coins %u %u %u %u %u %u; %d vault cells opened; endings 0x%x; %u ladders; "
                  "strength level %d, shell level %d, training %d\n",
                  saved.coins[0], saved.coins[1], saved.coins[2], saved.coins[3], saved.coins[4], saved.coins[5], cells,
                  saved.unlocked_endings, saved.ladders_completed, s32(saved.strength_level), s32(saved.shell_level),
                  s32(saved.quest_training));
    EXPECT_NE(out.find(line, at_login), std::string::npos) << "the profile as saved: " << line << tail(out);
    const size_t fps = out.find("frames per second");
    EXPECT_NE(fps, std::string::npos);
    if (fps != std::string::npos) std::printf("[stage 3] %s\n", out.substr(out.rfind("game: ", fps), fps + 17 - out.rfind("game: ", fps)).c_str());
    EXPECT_TRUE(fs::exists(shots / "frame_000600.tga")) << "the screenshots";
    fs::remove_all(work);
}

} // namespace

// Every stage is a plain test of the suite WholeGame, each over its own fixture object.
TEST(WholeGame, Stage3_ArcadeVaultGalleryAttractRestart) {
    Stage3 g;
    g.SetUp();
    if (!::testing::Test::HasFatalFailure()) g.TestBody();
    g.TearDown();
}
