// The quest's trial scripts on the disc: every training mission and fighter trial, in all five
// languages, assembles, briefs the player, sets its type before anything else, stays within the
// trial's capacities and shows the same buttons in every language.
#include "content/cmo_asm.h"
#include "content/manifest.h"
#include "content/scripts.h"
#include "frontend/journey_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct trial_file {
    std::string container;
    std::string name;
};

std::vector<trial_file> quest_trial_files() {
    std::vector<trial_file> files;
    for (const content::manifest_container& c : content::disc_manifest()) {
        if (c.name.rfind("journey_", 0) != 0 || c.name == "journey_map_scripts.ssf") continue;
        for (const content::manifest_member& m : c.members)
            if (m.recipe.kind == content::recipe_kind::script) files.push_back({c.name, m.name});
    }
    return files;
}

// The statements of one label's function, up to its end word.
std::vector<std::string> function_body(const std::string& source, const std::string& label) {
    std::vector<std::string> body;
    std::istringstream in(source);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == label + ":") {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line == "end") break;
        body.push_back(line);
    }
    return body;
}

std::size_t count_calls(const std::vector<std::string>& body, const std::string& slot) {
    std::size_t n = 0;
    for (const std::string& s : body)
        if (s.rfind(slot + " ", 0) == 0 || s == slot) ++n;
    return n;
}

// The text windows' button glyphs in order: the quest key's characters in the quoted texts
// ("." stands for no button and is ordinary punctuation).
std::string window_glyphs(const std::string& source) {
    std::string glyphs;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("_journey_show_text_window", 0) != 0) continue;
        const std::size_t open = line.find('"'), close = line.rfind('"');
        for (std::size_t i = open + 1; i < close; ++i)
            if (line[i] != '.' && std::string(journey_charmap).find(line[i]) != std::string::npos)
                glyphs += line[i];
    }
    return glyphs;
}

std::string english_name(const std::string& name) {
    for (const char* p : {"spa_", "ger_", "fre_", "ita_"})
        if (name.rfind(p, 0) == 0) return name.substr(4);
    return name;
}

TEST(QuestTrialScripts, TheContainersHoldEveryPlayedTrialInFiveLanguages) {
    std::map<std::string, std::vector<std::string>> by_container;
    for (const trial_file& f : quest_trial_files()) by_container[f.container].push_back(f.name);
    ASSERT_EQ(by_container.size(), 22u); // the training missions and 21 fighters
    const std::vector<std::string>& missions = by_container["journey_trials.ssf"];
    ASSERT_EQ(missions.size(), 75u);
    EXPECT_EQ(missions[0], "mission_001.cmo");
    EXPECT_EQ(missions[1], "spa_mission_001.cmo");
    EXPECT_EQ(missions[74], "ita_mission_015.cmo");
    for (const auto& [container, names] : by_container) {
        if (container == "journey_trials.ssf") continue;
        const std::string stem = container.substr(0, container.size() - 4);
        ASSERT_GE(names.size(), 50u) << container;
        EXPECT_EQ(names.size() % 5, 0u) << container;
        for (int t = 1; t <= 10; ++t) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%03d.cmo", stem.c_str(), t);
            EXPECT_EQ(names[5 * (t - 1)], name) << container;
            EXPECT_EQ(names[5 * (t - 1) + 4], std::string("ita_") + name) << container;
        }
    }
}

TEST(QuestTrialScripts, EveryTrialAssemblesBriefsSetsItsTypeFirstAndFits) {
    const std::vector<trial_file> files = quest_trial_files();
    // The last fighter's two spare groups hold the endings' and the credits' scripts instead.
    ASSERT_EQ(files.size(), 75u + 228u * 5u);
    std::map<std::string, std::string> english_glyphs;
    for (const trial_file& f : files) {
        SCOPED_TRACE(f.name);
        const std::string source = content::script_source(f.name);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(cmo_asm::assemble(source, &bytes, &error)) << error;
        EXPECT_LE(bytes.size(), 12288u); // the trial's script pool

        // Function 0 is the briefing: the fight's set-up, then a window with a text.
        ASSERT_EQ(source.find(".function briefing briefing\n.function setup setup\n"),
                  source.find(".function"));
        const std::vector<std::string> briefing = function_body(source, "briefing");
        ASSERT_EQ(briefing.size(), 2u);
        EXPECT_EQ(briefing[0].rfind("_journey_setup_fight ", 0), 0u);
        EXPECT_EQ(briefing[1].rfind("_journey_show_text_window ", 0), 0u);
        EXPECT_EQ(briefing[1].find("\"\""), std::string::npos);

        const std::vector<std::string> setup = function_body(source, "setup");
        ASSERT_FALSE(setup.empty());
        EXPECT_EQ(setup[0].rfind("_journey_set_trial_type ", 0), 0u);
        EXPECT_EQ(count_calls(setup, "_journey_set_trial_type"), 1u);
        EXPECT_LE(count_calls(setup, "_trial_add_required_sequence"), std::size_t(TRIAL_MOVE_STEPS));
        EXPECT_LE(count_calls(setup, "_trial_add_required_attack") +
                      count_calls(setup, "_trial_add_required_attack_nohit"),
                  std::size_t(TRIAL_ATTACK_NODES));
        EXPECT_LE(count_calls(setup, "_trial_add_batch_condition"), std::size_t(TRIAL_BATCH_STEPS));
        EXPECT_LE(count_calls(setup, "_journey_add_success_condition"), std::size_t(TRIAL_CONDITION_NODES));
        for (const std::string& s : setup) {
            int id = -1, kind = -1, required = -1;
            if (std::sscanf(s.c_str(), "_journey_add_success_condition %d %d %d", &id, &kind, &required) == 3) {
                EXPECT_GE(id, 0);
                EXPECT_LT(id, TRIAL_COUNTERS);
                EXPECT_GT(required, 0);
            }
        }
        // The failure asks whether to try again.
        const std::vector<std::string> failure = function_body(source, "failure");
        ASSERT_EQ(count_calls(failure, "_journey_show_text_window"), 1u);

        const std::string glyphs = window_glyphs(source);
        if (f.name == english_name(f.name))
            english_glyphs[f.name] = glyphs;
        else
            EXPECT_EQ(glyphs, english_glyphs[english_name(f.name)]);
    }
}

// Each kind of trial the table holds, as one of its missions sets it up.
TEST(QuestTrialScripts, TheTrainingMissionsTeachTheirSkillsInOrder) {
    struct mission {
        const char* name;
        int type;
        const char* marks; // a statement the set-up must hold
    } const missions[] = {
        {"mission_001.cmo", 0, "_journey_add_success_condition 1 0 3"},
        {"mission_002.cmo", 0, "_journey_add_success_condition 19 0 4"},
        {"mission_003.cmo", 0, "_journey_add_success_condition 13 0 2"},
        {"mission_004.cmo", 0, "_journey_add_success_condition 17 0 3"},
        {"mission_005.cmo", 0, "_journey_add_success_condition 7 2 2"},
        {"mission_006.cmo", 1, "_trial_add_required_attack 3 255"},
        {"mission_007.cmo", 3, "_trial_set_combo_requirement 3"},
        {"mission_008.cmo", 2, "_fight_set_tick_function tick"},
    };
    for (const mission& m : missions) {
        SCOPED_TRACE(m.name);
        const std::string source = content::script_source(m.name);
        const std::vector<std::string> setup = function_body(source, "setup");
        ASSERT_FALSE(setup.empty());
        EXPECT_EQ(setup[0], "_journey_set_trial_type " + std::to_string(m.type));
        bool found = false;
        for (const std::string& s : setup) found = found || s.rfind(m.marks, 0) == 0;
        EXPECT_TRUE(found) << m.marks;
    }
    // The special move is shown by the passive opponent from the tick function.
    const std::string special = content::script_source("mission_006.cmo");
    EXPECT_EQ(count_calls(function_body(special, "tick"), "_drone_do_special_move"), 1u);
    EXPECT_EQ(count_calls(function_body(special, "setup"), "_drone_set_difficulty_level"), 1u);
}

} // namespace
