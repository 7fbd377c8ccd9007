// Player select over the real main loop after the real start-up, with scripted controllers; and
// its tables against the fighter table and the built disc.
#include "frontend/pselect.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/modeselect.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect_bio.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "platform/pad/PadHost.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "tests/frontend/PselectFixture.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The words of gp_data hold one unlock bit per id, so bit(10) in the first word opens fighter 10.
// The shift needs n between 0 and 31.
constexpr u32 bit(s32 n) {
    return 1u << n;
}

using pseltest::count_of;
using pseltest::sounds;

// ---- tables ----

TEST(PselectTables, GridRowsNameEveryFighterOnceWithItsBiography) {
    // Sets drop duplicates, so a size of 21 after the loop means that no two cells share a fighter
    // or a biography.
    std::set<s32> fighters, bios;
    for (s32 cell = 0; cell < NUM_PSEL_CELLS; ++cell) {
        SCOPED_TRACE(cell);
        const char_data_row& r = char_data_tbl[cell];
        ASSERT_NE(plyr_table_row_of(r.fighter), nullptr);
        // Ids 0 to 21 without 8 are 21 values. Together with the count of distinct fighters below,
        // these two bounds leave no gap in the grid.
        EXPECT_NE(r.fighter, 8) << "the boss has no cell";
        EXPECT_LT(r.fighter, 22) << "the hidden fighters have no cell";
        fighters.insert(r.fighter);
        bios.insert(r.bio);
        // The grid is three cells wide and y grows upwards, so rows go down by subtraction: cell
        // 20 is column 2 of row 6, at x 348 and y 85.
        EXPECT_EQ(r.x, 240 + 54 * (cell % 3));
        EXPECT_EQ(r.y, 385 - 50 * (cell / 3));
        ASSERT_NE(r.alt_section, nullptr);
        // Only the high 16 bits have to agree; the low halves may differ.
        EXPECT_EQ(r.alt_lower >> 16, r.alt_upper >> 16);
        // Line 0 and 1 of the biography are the fighter's name.
        std::string name = get_string_ext(pselect_lang_tbl, pselect_lang_size, r.bio * 22);
        // A biography takes 22 consecutive strings, so its index times 22 is its first line. A
        // one-word name has a single space as its second line, which must not be joined on or the
        // comparison with display_name fails.
        const std::string second = get_string_ext(pselect_lang_tbl, pselect_lang_size, r.bio * 22 + 1);
        if (second != " ") name += " " + second;
        EXPECT_EQ(name, plyr_table_row_of(r.fighter)->display_name);
    }
    EXPECT_EQ(fighters.size(), 21u);
    EXPECT_EQ(bios.size(), 21u);
    EXPECT_EQ(bios.count(17), 0u) << "biography 17 is the hidden fighter 22's";
    // The row after the last cell ends the table with a fighter id that stands for none.
    EXPECT_EQ(char_data_tbl[NUM_PSEL_CELLS].fighter, PLYR_NO_FIGHTER);
    // 22 biographies of 22 lines make 484 strings: the 21 on the grid and number 17, which starts
    // at string 374.
    EXPECT_EQ(pselect_lang_size, 484);
    EXPECT_STREQ(get_string_ext(pselect_lang_tbl, pselect_lang_size, 17 * 22),
                 plyr_table_row_of(22)->display_name);
    // A negative entry ends the wait table. Its 18 waits add up to 221 ticks; the random pick test
    // below counts 18 steps and runs 300 passes to cover them, so a longer table means changing
    // both.
    s32 waits = 0, total = 0;
    for (; rnd_sleep_tbl_1[waits] >= 0; ++waits) total += rnd_sleep_tbl_1[waits];
    EXPECT_EQ(waits, 18);
    EXPECT_EQ(total, 8 * 12 + 10 + 10 + 15 + 20 + 30 + 40);
}

// Line 21 (the difficulty) is read as a biography line: the title table covers it (it once had
// 21 entries) and it is no title.
TEST(PselectTables, TitleLinesCoverEveryBiographyLine) {
    // sizeof counts bytes, which equals the number of entries only while an entry is one byte
    // wide.
    EXPECT_EQ(sizeof bio_title_line_list, size_t(PSEL_BIO_LINES));
    for (s32 line = 0; line < PSEL_BIO_LINES; ++line)
        EXPECT_EQ(bio_title_line_list[line], line == 2 || line == 6 || line == 10 || line == 14 || line == 20)
            << line;
}

TEST(PselectTables, LockTests) {
    // The unlock words are global and outlive the test, so they are put back at the end. The
    // checks in between are EXPECTs, which do not return early and so cannot skip that step.
    const u32 saved[3] = {gp_data[0], gp_data[1], gp_data[2]};
    struct {
        u32 fighters, costumes, arenas;
        s32 id, alt;
        s32 locked;
    } fighter_cases[] = {
        {0, 0, 0, 0, 0, 0},   {0, 0, 0, 1, 0, 1},    {bit(1), 0, 0, 1, 0, 0},
        {0, 0, 0, 21, 0, 0},  {0, 0, 0, 22, 0, 1},   {0, 0, 0, -1, 0, 1},
        {~0u, 0, 0, 25, 0, 1}, {~0u, 0, 0, 24, 0, 0}, {0, 0, 0, 0, 1, 1},
        {0, bit(0), 0, 0, 1, 0},
    };
    // Fighters 0 and 21 are open with no bit set, while 1 and 22 need their own. With every bit
    // set 24 opens but 25 stays locked, and -1 counts as locked too. A costume has its own word:
    // fighter 0 is open, yet his alternate needs bit 0 of the second.
    for (const auto& c : fighter_cases) {
        gp_data[0] = c.fighters, gp_data[1] = c.costumes, gp_data[2] = c.arenas;
        EXPECT_EQ(is_char_locked(c.id, c.alt), c.locked) << c.id << " alt " << c.alt;
    }
    struct {
        u32 arenas;
        s32 arena, locked;
    } arena_cases[] = {{0, 0, 0}, {0, 2, 1}, {bit(2), 2, 0}, {0, 13, 0}, {0, 25, 1},
                       {bit(25), 25, 0}, {~0u, 26, 1}, {~0u, -1, 1}};
    // Arenas 0 and 13 are open by default, 2 and 25 need their bit. 26 and -1 stay locked with all
    // bits set, so the range has to be tested as well as the bit.
    for (const auto& c : arena_cases) {
        gp_data[2] = c.arenas;
        EXPECT_EQ(is_bgnd_locked(c.arena), c.locked) << c.arena;
    }
    std::memcpy(gp_data, saved, sizeof saved);
}

// Directions 0 left, 1 right, 2 up, 3 down. By default cells 12 to 20 are locked.
TEST(PselectTables, StepsPassOverLockedCells) {
    const u32 saved = gp_data[0];
    // The unlocked masks go by fighter id, but from and to are cell numbers. Bit 17 alone gives no
    // step right from cell 12, and adding bit 7 makes 14 reachable past the locked 13, so cell 14
    // holds fighter 7. A result of -1 means no open cell lies that way; a step right does not run
    // on into the next row.
    struct {
        const char* what;
        u32 unlocked;
        s32 from, direction, to;
    } cases[] = {
        {"up on the top row", 0, 1, 2, -1},
        {"up", 0, 4, 2, 1},
        {"up over two locked cells", bit(10), 18, 2, 9},
        {"right with locked neighbours", bit(17), 12, 1, -1},
        {"right over a locked cell", bit(17) | bit(7), 12, 1, 14},
        {"left on the left column", 0, 3, 0, -1},
        {"down into locked rows only", 0, 9, 3, -1},
        {"down on the bottom row", bit(10) | bit(16), 18, 3, -1},
        {"down", 0, 2, 3, 5},
    };
    // Going up from 18 tries 15 and 12, both locked, and lands on 9. Going down from 9 meets only
    // locked cells and gives -1.
    for (const auto& c : cases) {
        gp_data[0] = c.unlocked;
        EXPECT_EQ(psel_step_cell(c.from, c.direction), c.to) << c.what;
    }
    gp_data[0] = saved;
}

// ---- the screen over the main loop ----

class PlayerSelect : public pseltest::PselectScreen {
  protected:
    void before_start() override {
        current_bet = 0;
        // The structure is cleared before its pointer is set; the other way round the profile
        // would be wiped again. The missions test fills p1_profile and expects the quest to read
        // and reset that same profile.
        journey_data = {};
        journey_data.quest_profile = &p1_profile; // as the quest's profile gate leaves it
    }
    static qxproc_code top_routine() {
        qxproc* p = find_qxproc_pid(PID_TOP);
        // With no top process the result is null, so a comparison with a screen's routine is
        // simply false and a wait goes on.
        return p ? p->code : nullptr;
    }
    // The texts of an object id, top first.
    static std::vector<string_obj*> texts(u32 oid) {
        std::vector<string_obj*> out;
        for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n)) {
            auto* s = reinterpret_cast<string_obj*>(n->object);
            if (s && s->oid == oid) out.push_back(s);
        }
        // The list order need not be the order on screen, so the texts are sorted by falling y.
        // The pointers lead to live objects and should be used before the main loop runs again.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->y > b->y; });
        return out;
    }
};

TEST_F(PlayerSelect, MovesAreLockedForFiveTicksAndStopAtTheEdge) {
    open(MODE_VERSUS, true, true);
    EXPECT_EQ(p1_pos, 0);
    EXPECT_EQ(p2_pos, 2);
    // Right, and right again two ticks later (ignored); up on the top row does nothing.
    pads("1 0 RIGHT\n2 0 -\n3 0 RIGHT\n4 0 -\n5 1 UP\n6 1 -\n");
    // A script line gives the pass, the pad and the buttons held from then on, with - for none.
    // The second RIGHT comes at pass 3, inside the lock begun at pass 1, so player 1 ends on cell
    // 1 and not 2. The refused UP makes no cursor sound either.
    run(8);
    EXPECT_EQ(p1_pos, 1);
    EXPECT_EQ(count_of(SND_PSEL_CURSOR_P1), 1);
    EXPECT_EQ(p2_pos, 2);
    EXPECT_EQ(count_of(SND_PSEL_CURSOR_P2), 0);
    // Once the lock has gone the next press moves.
    pads("1 0 RIGHT\n2 0 -\n4 1 DOWN\n5 1 -\n");
    // Eight passes have gone by since the first script began, so the lock is over. Right takes
    // player 1 from 1 to 2, and down adds a row of three, from 2 to 5.
    run(8);
    EXPECT_EQ(p1_pos, 2);
    EXPECT_EQ(p2_pos, 5);
    const screen_obj* box = reinterpret_cast<const screen_obj*>(qxitem_get(&p1_selbox_item));
    ASSERT_NE(box, nullptr);
    // The selection box starts 5 units left of and below its cell's position.
    EXPECT_EQ(box->x, char_data_tbl[2].x - 5);
    EXPECT_EQ(box->y, char_data_tbl[2].y - 5);
}

TEST_F(PlayerSelect, RandomPickNeverLandsOnTheCellItLeft) {
    open(MODE_VERSUS, true, true);
    pads("1 0 UP+A\n2 0 UP\n");
    // The start cell goes in first, so that a first step that stayed in place would show up as a
    // repeat.
    std::vector<s32> cells = {p1_pos};
    run(300, [&](s32) {
        if (p1_pos != cells.back() || (p1_select_flags & SEL_RANDOM_RUNNING)) cells.push_back(p1_pos);
    });
    // The callback records the cell on each pass while the pick runs, so runs of equal entries
    // collapse to one. A step that stayed put would merge with its neighbour and leave fewer than
    // 19. Coming back to an earlier cell later on is allowed.
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    EXPECT_EQ(cells.size(), 19u) << "the start and 18 steps, each to another cell";
    EXPECT_EQ(count_of(SND_PSEL_CURSOR_P1), 18);
    for (s32 c : cells) EXPECT_FALSE(is_char_locked(char_data_tbl[c].fighter, 0)) << c;
    // A player's state is 2 while he chooses and 3 once he has chosen; 0 means he is not taking
    // part.
    EXPECT_EQ(p1_state, 3u);
    EXPECT_EQ(p1_char, char_data_tbl[p1_pos].fighter);
    EXPECT_FALSE(p1_select_flags & SEL_RANDOM_RUNNING);
}

TEST_F(PlayerSelect, HiddenFightersAndCostumesByTheHeldButtons) {
    // Cell 18 holds fighter 10, and DOWN held with the choice swaps him for 22 if that one is
    // unlocked. START asks for the alternate costume, but a hidden fighter ignores it even with
    // his costume bit set. A sound of -1 expects neither the choice nor the costume sound, though
    // the fighter is still chosen.
    struct {
        const char* what;
        u32 fighters, costumes;
        s32 cell;
        const char* buttons;
        s32 fighter;
        bool alt;
        s32 sound;
    } cases[] = {
        {"cell 18 with down, 22 unlocked", bit(10) | bit(22), 0, 18, "A+DOWN", 22, false, SND_PSEL_CHOOSE_P1},
        {"cell 18 with down, 22 locked", bit(10), 0, 18, "A+DOWN", 10, false, SND_PSEL_CHOOSE_P1},
        {"cell 20 with down, 23 unlocked", bit(6) | bit(23), 0, 20, "A+DOWN", 23, false, SND_PSEL_CHOOSE_P1},
        {"start with a locked costume", 0, 0, 4, "A+START", 0, false, -1},
        {"start with the costume unlocked", 0, bit(0), 4, "A+START", 0, true, SND_PSEL_ALT_COSTUME},
        {"start on a hidden fighter", bit(10) | bit(22), bit(22), 18, "A+DOWN+START", 22, false, SND_PSEL_CHOOSE_P1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gp_data[0] = c.fighters;
        gp_data[1] = c.costumes;
        open(MODE_VERSUS, true, true);
        // The cursor is placed directly instead of being walked there. The cell's own fighter has
        // to be unlocked in the masks above, hence bit 10 for cell 18.
        p1_pos = c.cell;
        pads(std::string("1 0 ") + c.buttons + "\n3 0 -\n");
        run(4);
        EXPECT_EQ(p1_state, 3u);
        EXPECT_EQ(p1_char, c.fighter);
        EXPECT_EQ((p1_select_flags & SEL_ALT_COSTUME) != 0, c.alt);
        // Expecting exactly one sound relies on the counts starting afresh with each case.
        EXPECT_EQ(count_of(SND_PSEL_ALT_COSTUME), c.sound == SND_PSEL_ALT_COSTUME ? 1 : 0);
        EXPECT_EQ(count_of(SND_PSEL_CHOOSE_P1), c.sound == SND_PSEL_CHOOSE_P1 ? 1 : 0);
    }
}

TEST_F(PlayerSelect, SecondChoiceOfTheSameFighterTakesTheMirrorColours) {
    struct {
        const char* what;
        u32 p1_flags;
        s32 p2_cell;
        u32 p1_mirror, p2_mirror;
    } cases[] = {
        {"same fighter", 0, 4, 0, SEL_MIRROR_COLOURS},
        {"the first already has them", SEL_MIRROR_COLOURS, 4, SEL_MIRROR_COLOURS, 0},
        {"other fighters", 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(MODE_VERSUS, true, true);
        p1_pos = 4;
        p2_pos = c.p2_cell;
        p1_select_flags |= c.p1_flags;
        // The order matters: player 1 has already chosen when player 2 does, so the second choice
        // is the one that gives way. If player 1 already wears the mirror colours, player 2 keeps
        // the normal ones and the two still differ.
        set_char(0, 0);
        set_char(1, 1);
        EXPECT_EQ(p1_select_flags & SEL_MIRROR_COLOURS, c.p1_mirror);
        EXPECT_EQ(p2_select_flags & SEL_MIRROR_COLOURS, c.p2_mirror);
    }
}

TEST_F(PlayerSelect, JoinSwallowsTheNextStartAndClosesAtTheFirstChoice) {
    open(MODE_ARCADE, true, false);
    EXPECT_EQ(num_plyrs, 1);
    EXPECT_EQ(texts(OID_PSEL_BIO).size(), 14u) << "a biography while one player selects";
    // Player 2 joins at pass 1 and player 1 presses START at pass 4. Without the swallowing, that
    // press would be taken as player 1's choice and his state would be 3.
    pads("1 1 START\n2 1 -\n4 0 START\n5 0 -\n");
    run(8);
    EXPECT_EQ(p2_state, 2u);
    EXPECT_EQ(num_plyrs, 2);
    EXPECT_EQ(p1_state, 2u) << "player 1's START right after the join is swallowed";
    EXPECT_EQ(plyr_joining, 0);
    EXPECT_TRUE(texts(OID_PSEL_BIO).empty()) << "no biography with two players selecting";
    EXPECT_EQ(count_of(SND_PSEL_JOIN), 1);

    open(MODE_ARCADE, true, false);
    // Player 1 has chosen by the time pad 1 presses START at pass 4, so the join comes too late.
    pads("1 0 A\n2 0 -\n4 1 START\n5 1 -\n");
    run(8);
    EXPECT_EQ(p1_state, 3u);
    EXPECT_EQ(p2_state, 0u) << "no join after the first choice";
}

TEST_F(PlayerSelect, BiographyLinesAndTheirSpacing) {
    open(MODE_VERSUS, true, false);
    const std::vector<string_obj*> lines = texts(OID_PSEL_BIO);
    ASSERT_EQ(lines.size(), 14u); // the two name lines, then 20 lines of which eight are blank
    // The positions and line numbers below fit the biography of the fighter under player 1's
    // starting cell; one with other blank lines would need other tables.
    const s32 bio = char_data_tbl[p1_pos].bio;
    // Name lines, then from 363: a written line moves 15 down, a blank one 10.
    const s32 want_y[14] = {415, 389, 363, 348, 313, 298, 263, 248, 213, 198, 183, 168, 133, 118};
    const s32 want_line[14] = {0, 1, 2, 3, 6, 7, 10, 11, 14, 15, 16, 17, 20, 21};
    for (s32 i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s32(lines[i]->y), want_y[i]);
        EXPECT_STREQ(lines[i]->string.text,
                     get_string_ext(pselect_lang_tbl, pselect_lang_size, bio * 22 + want_line[i]));
        // Titles are told apart from body lines by a third colour component of zero.
        EXPECT_EQ(lines[i]->string.colour[2] == 0, bio_title_line_list[want_line[i]] != 0);
    }
}

// The time-out sleeps 2700 ticks from the last press (shortened here once its sleep is seen).
TEST_F(PlayerSelect, IdleTimeOutReturnsToModeSelectExceptInTheQuest) {
    open(MODE_VERSUS, true, true);
    pads("1 0 RIGHT\n2 0 -\n");
    run(4);
    qxproc* t = find_qxproc_pid(PID_PSEL_TIMEOUT);
    ASSERT_NE(t, nullptr);
    // The press comes at pass 1 of 4, so up to three ticks may already have run off the full time.
    EXPECT_GE(t->timer, PSEL_TIMEOUT_TICKS - 3.0f) << "restarted by the press";
    t->timer = 20.0f;
    // 15 of the 20 ticks pass and the screen must still be there; the wait below covers the rest
    // and the way out.
    run(15);
    EXPECT_EQ(top_routine(), p_pselect);
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 120));
    EXPECT_EQ(p1_state, 0u);
    EXPECT_EQ(p1_char, PLYR_NO_FIGHTER);
    EXPECT_EQ(count_of(SND_PSEL_LEAVE), 1);

    open(MODE_QUEST, true, false);
    run(3);
    EXPECT_EQ(find_qxproc_pid(PID_PSEL_TIMEOUT), nullptr) << "no time-out in the quest";
}

// Every unlocked fighter's missions done: the windows, the vault hint only while some fighter is
// locked, and the reset by the answer.
TEST_F(PlayerSelect, AllMissionsDoneOffersTheReset) {
    struct {
        const char* what;
        u32 unlocked;
        const char* answer;
        bool hint, reset;
        qxproc_code next;
    } cases[] = {
        {"a fighter locked, reset", 0, "A", true, true, p_init_journey_mode},
        {"none locked, refused", ~0u, "B", false, false, p_mode_select},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gp_data[0] = c.unlocked;
        // Each entry is filled, including those of locked fighters, so that one set-up serves both
        // cases.
        for (u8& t : p1_profile.quest_trials) t = 10;
        p1_profile.quest_training = 8;
        pads("");
        // The profile has to be complete before the jump, since the screen offers the reset on
        // finding it so.
        set_mode_of_play(MODE_QUEST);
        p1_state = 2, p2_state = 0;
        gamelogic_jump(0, p_pselect);
        std::set<std::string> shown;
        // Each window is answered once it is up.
        bool answered = false;
        // The pass limit keeps a window that is never answered from hanging the test.
        for (s32 i = 0; i < 2400 && top_routine() == p_pselect; ++i) {
            main_loop_pass();
            // The windows are gone by the end, so their lines are gathered on each pass.
            for (string_obj* s : texts(OID_TEXT_WINDOW_LINE)) shown.insert(s->string.text);
            // Setting a script starts its pass count again. Without the flag it would be set anew
            // on each pass and never reach the press at pass 40. The flag clears once the window
            // has closed, ready for the next; only the window whose text mentions the reset gets
            // the case's own answer.
            if (text_pdata && !answered) {
                pads(std::string("40 0 ") + (std::strstr(text_pdata->text, "reset") ? c.answer : "A") + "\n42 0 -\n");
                answered = true;
            }
            if (!text_pdata) answered = false;
        }
        // A window's first line is the start of its text.
        auto seen = [&](const char* text) {
            for (const std::string& line : shown)
                if (line.size() > 8 && std::string(text).rfind(line, 0) == 0) return true;
            return false;
        };
        EXPECT_TRUE(seen(oxu_get_string(12)));
        EXPECT_EQ(seen(oxu_get_string(13)), c.hint);
        EXPECT_TRUE(seen(oxu_get_string(14)));
        EXPECT_EQ(p1_profile.quest_trials[0], c.reset ? 0 : 10);
        EXPECT_EQ(p1_profile.quest_training, c.reset ? 0 : 8);
        ASSERT_TRUE(run_until([&] { return top_routine() == c.next || top_routine() == p_mode_select; }, 60));
    }
}

// Practice: the practising player chooses his fighter, then the partner with the same pad.
TEST_F(PlayerSelect, PracticeChoosesTwiceWithOnePad) {
    open(MODE_PRACTICE, true, false);
    EXPECT_EQ(practice_p1, 0);
    EXPECT_EQ(practice_p2, -1);
    auto shows = [](const char* text) {
        for (string_obj* s : texts(OID_PSEL_BIO))
            if (std::string(s->string.text) == text) return true;
        return false;
    };
    EXPECT_TRUE(shows(get_string(169))) << "FIGHTER";
    pads("1 0 A\n2 0 -\n10 0 RIGHT\n11 0 -\n20 0 A\n21 0 -\n");
    // The run stops between the first A and the RIGHT at pass 10, so the state is seen halfway.
    // The 20 passes further down reach the second A, by which time the cursor has gone from cell 0
    // to 1.
    run(5);
    EXPECT_EQ(p1_char, char_data_tbl[0].fighter);
    EXPECT_EQ(p1_state, 2u) << "still choosing: the partner";
    EXPECT_EQ(p2_state, 0u);
    EXPECT_TRUE(shows(get_string(170))) << "OPPONENT";
    run(20);
    EXPECT_EQ(p2_char, char_data_tbl[1].fighter);
    EXPECT_EQ(p1_state, 3u);
    EXPECT_EQ(p2_state, 3u);
    ASSERT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 400));
}

// The back action leaves to mode select, running the save that was due.
TEST_F(PlayerSelect, BackLeavesToModeSelectWithThePendingSave) {
    open(MODE_VERSUS, true, true);
    // A count above zero stands for a save still due; leaving has to bring it to 0.
    game_save_loop_count = 3;
    // The flag is set beforehand so that finding player 2's flags at 0 afterwards shows that
    // leaving cleared them.
    p2_select_flags |= SEL_HAS_PROFILE;
    // After the screen's fade in.
    pads("60 1 B\n61 1 -\n");
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 300));
    EXPECT_EQ(game_save_loop_count, 0);
    EXPECT_EQ(p1_char, PLYR_NO_FIGHTER);
    EXPECT_EQ(p2_select_flags, 0u);
    EXPECT_EQ(count_of(SND_PSEL_LEAVE), 1);
}

} // namespace
