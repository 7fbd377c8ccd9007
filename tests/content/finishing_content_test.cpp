// The finishing moves' content on the built-in disc: each fighter's camera shot sits at the own
// script function his move runs, a function none of his moves uses; the gore models and the
// opening animation are there.
#include "assets/qx_fileinfo.h"
#include "content/fighter_anims.h"
#include "content/scripts.h"
#include "content/weapon_models.h"
#include "fight/fight_styles.h"
#include "fight/joy_attack.h"
#include "finishing/galdreth_table.h"
#include "rig/plyr_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The own-script functions the fighter's moves name: sequence targets of own-script entries,
// own-script style moves of his styles and his own-script button overrides.
std::set<u32> own_functions_used(s32 f) {
    std::set<u32> used;
    for (s32 b = 1; b <= 4; ++b) {
        for (const u32* w = switch_sequence_table(f, b); w && *w != SEQ_END;) {
            if (((w[1] >> 24) & 0xF) == SEQ_OWN_SCRIPT) used.insert(w[2]);
            const u32* c = w + 3;
            while (*c != SEQ_END && (*c & 0x80000000u)) ++c;
            w = c;
        }
    }
    for (u32 style : plyr_table[f].styles) {
        if (style >= NUM_FSTYLES) continue;
        for (const fstyle_move& m : fstyle_table[style].moves)
            if (m.kind == MOVE_OWN_SCRIPT) used.insert(m.target);
    }
    for (const attack_override& o : plyr_table[f].overrides)
        if (o.kind == OVERRIDE_OWN_SCRIPT) used.insert(o.value);
    return used;
}

// The function names of a script's source, in table order.
std::vector<std::string> functions_of(const std::string& source) {
    std::vector<std::string> names;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(".function ", 0) == 0) names.push_back(line.substr(10, line.find(' ', 10) - 10));
    return names;
}

TEST(FinishingContent, EachCameraShotSitsAtAFunctionNoMoveUses) {
    for (s32 f = 0; f < s32(NUM_FIGHTERS); ++f) {
        if (f == GALDRETH_NO_ROUTINE) continue;
        SCOPED_TRACE(f);
        const u32 shot = galdreth_camera_function(f, galdreth_camera_entry[f]);
        EXPECT_EQ(own_functions_used(f).count(shot), 0u) << "a move uses function " << shot;
        ASSERT_NE(plyr_table[f].script, nullptr);
        const std::vector<std::string> names = functions_of(content::script_source(plyr_table[f].script->name));
        ASSERT_GT(names.size(), shot);
        EXPECT_EQ(names[shot], "finishing_shot");
    }
}

TEST(FinishingContent, GoreModelsAndTheOpening) {
    for (u32 e = 10; e <= 16; ++e) {
        content::section_entry s;
        EXPECT_TRUE(content::gore_model_entry(e, &s)) << e;
    }
    content::section_entry s;
    EXPECT_FALSE(content::gore_model_entry(17, &s));
    const auto anims = content::generated_anims(content::anim_set::fighter_own, content::kFighterOwnAnims);
    ASSERT_EQ(anims.size(), 51u);
    EXPECT_GT(anims[content::kFinishingOpening].size(), anims[34].size()) << "the opening is a real animation";
}

} // namespace
