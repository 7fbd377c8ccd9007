// Move animations of every style section: 30 jab, 31 cross, 32 front kick, 33 low kick, 34 hook,
// 35 uppercut, 36 low punch, 37 sweep, 38 roundhouse, 39 spinning backfist, 40 palm strike,
// 41 the jab's chained cross, 42 side kick, 43 knee, 44 rising kick, 45 spinning kick; 95 the
// thrown fighter's fall and 97 the throw. Each strikes a frame or two before its hit window
// closes (the window's end frames are in content/scripts_styles.cpp).
#include "content/fighter_anims_styles.h"

#include <map>

namespace content {

namespace {

// Keeps the style moves as pose data in one constant table keyed by record index, and hands out
// pointers into it. style_move_anim is the way in: it asks moves() for the table, which is built
// on the first request, and looks the index up. No animation is computed here; a row holds just
// timing, root shift and the bone turns of the chamber and strike poses, for other code to turn
// into keys. The enumerators name the bone numbers those turns use.
enum : u32 {
    PELVIS = 0, L_THIGH = 1, R_THIGH = 2, SPINE = 3, L_SHIN = 4, R_SHIN = 5, L_FOOT = 7,
    R_FOOT = 8, CHEST = 9, HEAD = 16, L_UPPER = 15, R_UPPER = 17, L_FORE = 18, R_FORE = 19,
};

// Returns a reference to a function-local static, so the rows are built once and stay in place
// until the program ends. The pointers given out by style_move_anim rely on that.
const std::map<u32, move_anim_spec>& moves() {
    // A row reads name, frames, strike frame, dy, dz, chamber, strike. The jab lasts 20 frames,
    // strikes at 6, moves the root 0.05 forward and has an empty chamber list. With the strike
    // held 4 frames, strike frame plus 4 must stay below the frame count, as 10 of 20 does here.
    // If an index were entered twice, the map would keep the first row.
    static const std::map<u32, move_anim_spec> m = {
        {30, {"jab", 20, 6, 0, 0.05f, {},
              {{L_UPPER, 0, -85, -5}, {L_FORE, 0, 0, 0}, {CHEST, 0, 25, 0}}}},
        {31, {"cross", 24, 8, 0, 0.1f, {},
              {{R_UPPER, 0, 85, 5}, {R_FORE, 0, 0, 0}, {CHEST, 0, -30, 0}, {R_THIGH, 5, 0, 0}}}},
        {32, {"front kick", 30, 10, 0, 0.05f, {{R_THIGH, -70, 0, 0}, {R_SHIN, 90, 0, 0}},
              {{R_THIGH, -85, 0, 0}, {R_SHIN, 5, 0, 0}, {R_FOOT, 20, 0, 0}, {SPINE, -8, 0, 0}}}},
        {33, {"low kick", 28, 9, -0.03f, 0.05f, {{R_THIGH, -30, 20, 0}, {R_SHIN, 60, 0, 0}},
              {{R_THIGH, -40, 30, 0}, {R_SHIN, 10, 0, 0}, {CHEST, 0, -20, 0}}}},
        {34, {"hook", 26, 9, 0, 0.05f, {{L_UPPER, 0, -40, -40}},
              {{L_UPPER, 0, -70, -85}, {L_FORE, 0, -90, 0}, {CHEST, 0, 40, 0}, {SPINE, 0, 15, 0}}}},
        {35, {"uppercut", 30, 11, -0.08f, 0.08f, {{R_UPPER, 0, 40, 80}, {SPINE, 10, 0, 0}},
              {{R_UPPER, 0, 30, -60}, {R_FORE, 0, 60, 0}, {CHEST, -15, -25, 0}, {HEAD, -10, 0, 0}}}},
        {36, {"low punch", 22, 7, -0.3f, 0.05f, {},
              {{R_UPPER, 20, 80, 5}, {R_FORE, 0, 0, 0}, {L_THIGH, -75, 0, 0}, {L_SHIN, 120, 0, 0},
               {R_THIGH, -60, 0, 0}, {R_SHIN, 115, 0, 0}, {SPINE, 20, 0, 0}}}},
        {37, {"sweep", 34, 13, -0.4f, 0, {{L_THIGH, -80, 0, 0}, {L_SHIN, 125, 0, 0}},
              {{L_THIGH, -80, 0, 0}, {L_SHIN, 125, 0, 0}, {R_THIGH, -10, 80, 0}, {R_SHIN, 5, 0, 0},
               {PELVIS, 0, 120, 0}, {SPINE, 25, 0, 0}}}},
        {38, {"roundhouse", 34, 12, 0, 0.05f, {{R_THIGH, -60, 40, 0}, {R_SHIN, 100, 0, 0}},
              {{R_THIGH, -20, 90, 0}, {R_SHIN, 10, 0, 0}, {PELVIS, 0, 60, 0}, {SPINE, 0, 0, -20}}}},
        {39, {"spinning backfist", 32, 12, 0, 0.1f, {{PELVIS, 0, 150, 0}},
              {{PELVIS, 0, 330, 0}, {R_UPPER, 0, 90, 0}, {R_FORE, 0, 20, 0}, {HEAD, 0, -30, 0}}}},
        {40, {"palm strike", 36, 14, -0.05f, 0.15f, {{L_UPPER, 0, 20, 70}, {R_UPPER, 0, -20, -70}},
              {{L_UPPER, 0, -80, -10}, {L_FORE, 0, -10, 0}, {R_UPPER, 0, 80, 10}, {R_FORE, 0, 10, 0},
               {L_THIGH, -45, 0, 0}, {L_SHIN, 45, 0, 0}, {SPINE, -10, 0, 0}}}},
        {41, {"chained cross", 22, 6, 0, 0.12f, {},
              {{R_UPPER, 0, 88, 0}, {R_FORE, 0, 0, 0}, {CHEST, 0, -35, 0}, {L_UPPER, 0, -30, -70}}}},
        {42, {"side kick", 30, 11, 0, 0.1f, {{L_THIGH, -80, -20, 0}, {L_SHIN, 110, 0, 0}},
              {{L_THIGH, -10, -90, 0}, {L_SHIN, 0, 0, 0}, {PELVIS, 0, -80, 0}, {SPINE, 0, 0, 25}}}},
        {43, {"knee", 26, 9, 0.03f, 0.12f, {},
              {{R_THIGH, -100, 0, 0}, {R_SHIN, 120, 0, 0}, {L_UPPER, 0, -60, 20}, {R_UPPER, 0, 60, -20},
               {SPINE, -10, 0, 0}}}},
        {44, {"rising kick", 32, 12, 0.05f, 0.05f, {{R_THIGH, -60, 0, 0}, {R_SHIN, 80, 0, 0}},
              {{R_THIGH, -130, 0, 0}, {R_SHIN, 0, 0, 0}, {SPINE, -20, 0, 0}, {HEAD, -10, 0, 0}}}},
        {45, {"spinning kick", 38, 14, 0.05f, 0.1f, {{PELVIS, 0, 180, 0}, {L_THIGH, -20, 0, 0}},
              {{PELVIS, 0, 340, 0}, {R_THIGH, -30, 95, 0}, {R_SHIN, 5, 0, 0}, {SPINE, 0, 0, -25}}}},
        {95, {"thrown", 44, 16, -0.6f, -0.8f, {{PELVIS, -40, 0, 0}, {CHEST, -30, 0, 0}},
              {{PELVIS, -85, 0, 0}, {L_UPPER, 0, 0, 80}, {R_UPPER, 0, 0, -80}, {L_THIGH, -20, 0, 0}}}},
        {97, {"throw", 44, 10, -0.05f, 0.15f, {{L_UPPER, 0, -80, 0}, {R_UPPER, 0, 80, 0}},
              {{L_UPPER, 0, -60, -60}, {R_UPPER, 0, 60, 60}, {PELVIS, 0, 90, 0}, {SPINE, 20, 0, 0}}}},
    };
    return m;
}

} // namespace

const move_anim_spec* style_move_anim(u32 index) {
    const auto& m = moves();
    const auto it = m.find(index);
    // Gaps in the numbering, such as 46 to 94 and 96, come back as null, so callers must test the
    // result. The pointer refers to the shared row, and the caller does not own it.
    return it == m.end() ? nullptr : &it->second;
}

} // namespace content
