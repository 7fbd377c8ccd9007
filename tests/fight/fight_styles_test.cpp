// The fighting-style table: its rows against the game's figures, every cross-reference of the
// data, the list counts and the weighted draw.
#include "assets/qx_fileinfo.h"
#include "fight/fight_styles.h"
#include "fight/joy_attack.h"
#include "kernel/mtRand2.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Checks the fighting-style table as data, then the code that draws attacks from it. The first two
// tests look at the table as it stands: one walks every row for rules that hold throughout, the
// other compares chosen rows with literal values. The last two call init_fight_style_table first,
// since it fills the list counts that the draw works from. The attack lists are writable globals
// shared by the tests, so the last one, which alters a count, runs the initialiser again at its
// end.
TEST(FightStyles, EveryRowsReferencesHoldTogether) {
    std::set<u32> sign_ids;
    for (u32 r = 0; r < NUM_FSTYLES; ++r) {
        const fstyle& s = fstyle_table[r];
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(s.index, s32(r));
        EXPECT_EQ(s.sign_artid & 0xFFFF, 0u) << "directory entry 0";
        // insert reports false in second when the id is already in the set, so a duplicate is
        // flagged at the later of the two rows.
        EXPECT_TRUE(sign_ids.insert(s.sign_artid).second) << "each style its own sign";
        EXPECT_GE(s.sign_width, 54);
        EXPECT_LE(s.sign_width, 223);
        EXPECT_LE(s.victory_camera, 14);
        EXPECT_LE(s.flip_stance, 1u);
        // Fatal, unlike the checks around it, because the next lines dereference all three
        // pointers.
        ASSERT_TRUE(s.sign_section && s.script_file && s.anims_file);
        // rfind with position 0 can match only at the start of the name, which makes this a prefix
        // test.
        EXPECT_EQ(std::string(s.sign_section->name).rfind("style_", 0), 0u) << s.sign_section->name;
        EXPECT_NE(std::string(s.script_file->name).find(".cmo"), std::string::npos);
        EXPECT_NE(std::string(s.anims_file->name).find("_anims"), std::string::npos);
        // Compares addresses: row r must point at element r itself, as the tests below index the
        // attack table by style row.
        EXPECT_EQ(s.ai_attacks, &fight_style_attack_table[r]);
        EXPECT_EQ(s.side_step_frames, 14.0f);
        for (u32 i = 0; i < NUM_FSTYLE_MOVES; ++i) {
            const fstyle_move& m = s.moves[i];
            // The kind decides what target means, so each kind has its own range; a kind without a
            // case is reported as a failure.
            switch (m.kind) {
            case MOVE_STYLE_SCRIPT:
                EXPECT_LE(m.target, 33u) << i;
                break;
            case MOVE_ROUTINE:
                EXPECT_NE(move_routine(m.target), nullptr) << i;
                break;
            case MOVE_OWN_SCRIPT:
                EXPECT_LE(m.target, 3u) << i;
                break;
            case MOVE_REACTIONS_SCRIPT:
                EXPECT_TRUE(m.target == 33 || m.target == 109) << i;
                break;
            default:
                ADD_FAILURE() << "move " << i << " kind " << m.kind;
            }
        }
        for (u32 c = 0; c < NUM_ATTACK_CATEGORIES; ++c) {
            // The length is found by walking to the terminator, not read from count, because this
            // test does not run the initialiser. A list without ATTACK_LIST_END would be read past
            // its end.
            const u32* l = s.ai_attacks->category(c).list;
            u32 n = 0;
            for (; l[n] != ATTACK_LIST_END; ++n)
                EXPECT_LT(l[n], NUM_FSTYLE_MOVES);
            EXPECT_LE(n, 13u);
        }
    }
    // Throws sit at button 5 toward in every row but those that hand it to a script of another
    // kind; kind 1 only in the boss's style.
    EXPECT_EQ(fstyle_table[49].moves[16].target, MR_UZGRATH_TAUNT_CAM_CUT);
    // Moves lie five to a button, by stick 0 to 4, so index 19 is button 4 with stick 4: 3 * 5 +
    // 4.
    EXPECT_EQ(fstyle_table[49].moves[19].target, MR_UZGRATH_BAD_BREATH);
    // The boss style's functions 0 to 7 are its hit reactions, never a button's move.
    for (const fstyle_move& m : fstyle_table[49].moves)
        if (m.kind == MOVE_STYLE_SCRIPT) {
            EXPECT_GE(m.target, 8u);
        }
    // own counts single moves over the whole table; routine_rows counts rows, so several routine
    // moves in one row add just 1.
    u32 own = 0, routine_rows = 0;
    for (const fstyle& s : fstyle_table) {
        bool routine = false;
        for (const fstyle_move& m : s.moves) {
            own += m.kind == MOVE_OWN_SCRIPT;
            routine |= m.kind == MOVE_ROUTINE;
        }
        routine_rows += routine;
    }
    EXPECT_EQ(own, 35u);
    EXPECT_EQ(routine_rows, 1u);
}

TEST(FightStyles, RowsCarryTheirOwnValues) {
    // The three rows given whole, as {kind, target} per button for stick 0..4.
    const std::map<u32, std::vector<fstyle_move>> given = {
        {0, {{0, 2},  {0, 2},  {0, 9},  {0, 2},  {0, 10}, {0, 12}, {0, 12}, {0, 16}, {0, 15},
             {0, 12}, {0, 17}, {0, 24}, {0, 23}, {0, 17}, {0, 17}, {0, 26}, {0, 30}, {0, 27},
             {0, 26}, {0, 28}, {0, 0},  {0, 0},  {0, 0},  {0, 29}, {0, 0}}},
        {3, {{0, 5},  {0, 5},  {0, 9},  {0, 5},  {0, 10}, {0, 11}, {0, 11}, {0, 12}, {0, 11},
             {0, 11}, {0, 13}, {0, 13}, {0, 14}, {0, 13}, {0, 15}, {0, 18}, {0, 18}, {0, 26},
             {0, 18}, {0, 24}, {3, 33}, {3, 33}, {3, 33}, {0, 3},  {3, 33}}},
        {45, {{0, 0},  {0, 0},  {0, 9},  {0, 0},  {0, 8},  {0, 10}, {0, 10}, {0, 11}, {0, 10},
              {0, 12}, {0, 13}, {0, 13}, {0, 19}, {0, 18}, {0, 13}, {0, 20}, {0, 20}, {0, 21},
              {0, 20}, {0, 22}, {2, 3},  {2, 3},  {2, 3},  {2, 1},  {2, 3}}},
    };
    for (const auto& [row, moves] : given)
        for (u32 i = 0; i < NUM_FSTYLE_MOVES; ++i) {
            // Kind and target are checked together because a target means nothing alone: target 3
            // appears with kind 0 in row 3 at index 23 and with kind 2 in row 45 at index 20.
            EXPECT_EQ(fstyle_table[row].moves[i].kind, moves[i].kind) << row << " " << i;
            EXPECT_EQ(fstyle_table[row].moves[i].target, moves[i].target) << row << " " << i;
        }
    // Index 23 is button 5 toward.
    EXPECT_EQ(fstyle_move_index(5, 3), 23u);
    // Filled by position, in the order of the comparisons below. A value left out of a row would
    // shift the later ones and leave the last field 0.
    struct tuning {
        u32 row;
        f32 fr, fs, ff, br, bs, bf, wf, wb, sr, ss, cam;
    };
    const tuning rows[] = {
        {0, 1.2f, 1.2f, 6.0f, 1.0f, 1.5f, 6.0f, 1.0f, 1.0f, 1.5f, 0.9f, 0.25f},
        {7, 0.9f, 1.0f, 1.0f, 0.85f, 0.9f, 0.0f, 1.0f, 1.0f, 1.5f, 0.9f, 0.25f},
        {8, 0.9f, 1.3f, 6.0f, 0.9f, 0.9f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f},
        {12, 1.0f, 1.0f, 6.0f, 1.0f, 1.0f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.33f},
        {16, 1.0f, 1.0f, 6.0f, 1.0f, 1.25f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f},
        {32, 1.0f, 1.4f, 6.0f, 1.0f, 1.5f, 6.0f, 1.0f, 0.8f, 1.0f, 1.0f, 0.25f},
        {45, 1.0f, 1.6f, 6.0f, 0.9f, 1.5f, 6.0f, 0.9f, 0.7f, 1.0f, 1.0f, 0.25f},
        {49, 0.9f, 1.3f, 6.0f, 0.9f, 0.9f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.6f},
        {61, 0.9f, 1.3f, 6.0f, 1.0f, 1.3f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f},
    };
    for (const tuning& t : rows) {
        const fstyle& s = fstyle_table[t.row];
        SCOPED_TRACE("row " + std::to_string(t.row));
        // Exact comparison works here because both sides are stored f32 values with no arithmetic
        // between them.
        EXPECT_EQ(s.step_fwd_rate, t.fr);
        EXPECT_EQ(s.step_fwd_scale, t.fs);
        EXPECT_EQ(s.step_fwd_frame, t.ff);
        EXPECT_EQ(s.step_back_rate, t.br);
        EXPECT_EQ(s.step_back_scale, t.bs);
        EXPECT_EQ(s.step_back_frame, t.bf) << "row 7's first stage ends at once";
        EXPECT_EQ(s.walk_fwd_rate, t.wf);
        EXPECT_EQ(s.walk_back_rate, t.wb);
        EXPECT_EQ(s.side_step_rate, t.sr);
        EXPECT_EQ(s.side_step_scale, t.ss);
        EXPECT_EQ(s.camera_reach, t.cam);
    }
    for (u32 r = 0; r < NUM_FSTYLES; ++r)
        EXPECT_EQ(fstyle_table[r].flip_stance, (r == 6 || r == 13 || r == 29 || r == 30) ? 1u : 0u);
    // The shift leaves the low half 0, as the first test demands. The ids of rows 0 and 63 differ
    // by 0x3F in the high half, which is 63, one per row.
    EXPECT_EQ(fstyle_table[0].sign_artid, 0x802Cu << 16);
    EXPECT_EQ(fstyle_table[63].sign_artid, 0x806Bu << 16);
    EXPECT_EQ(fstyle_table[49].victory_camera, 14);
    EXPECT_EQ(fstyle_table[2].unread_9[2], 0.9f);
    EXPECT_EQ(fstyle_table[14].unread_5, 1.45f);
}

// Guards against a fill that adds to the old counts: a second call must leave the same numbers as
// the first.
TEST(FightStyles, CountsAreFilledTheSameOnEveryCall) {
    init_fight_style_table();
    std::vector<u32> first;
    for (const fight_style_attacks& a : fight_style_attack_table)
        for (u32 c = 0; c < NUM_ATTACK_CATEGORIES; ++c) {
            const attack_list& l = a.category(c);
            u32 n = 0;
            while (l.list[n] != ATTACK_LIST_END)
                ++n;
            EXPECT_EQ(l.count, n);
            first.push_back(l.count);
        }
    init_fight_style_table();
    // Walks first in the order it was filled, row by row and category by category, so both pairs
    // of loops must keep the same nesting.
    u32 i = 0;
    for (const fight_style_attacks& a : fight_style_attack_table)
        for (u32 c = 0; c < NUM_ATTACK_CATEGORIES; ++c)
            EXPECT_EQ(a.category(c).count, first[i++]);
}

TEST(FightStyles, TheDrawIsWeightedByRepeatsAndAnEmptyListGivesMinusOne) {
    init_fight_style_table();
    // A fixed seed makes the 3000 draws repeatable, so the tolerance below cannot fail by chance
    // from run to run.
    sgenrand(7);
    // Row 0's quick list holds 0 twice and 5 once.
    const attack_list& quick = fight_style_attack_table[0].quick;
    ASSERT_EQ(quick.count, 3u);
    std::map<s32, s32> seen;
    for (s32 i = 0; i < 3000; ++i)
        ++seen[get_random_fighting_style_attack(0, ATTACK_QUICK)];
    // Must hold before the ratio is taken: seen[5] on a missing key would insert 0 and become the
    // divisor. With three equally likely entries, about 2000 draws give 0 and 1000 give 5.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(f32(seen[0]) / f32(seen[5]), 2.0f, 0.25f);
    // Row 1 has no taunt: only the terminator.
    ASSERT_EQ(fight_style_attack_table[1].taunt_attack.count, 0u);
    EXPECT_EQ(get_random_fighting_style_attack(1, ATTACK_TAUNT), -1);
    // Row 64 is one past row 63, and category 13 below is refused in the same way; -1 cannot be
    // mistaken for a move, since 0 is a valid index.
    EXPECT_EQ(get_random_fighting_style_attack(64, ATTACK_QUICK), -1);
    EXPECT_EQ(get_random_fighting_style_attack(0, 13), -1);
    // Readers use the low 16 bits of the count.
    fight_style_attack_table[0].throw_attack.count |= 0x10000;
    // Bit 16 adds 65536 to the raw count, yet the draw must stay inside the list and return 23,
    // button 5 toward.
    EXPECT_EQ(get_random_fighting_style_attack(0, ATTACK_THROW), 23);
    // Counts the lists again so that the altered value does not reach a later test in the same
    // process.
    init_fight_style_table();
}

} // namespace
