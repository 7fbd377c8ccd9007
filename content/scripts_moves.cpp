// The move lists of the built-in disc.
//
// A style's list names every distinct move of its button table (fight/fight_styles.def): slot i
// is attack button i / 5 (B, Y, A, X, R1) with the stick at rest, up, down, toward or away
// (i % 5); a move that an earlier input already reaches is listed once. Its name follows the move
// the disc's style script makes of that slot (content/scripts_styles.cpp), with the style's name
// on its signature moves and blades for the strikes of a weapon style. Lists shorter than 15 are
// filled with the style's chains. The glyphs are the move-list key's: "B", "Y", "A", "X", "r"
// the buttons, "R" block, "l" style change, "/" toward, ":" away, "u" up, "d" down. The shared
// list opens with the fighter's projectile special moves, by their sequence inputs.
#include "content/scripts_moves.h"

#include "fight/fight_styles.h"

#include <cctype>
#include <set>
#include <utility>
#include <vector>

namespace content {

namespace {

const char* const kStyleNames[NUM_FSTYLES] = {
#define FSTYLE_ROW(row, name, ...) #name,
#include "fight/fight_styles.def"
#undef FSTYLE_ROW
};

struct style_moves {
    fstyle_move m[NUM_FSTYLE_MOVES];
};
const style_moves kStyleMoves[NUM_FSTYLES] = {
#define FSTYLE_MOVES(row, ...) {{__VA_ARGS__}},
#include "fight/fight_styles.def"
#undef FSTYLE_MOVES
};

struct fighter_moves {
    const char* move_list;  // the moves record, cmo_<name>
    const char* own_script; // the fighter's script record
};
const fighter_moves kFighterFiles[24] = {
#define PLYR_FILES(id, m1, m2, v1, v2, sh, a1, a2, mg, cmo, mv, fin) {#mv + 4, #cmo + 4},
#include "rig/plyr_table.def"
#undef PLYR_FILES
};
struct fighter_rig {
    unsigned styles[3];
    bool armed;
};
const fighter_rig kFighterRigs[24] = {
#define W(n) 1
#define PLYR_RIG(id, name, s1, s2, s3, w1, ...) {{s1, s2, s3}, (w1) != 0},
#include "rig/plyr_table.def"
#undef PLYR_RIG
#undef W
};

const char* const kButtons[5] = {"B", "Y", "A", "X", "r"};
const char* const kDirections[5] = {"", "u", "d", "/", ":"};

// What each slot's move is, by the style script's shape of that slot.
enum shape { JAB, LOW_PUNCH, BACKFIST, CROSS, UPPERCUT, HOOK, FRONT_KICK, RISING_KICK, LOW_KICK,
             SIDE_KICK, ROUNDHOUSE, LAUNCHER, SWEEP, KNEE, SPIN_KICK, THROW, PALM };
const shape kSlotShapes[NUM_FSTYLE_MOVES] = {
    JAB,        JAB,         LOW_PUNCH, JAB,       BACKFIST,  CROSS,      UPPERCUT,
    LOW_PUNCH,  HOOK,        CROSS,     FRONT_KICK, RISING_KICK, LOW_KICK, SIDE_KICK,
    SIDE_KICK,  ROUNDHOUSE,  LAUNCHER,  SWEEP,     KNEE,      SPIN_KICK,  PALM,
    PALM,       PALM,        THROW,     PALM,
};

struct shape_names {
    const char* bare;
    const char* armed; // the weapon style's strike; 0: the same
    bool signature;    // carries the style's name
};
const shape_names kNames[] = {
    {"Jab Combo\n(press again as it lands)", "Quick Thrust\n(press again as it lands)", false},
    {"Low Punch", "Low Slash", false},
    {"Spinning Backfist", "Spinning Backhand Cut", false},
    {"Straight Cross", "Lunging Thrust", false},
    {"Rising Uppercut\n(launches the foe)", "Rising Cut\n(launches the foe)", false},
    {"Body Hook", "Side Cleave", false},
    {"Front Kick", nullptr, false},
    {"Rising Kick\n(launches the foe)", nullptr, false},
    {"Low Kick", nullptr, false},
    {"Side Kick", nullptr, false},
    {"Roundhouse", nullptr, true},
    {"Crescent Launcher", nullptr, true},
    {"Leg Sweep", nullptr, false},
    {"Flying Knee", nullptr, false},
    {"Spinning Heel Kick", nullptr, true},
    {"Shoulder Throw\n(up close)", "Hilt Throw\n(up close)", false},
    {"Palm Strike", "Pommel Smash", true},
};

// The moves that close the style's short lists: chains of its buttons.
const std::pair<const char*, const char*> kChains[] = {
    {"One-Two", "BY"},        {"Triple Strike", "BBY"},    {"Punch and Kick", "BA"},
    {"Kick Flurry", "AAX"},   {"Stepping Strike", "/Y"},   {"Retreating Kick", ":X"},
    {"Low Chain", "dBdA"},    {"Rising Chain", "uYA"},     {"Full Flurry", "BYAX"},
};

std::string title_case(const char* name) {
    std::string s;
    bool start = true;
    for (const char* c = name; *c; ++c) {
        if (*c == '_') {
            s += ' ';
            start = true;
            continue;
        }
        s += start ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        start = false;
    }
    return s;
}

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '\n')
            q += "\\n";
        else if (c == '"' || c == '\\')
            q += std::string("\\") + c;
        else
            q += c;
    }
    return q + "\"";
}

std::string add(int list, const std::string& name, const std::string& buttons) {
    return "_add_move_desc " + std::to_string(list) + " " + quoted(name) + " " + quoted(buttons) +
           "\n";
}

std::vector<move_desc> style_moves_of(unsigned style, bool armed) {
    std::vector<move_desc> moves;
    if (style >= NUM_FSTYLES) return moves;
    const std::string epithet = title_case(kStyleNames[style]);
    std::set<std::pair<unsigned, unsigned>> seen;
    for (unsigned i = 0; i < NUM_FSTYLE_MOVES; ++i) {
        const fstyle_move& m = kStyleMoves[style].m[i];
        if (!seen.insert({m.kind, m.target}).second) continue;
        const shape_names& n = kNames[kSlotShapes[i]];
        std::string name = armed && n.armed ? n.armed : n.bare;
        if (n.signature) name = epithet + " " + name;
        moves.push_back({name, std::string(kDirections[i % 5]) + kButtons[i / 5], int(i / 5) + 1});
    }
    for (const auto& [name, buttons] : kChains) {
        if (moves.size() >= 15) break;
        moves.push_back({name, buttons, 0});
    }
    return moves;
}

std::string style_list(int list, unsigned style, bool armed) {
    std::string s;
    for (const move_desc& m : style_moves_of(style, armed)) s += add(list, m.name, m.buttons);
    return s;
}

// Special moves that throw a projectile, listed first among the fighter's shared moves (their
// inputs are the fighter's special-move sequences, fight/joy_attack.cpp).
struct special_move {
    int fighter;
    const char* name;
    const char* buttons;
};
const special_move kSpecials[] = {
    {2, "Twin Fire Balls\n(they meet far ahead)", "d:A"},
    {2, "Twin Fire Balls\n(they meet close by)", "d:B"},
    {11, "Ground Ice\n(a low attack)", "d:A"},
    {6, "Long Bomb Throw\n(it flies past him)", ":/B"},
    {6, "Short Bomb Throw\n(it bounces off him)", "/:B"},
};

// The moves every fighter shares; the finishing move's input is the fighter's own.
std::string common_list(int fighter) {
    static const char* const kFinishers[6] = {"//:r", ":/dr", "d/:r", "u:/r", "/d/r", "::/r"};
    std::string s;
    for (const special_move& m : kSpecials)
        if (m.fighter == fighter) s += add(3, m.name, m.buttons);
    s += add(3, "Block", "R");
    s += add(3, "Crouching Block", "dR");
    s += add(3, "Change Style", "l");
    s += add(3, "Side Step In", "u");
    s += add(3, "Side Step Out", "d");
    s += add(3, "Dash In", "//");
    s += add(3, "Back Dash", "::");
    s += add(3, "Air Recovery\n(when launched)", "R");
    s += add(3, "Side Roll\n(while down)", "u");
    s += add(3, "Parry\n(as a strike lands)", "/R");
    s += add(3, "Jumping Punch", "uB");
    s += add(3, "Jumping Kick", "uA");
    s += add(3, "Get-up Kick\n(while down)", "A");
    s += add(3, "Roll Away\n(while down)", ":");
    s += add(3, "Taunt", "lr");
    s += add(3, "Finishing Move\n(the foe dazed)", kFinishers[fighter % 6]);
    return s;
}

// The fighter whose moves record (else own script) the name is.
int fighter_of(const std::string& base) {
    for (int f = 0; f < 24; ++f)
        if (base == kFighterFiles[f].move_list) return f;
    for (int f = 0; f < 24; ++f)
        if (base == std::string(kFighterFiles[f].own_script) + "_moves") return f;
    return -1;
}

} // namespace

std::vector<move_desc> fighter_style_moves(int fighter, int slot) {
    if (fighter < 0 || fighter >= 24 || slot < 0 || slot > 2) return {};
    return style_moves_of(kFighterRigs[fighter].styles[slot], slot == 2 && kFighterRigs[fighter].armed);
}

std::string fighter_style_name(int fighter, int slot) {
    if (fighter < 0 || fighter >= 24 || slot < 0 || slot > 2) return "";
    const unsigned style = kFighterRigs[fighter].styles[slot];
    return style < NUM_FSTYLES ? title_case(kStyleNames[style]) : "";
}

std::string moves_script_source(const std::string& name) {
    const std::string suffix = "_moves.cmo";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        return "";
    const int f = fighter_of(name.substr(0, name.size() - 4));
    if (f < 0) return "";
    std::string s = "; " + name + ": the move list\n.function moves describe\ndescribe:\n";
    for (int list = 0; list < 3; ++list)
        s += style_list(list, kFighterRigs[f].styles[list], list == 2 && kFighterRigs[f].armed);
    s += common_list(f);
    return s + "end\n";
}

} // namespace content
