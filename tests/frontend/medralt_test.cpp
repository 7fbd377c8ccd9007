// The content gallery over the real main loop on the built disc: the endings page, a page of
// exactly 28, the cursor's moves, the pages at both ends of the vault, the full-screen picture
// (with and without one), a movie cell whose number maps to none. With GAME_TEST_DUMP=<prefix>
// it writes the grid and a full-screen picture as <prefix>gallery_*.tga.
#include "frontend/medralt.h"

#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/ending.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "persist/zentharo_data.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/movieplayer.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using maintest::run;
using maintest::run_until;
using maintest::top_routine;

std::vector<u32> g_sounds;

void dump(const char* name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

std::vector<screen_obj*> objects(u32 oid) {
    std::vector<screen_obj*> out;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<screen_obj*>(p->object)->oid == oid) out.push_back(reinterpret_cast<screen_obj*>(p->object));
    return out;
}

s32 texts(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        n += reinterpret_cast<string_obj*>(p->object)->oid == oid;
    return n;
}

// The first n cells of the given categories, in cell order.
std::vector<s32> cells_of(std::initializer_list<u32> categories, size_t n) {
    std::vector<s32> out;
    for (s32 c = 0; c < KELDROSS_CELLS && out.size() < n; ++c)
        if (std::find(categories.begin(), categories.end(), get_prize_category(c)) != categories.end()) out.push_back(c);
    return out;
}

class Gallery : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        for (plyr_profile* p : {&p1_profile, &p2_profile}) set_profile_to_default(p);
        p1_profile_status = p2_profile_status = 1;
        set_mode_of_play(MODE_CONTENT);
        menu_pad = 0;
        ASSERT_EQ(load_keldross_data(), 1);
    }
    void TearDown() override {
        gamelogic_jump(0, maintest::p_plain_screen);
        main_loop_pass();
        snd_req_set_test_hook(nullptr);
        unload_player_profiles();
        MainStartup::TearDown();
    }
    static void open_cells(const std::vector<s32>& cells) {
        for (s32 c : cells) set_coffin_bit(p1_profile.coffin_bits, c, 1);
    }
    static void enter(s32 option) {
        set_gallery_filter(option);
        gamelogic_jump(0, p_medralt_gallery);
        ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_GALLERY; }, 300));
        run(4);
    }
    // One press on the port, then the frames for its answer.
    static void press(const char* button, s32 port = 0, s32 frames = 6) {
        const std::string p = std::to_string(port);
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 " + p + " " + button + "\n3 " + p + " -\n"));
        run(frames);
    }
    static s32 moves() { return s32(std::count(g_sounds.begin(), g_sounds.end(), SND_GALLERY_MOVE)); }
};

// Player 2's controller opened it: still player 1's endings, 23 at most (never the boss's), one
// page; A replays the ending with player 2 as the one who may skip.
TEST_F(Gallery, TheEndingsPageListsPlayerOnesEndingsButTheBossesOnOnePage) {
    for (s32 f = 0; f < 24; ++f) mark_as_unlocked(&p1_profile, 4, f);
    menu_pad = 1;
    enter(1);
    EXPECT_EQ(gallery_pad, 1);
    ASSERT_EQ(num_items, 23);
    for (s32 i = 0; i < num_items; ++i) EXPECT_NE(current_page_data[i].item, 8);
    EXPECT_EQ(current_page_data[8].item, 9);
    EXPECT_TRUE(objects(OID_GALLERY_ARROW).empty()) << "no second page";
    EXPECT_EQ(objects(OID_GALLERY_THUMB).size(), 23u);
    EXPECT_EQ(texts(OID_GALLERY_TEXT), 1) << "the first ending's title";
    dump("gallery_endings");
    press("A", 0);
    EXPECT_EQ(top_routine(), p_medralt_gallery) << "player 1's press is not the gallery's";
    press("A", 1);
    ASSERT_TRUE(run_until([] { return top_routine() == p_character_ending_sequence; }, 30));
    EXPECT_EQ(char_for_ending, 0);
    EXPECT_EQ(winner_for_ending, 1);
}

TEST_F(Gallery, AnEmptyEndingsPageListsNothingWhenOnlyPlayerTwoHasEndings) {
    for (s32 f = 0; f < 24; ++f) mark_as_unlocked(&p2_profile, 4, f);
    enter(1);
    EXPECT_EQ(num_items, 0);
    press("A");
    EXPECT_EQ(top_routine(), p_medralt_gallery);
}

// Exactly 28: the right arrow, an empty next page, and back. DOWN reaches cursor 27 only when
// the page holds 28.
TEST_F(Gallery, APageOfExactly28ShowsTheArrowItsNextPageIsEmptyAndDownReaches27) {
    const std::vector<s32> cells = cells_of({0, 1}, 28);
    ASSERT_EQ(cells.size(), 28u);
    open_cells(cells);
    enter(0);
    ASSERT_EQ(num_items, 28);
    std::vector<screen_obj*> arrows = objects(OID_GALLERY_ARROW);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->x, 339);
    for (s32 i = 0; i < 6; ++i) press("RIGHT");
    press("DOWN");
    press("DOWN");
    ASSERT_EQ(cursor_pos, 20);
    press("DOWN");
    EXPECT_EQ(cursor_pos, 27);
    EXPECT_EQ(moves(), 9);
    screen_obj* cursor = objects(OID_GALLERY_CURSOR).at(0);
    EXPECT_EQ(cursor->x, 71 + 70 * 6);
    EXPECT_EQ(cursor->y, 285 - 70 * 3);
    dump("gallery_grid");

    press("R", 0, 20);
    EXPECT_EQ(gallery_page_number, 1);
    EXPECT_EQ(num_items, 0);
    EXPECT_EQ(cursor_pos, 0) << "held within the (empty) page";
    arrows = objects(OID_GALLERY_ARROW);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->x, 46) << "only the way back";
    press("R", 0, 20);
    EXPECT_EQ(gallery_page_number, 1) << "no page after an empty one";
    press("L", 0, 20);
    EXPECT_EQ(gallery_page_number, 0);
    ASSERT_EQ(num_items, 28);
    EXPECT_EQ(current_page_data[0].item, cells[0]);

    set_coffin_bit(p1_profile.coffin_bits, cells[27], 0);
    enter(0);
    ASSERT_EQ(num_items, 27);
    EXPECT_TRUE(objects(OID_GALLERY_ARROW).empty());
    for (s32 i = 0; i < 6; ++i) press("RIGHT");
    press("DOWN");
    press("DOWN");
    ASSERT_EQ(cursor_pos, 20);
    g_sounds.clear();
    press("DOWN");
    EXPECT_EQ(cursor_pos, 20) << "27 is not listed";
    EXPECT_EQ(moves(), 0);
    press("LEFT");
    EXPECT_EQ(cursor_pos, 19);
}

// The pages at both ends of the vault: back from the second page starts again at cell 0, never
// before it; at the far end the last page ends at cell 675.
TEST_F(Gallery, PagesTurnBackToTheirFirstCellAtBothEndsOfTheVault) {
    std::fill(std::begin(gallery_filter), std::end(gallery_filter), GALLERY_NO_CATEGORY);
    const s32 every[] = {0, 1, 2, 3, 4, 6, 7, 11, 12, 5};
    std::copy(std::begin(every), std::end(every), gallery_filter);
    struct ends_case {
        const char* name;
        s32 first, last; // the cells opened
        s32 first_page;  // entries on the first page
    } cases[] = {{"the start", 0, 29, 28}, {"the end", 640, 675, 28}};
    for (const ends_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(p1_profile.coffin_bits), std::end(p1_profile.coffin_bits), 0);
        for (s32 cell = c.first; cell <= c.last; ++cell) set_coffin_bit(p1_profile.coffin_bits, cell, 1);
        gallery_current_item = 0;
        ASSERT_EQ(load_current_page(), c.first_page);
        EXPECT_EQ(current_page_data[0].item, c.first);
        load_next_page();
        ASSERT_EQ(num_items, c.last - c.first + 1 - 28);
        EXPECT_EQ(current_page_data[num_items - 1].item, c.last);
        load_previous_page();
        EXPECT_GE(gallery_current_item, 0);
        ASSERT_EQ(num_items, 28);
        EXPECT_EQ(current_page_data[0].item, c.first);
        EXPECT_EQ(current_page_data[27].item, c.first + 27);
    }
    // Fewer than 28 behind the page: it starts at cell 0.
    std::fill(std::begin(p1_profile.coffin_bits), std::end(p1_profile.coffin_bits), 0);
    for (s32 cell : {3, 5, 7}) set_coffin_bit(p1_profile.coffin_bits, cell, 1);
    gallery_current_item = 4;
    move_back_one_page();
    EXPECT_EQ(gallery_current_item, 0);
}

// A cell without a picture shows only the prompts (and a fighter's biography); B goes back to
// the grid with its description.
TEST_F(Gallery, AFullScreenPictureShowsWithItsPromptsAndACellWithoutOneOnlyThePrompts) {
    const s32 absent = 643; // a fighter prize whose picture the disc does not hold
    ASSERT_EQ(get_prize_category(absent), 0u);
    const std::vector<s32> present = cells_of({0}, 1);
    open_cells({present[0], absent});
    enter(0);
    ASSERT_EQ(num_items, 2);
    for (const s32 i : {0, 1}) {
        SCOPED_TRACE(current_page_data[i].item);
        if (i == 1) press("RIGHT");
        press("A", 0, 1);
        ASSERT_TRUE(run_until([] { return !objects(OID_GALLERY_BACK).empty(); }, 120));
        run(40); // the fade from black
        EXPECT_EQ(objects(OID_GALLERY_PICTURE).size(), i == 0 ? 1u : 0u);
        EXPECT_NE(find_qxproc_pid(PID_BIO_TEXT), nullptr) << "the fighter's biography";
        EXPECT_EQ(texts(OID_GALLERY_TEXT), 0);
        if (i == 0) dump("gallery_picture");
        press("B", 0, 10);
        EXPECT_TRUE(objects(OID_GALLERY_BACK).empty());
        EXPECT_TRUE(objects(OID_GALLERY_PICTURE).empty());
        EXPECT_EQ(find_qxproc_pid(PID_BIO_TEXT), nullptr);
        EXPECT_EQ(texts(OID_GALLERY_TEXT), 1);
        EXPECT_EQ(top_routine(), p_medralt_gallery);
    }
    press("B", 0, 60);
    EXPECT_EQ(top_routine(), p_mode_select);
}

// Movie number 0 maps to no movie: the gallery starts again without playing anything.
TEST_F(Gallery, AMovieNumberMappedToNoneRestartsTheGalleryWithoutPlaying) {
    const s32 cell = 330;
    ASSERT_EQ(get_movie_number(cell), 0);
    open_cells({cell});
    enter(3);
    ASSERT_EQ(num_items, 1);
    g_sounds.clear();
    bool played = false, restarted = false;
    press("A", 0, 1);
    ASSERT_TRUE(run_until([&] {
        played = played || f_movie_playing;
        restarted = restarted || game_state == GAME_STATE_SWITCHING;
        return restarted && game_state == GAME_STATE_GALLERY;
    }, 200));
    EXPECT_FALSE(played);
    EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), SND_GALLERY_CHOOSE), 0);
    EXPECT_EQ(top_routine(), p_medralt_gallery);
    EXPECT_EQ(num_items, 1);
}

} // namespace
