// The sound table's figures, and every table that names a sound number against the rows.
#include "sound/qx_sound_runs.h"
#include "sound/sound_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

std::map<s32, u32> count_tracks() {
    std::map<s32, u32> m;
    for (const qx_sound_row& r : qx_sound_table) ++m[r.track];
    return m;
}

// The bank group a sound number lies in, as [first, last] rows and the banks allowed there.
struct bank_group {
    u32 first, last;
    u32 bank_lo, bank_hi;
};
constexpr bank_group k_groups[] = {
    {0, 74, 1, 1},        {75, 98, 2, 2},       {99, 375, 62, 84},    {376, 467, 3, 3},
    {468, 1127, 88, 98},  {1128, 1156, 0, 0},   {1157, 1237, 4, 19},  {1238, 1260, 20, 42},
    {1261, 1279, 43, 45}, {1280, 1320, 46, 47}, {1321, 1388, 48, 61}, {1389, 1409, 85, 87},
};

bool in_group(u32 n, u32 group_first) {
    for (const bank_group& g : k_groups)
        if (g.first == group_first) return n >= g.first && n <= g.last;
    return false;
}

TEST(SoundTable, EveryFigureOfTheTableHolds) {
    // Every row is covered by exactly one run, in range.
    std::vector<u32> covered(NUM_SOUND_NUMBERS, 0);
    for (const qx_sound_run& r : qx_sound_runs)
        for (u32 n = r.first; n < r.first + r.count; ++n) {
            ASSERT_LT(n, NUM_SOUND_NUMBERS);
            ++covered[n];
        }
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) ASSERT_EQ(covered[n], 1u) << "row " << n;

    // Priority and flags, the bank groups, and each bank's rows contiguous from entry 0.
    std::map<u32, std::vector<u32>> rows_of_bank;
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        const qx_sound_row& r = qx_sound_table[n];
        EXPECT_EQ(r.priority, 1u);
        EXPECT_EQ(r.flags, 1u);
        bool grouped = false;
        for (const bank_group& g : k_groups)
            if (n >= g.first && n <= g.last)
                grouped = r.bank >= g.bank_lo && r.bank <= g.bank_hi;
        EXPECT_TRUE(grouped) << "row " << n << " bank " << r.bank;
        rows_of_bank[r.bank].push_back(n);
    }
    EXPECT_EQ(rows_of_bank.size(), NUM_SOUND_BANKS);
    for (const auto& [bank, rows] : rows_of_bank)
        for (u32 i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i], rows[0] + i) << "bank " << bank;
            EXPECT_EQ(qx_sound_table[rows[i]].entry, i) << "bank " << bank;
        }
    // The voice sets in bank order 90, 89, 88, 91..98, 60 rows each; one row per ending bank;
    // 23 fighter banks; seven rows per floor; bank 45's only row is 1261.
    const u32 voice_order[] = {90, 89, 88, 91, 92, 93, 94, 95, 96, 97, 98};
    for (u32 s = 0; s < 11; ++s) {
        EXPECT_EQ(rows_of_bank[voice_order[s]].front(), 468 + 60 * s);
        EXPECT_EQ(rows_of_bank[voice_order[s]].size(), 60u);
    }
    for (u32 b = 20; b <= 42; ++b) { EXPECT_EQ(rows_of_bank[b].size(), 1u) << b; }
    for (u32 b = 85; b <= 87; ++b) { EXPECT_EQ(rows_of_bank[b].size(), 7u) << b; }
    EXPECT_EQ(rows_of_bank[45], std::vector<u32>{1261});

    // Tracks: 1313 on any, 95 on 0 (banks 4..42 but 17 of bank 7, three shell rows, five
    // mini-game rows), 2 on 1 (one shell row and 1261).
    EXPECT_EQ(count_tracks(), (std::map<s32, u32>{{-1, 1313}, {0, 95}, {1, 2}}));
    std::map<u32, u32> track0_by_group, bank7_off;
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        const qx_sound_row& r = qx_sound_table[n];
        if (r.bank >= 4 && r.bank <= 42 && r.track != 0) {
            EXPECT_EQ(r.bank, 7u) << n;
            ++bank7_off[r.bank];
        }
        if (r.track == 0 && r.bank == 0) ++track0_by_group[0];
        if (r.track == 0 && (r.bank == 46 || r.bank == 47)) ++track0_by_group[46];
        if (r.track == 1) { EXPECT_TRUE(r.bank == 0 || n == 1261) << n; }
    }
    EXPECT_EQ(bank7_off[7], 17u);
    EXPECT_EQ(track0_by_group[0], 3u);
    EXPECT_EQ(track0_by_group[46], 5u);

    // Volumes.
    std::map<f32, u32> volumes;
    u32 announcer_085 = 0;
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        const qx_sound_row& r = qx_sound_table[n];
        ++volumes[r.volume];
        if (r.volume == 0.85f && r.bank == 1) ++announcer_085;
        if (r.volume > 1.0f) { EXPECT_EQ(r.volume, r.bank == 58 ? 1.3f : 1.5f) << n; }
        if (r.bank == 58) { EXPECT_EQ(r.volume, 1.3f); }
        if (r.bank == 59) { EXPECT_EQ(r.volume, 1.5f); }
    }
    EXPECT_EQ(volumes, (std::map<f32, u32>{{1.0f, 1307}, {0.85f, 56}, {0.8f, 16}, {0.7f, 8},
                                           {0.9f, 7}, {0.5f, 5}, {0.3f, 3}, {0.75f, 2},
                                           {0.6f, 2}, {0.95f, 1}, {1.3f, 2}, {1.5f, 1}}));
    EXPECT_EQ(announcer_085, 51u);

    // Subgroups, and subgroup 6 is exactly the vault's background bank.
    u32 subgroups[7] = {};
    for (const qx_sound_row& r : qx_sound_table) {
        ASSERT_LT(r.subgroup, 7);
        ++subgroups[r.subgroup];
        EXPECT_EQ(r.subgroup == 6, r.bank == 48);
    }
    const u32 expected[7] = {56, 41, 44, 99, 425, 717, 28};
    for (u32 s = 0; s < 7; ++s) { EXPECT_EQ(subgroups[s], expected[s]) << "subgroup " << s; }

    // The telling rows.
    auto same = [](const qx_sound_row& a, const qx_sound_row& b) {
        return a.bank == b.bank && a.entry == b.entry && a.track == b.track &&
               a.priority == b.priority && a.volume == b.volume && a.subgroup == b.subgroup &&
               a.flags == b.flags;
    };
    EXPECT_TRUE(same(qx_sound_table[0], {1, 0, -1, 1, 0.85f, 3, 1}));
    EXPECT_TRUE(same(qx_sound_table[1157], {4, 0, 0, 1, 1.0f, 0, 1}));
    for (u32 e = 0; e < 7; ++e) {
        const qx_sound_row& r = qx_sound_table[1403 + e];
        EXPECT_EQ(r.bank, 87u);
        EXPECT_EQ(r.entry, e);
        EXPECT_EQ(r.volume, 1.0f);
        EXPECT_EQ(r.subgroup, 4);
    }
}

TEST(SoundTable, TheRowsOtherTablesNameAreWhereTheyPlay) {
    // Music banks: loop, finish, end as entries 0, 1, 2 (arena 24's bank: end before finish),
    // on track 0; the shell music on track 0; the named sounds in their banks.
    for (const bgnd_sound_setup_row& a : bgnd_sound_setup_table) {
        if (a.music < 0 || a.finish < 0) continue;
        const qx_sound_row& loop = qx_sound_table[a.music];
        const qx_sound_row& fin = qx_sound_table[a.finish];
        const qx_sound_row& end = qx_sound_table[a.end];
        EXPECT_EQ(loop.entry, 0u) << a.music;
        EXPECT_EQ(fin.bank, loop.bank);
        EXPECT_EQ(end.bank, loop.bank);
        if (loop.bank == 19) {
            EXPECT_EQ(end.entry, 1u);
            EXPECT_EQ(fin.entry, 2u);
        } else {
            EXPECT_EQ(fin.entry, 1u) << a.finish;
            EXPECT_EQ(end.entry, 2u) << a.end;
        }
        EXPECT_EQ(loop.track, 0);
    }
    struct named {
        u32 row, bank;
        s32 track;
    };
    const named rows[] = {{1128, 0, 0}, {1138, 0, -1}, {1139, 0, -1}, {466, 3, -1},
                          {453, 3, -1}, {1362, 58, -1}, {1363, 58, -1}, {1231, 17, 0},
                          {1232, 17, 0}, {1261, 45, 1}, {1270, 43, -1}, {1375, 56, -1}};
    for (const named& r : rows) {
        EXPECT_EQ(qx_sound_table[r.row].bank, r.bank) << r.row;
        EXPECT_EQ(qx_sound_table[r.row].track, r.track) << r.row;
    }
    for (u32 n = 1187; n <= 1198; ++n) { EXPECT_EQ(qx_sound_table[n].bank, 8u) << n; }

    // Every number the voice, footstep, call and arena tables give lies in its bank group.
    for (u32 v = 0; v < NUM_PLYR_VOICES; ++v)
        for (u32 s = 0; s < NUM_VOICE_SETS; ++s) {
            const u16 n = qx_plyr_sound_table[v][s];
            ASSERT_TRUE(in_group(n, 468)) << n;
            EXPECT_EQ(sbank_overlay_num[qx_sound_table[n].bank], s) << n;
            EXPECT_EQ(qx_sound_table[n].entry, v);
        }
    EXPECT_EQ(qx_plyr_sound_table[0][5], 768);
    for (u32 k = 0; k < NUM_FOOT_KINDS; ++k)
        for (u32 f = 0; f < NUM_FLOORS; ++f) {
            const u16 n = qx_foot_sound_table[k][f];
            ASSERT_TRUE(in_group(n, 1389)) << n;
            EXPECT_EQ(sbank_overlay_num[qx_sound_table[n].bank], f);
            EXPECT_EQ(qx_sound_table[n].entry, k);
        }
    for (const sound_call_row& c : voice_call_table)
        for (u32 i = 0; i < c.count; ++i) { EXPECT_LT(c.list[i], NUM_PLYR_VOICES); }
    std::set<u16> hits;
    for (const sound_call_row& c : hit_call_table)
        for (u32 i = 0; i < c.count; ++i) {
            EXPECT_TRUE(in_group(c.list[i], 376)) << c.list[i];
            hits.insert(c.list[i]);
        }
    EXPECT_EQ(hits.size(), 61u); // 376..440 but the four falls 422..425
    for (const sound_call_row& c : foot_call_table)
        for (u32 i = 0; i < c.count; ++i) { EXPECT_LT(c.list[i], NUM_FOOT_KINDS); }
    for (const bgnd_sound_setup_row& a : bgnd_sound_setup_table) {
        for (s32 n : {a.music, a.finish, a.end})
            if (n >= 0) { EXPECT_TRUE(in_group(n, 1157)) << n; }
        if (a.ambience >= 0) { EXPECT_TRUE(in_group(a.ambience, 1261) || in_group(a.ambience, 1321)); }
    }
    // Every speech row has its words.
    std::set<u32> said;
    for (const qx_sound_phrase& p : qx_sound_phrases) said.insert(p.row);
    for (u32 n = 0; n <= 98; ++n) { EXPECT_TRUE(said.count(n)) << n; }
}

} // namespace
