// The quest map scripts on the disc: every group in every language assembles, builds one region
// with a valid tile set, weather and name, and adds five nodes for its own trials whose markers
// (and the pieces it places) are parts its tile carries.
#include "content/cmo_asm.h"
#include "content/scripts_journey_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The position in this array is the tile number, the first argument of a script's
// `_journey_init_region` line. Reordering the names would check markers against another tile's
// parts.
const char* const kTiles[11] = {"JourneyForest",   "JourneyRavine",    "JourneyHighlands",
                                "JourneyIceWorld", "JourneyGrasslands", "JourneyDeadlands",
                                "JourneyRockworld", "JourneyLavaworld", "JourneyCanyon",
                                "JourneyDesert",   "JourneyWaterlands"};

// The part ids of a tile's description: the PART field of its shapes.
std::set<int> tile_parts(int tile) {
    // A file that fails to open yields no lines and so an empty set, which makes the caller's
    // marker checks fail instead of passing unnoticed.
    std::ifstream f(std::string(GAME_SOURCE_DIR) + "/content/arenas/" + kTiles[tile] + ".arena");
    std::set<int> parts;
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        if (w.size() < 3) continue;
        if (w[0] == "box" || w[0] == "spire" || w[0] == "pillar") parts.insert(std::stoi(w[1]));
        // A circular floor counts only with exactly six words, the sixth being its part id; that
        // size check also keeps `w[5]` in bounds.
        if (w[0] == "floor" && w[1] == "circle" && w.size() == 6) parts.insert(std::stoi(w[5]));
    }
    return parts;
}

// The part ids of model 1 of the quest section (the map arena's model, the mini-map's source).
std::set<int> map_model_parts() {
    std::ifstream f(std::string(GAME_SOURCE_DIR) + "/content/arenas/journey.arena");
    std::set<int> parts;
    bool inside = false;
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        // A `model` line switches the flag on or off for all the lines up to the next one, so
        // shapes are collected only after `model 1`.
        if (w.size() == 2 && w[0] == "model") inside = w[1] == "1";
        if (!inside || w.size() < 3) continue;
        if (w[0] == "box" || w[0] == "spire" || w[0] == "pillar" || w[0] == "statue") parts.insert(std::stoi(w[1]));
    }
    // Part 0 is dropped, so a mini-map piece that names it fails the test.
    parts.erase(0);
    return parts;
}

// Returns, in text order, what follows `head` and one space on each matching line. The space keeps
// a longer command that begins with the same letters from matching, and an indented line does not
// match either.
std::vector<std::string> lines_starting(const std::string& text, const std::string& head) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head + " ", 0) == 0) out.push_back(line.substr(head.size() + 1));
    return out;
}

TEST(JourneyMapScripts, EveryGroupInEveryLanguageBuildsItsRegionAndFiveNodes) {
    const char* const prefix[5] = {"", "spa_", "ger_", "fre_", "ita_"};
    std::set<int> tiles_used;
    const std::set<int> map_parts = map_model_parts();
    ASSERT_FALSE(map_parts.empty());
    for (int g = 0; g < content::kJourneyMapGroups; ++g)
        for (int l = 0; l < 5; ++l) {
            char name[40];
            // Files count from 1 while `g` counts from 0: `g` = 0 with `l` = 1 gives
            // `spa_journey_001.cmo`.
            std::snprintf(name, sizeof name, "%sjourney_%03d.cmo", prefix[l], g + 1);
            SCOPED_TRACE(name);
            const std::string text = content::journey_map_script_source(name);
            std::vector<std::uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(cmo_asm::assemble(text, &bytes, &error)) << error;
            const auto region = lines_starting(text, "_journey_init_region");
            ASSERT_EQ(region.size(), 1u);
            int tile = -1, weather = -1;
            char quoted[64] = {};
            // The name needs at least one character, or only two fields convert and the check
            // fails. The width of 63 leaves room for the terminator and lets a name over the 31
            // limit be measured below.
            ASSERT_EQ(std::sscanf(region[0].c_str(), "%d %d \"%63[^\"]\"", &tile, &weather, quoted), 3);
            // These bounds stop the test rather than just report, because `tile_parts` uses the
            // number as an index into `kTiles`.
            ASSERT_GE(tile, 0);
            ASSERT_LE(tile, 10);
            EXPECT_GE(weather, 0);
            EXPECT_LE(weather, 3);
            EXPECT_LE(std::string(quoted).size(), 31u);
            tiles_used.insert(tile);
            const std::set<int> parts = tile_parts(tile);
            const auto nodes = lines_starting(text, "_add_journey_trial_node");
            ASSERT_EQ(nodes.size(), 5u);
            for (int k = 0; k < 5; ++k) {
                int trial = 0, marker = 0;
                ASSERT_EQ(std::sscanf(nodes[size_t(k)].c_str(), "%d %d", &trial, &marker), 2);
                // Each group owns five consecutive trials, listed in order: `g` = 0 has 1 to 5,
                // `g` = 2 has 11 to 15.
                EXPECT_EQ(trial, 5 * g + 1 + k);
                EXPECT_TRUE(parts.count(marker)) << "marker " << marker;
            }
            // Placed pieces are optional: a script without such lines skips this loop.
            for (const std::string& o : lines_starting(text, "_add_journey_map_object")) {
                int part = 0;
                ASSERT_EQ(std::sscanf(o.c_str(), "%d", &part), 1);
                EXPECT_TRUE(parts.count(part)) << "piece " << part;
            }
            // Its mini-map pieces are parts of the map arena's model.
            const auto minis = lines_starting(text, "_add_journey_mini_map");
            EXPECT_GE(minis.size(), 3u);
            for (const std::string& o : minis) {
                int part = 0;
                ASSERT_EQ(std::sscanf(o.c_str(), "%d", &part), 1);
                EXPECT_TRUE(map_parts.count(part)) << "mini-map piece " << part;
            }
            // The intro flight's subtitles are the first group's second function.
            EXPECT_EQ(text.find(".function intro") != std::string::npos, g == 0);
        }
    // Every number collected lies within 0 to 10, so eleven distinct ones mean that each tile
    // occurs at least once.
    EXPECT_EQ(tiles_used.size(), 11u) << "every tile set is used";
}

TEST(JourneyMapScripts, OtherNamesAreNotMapScripts) {
    // The rejected forms are numbers without a group, a fighter's name in the middle, two digits
    // instead of three, another stem and an unknown language prefix.
    for (const char* name : {"journey_000.cmo", "journey_047.cmo", "spa_journey_vezhrak_001.cmo",
                             "journey_01.cmo", "mission_001.cmo", "xyz_journey_001.cmo"})
        EXPECT_EQ(content::journey_map_script_source(name), "") << name;
}

} // namespace
