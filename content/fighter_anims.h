#pragma once
// The built-in disc's animations, made in code for the generated fighter's skeleton.
#include "content/anim_writer.h"

namespace content {

// The kinds of animation section of the disc, told apart by their file names and record counts.
enum class anim_set {
    fighter_own,   // a fighter's own animations (kFighterOwnAnims)
    style,         // a fighting style's animations (100)
    boss_style,    // the boss style's: a style's, its own rows, and the death sequences (116)
    strength_test, // a fighter's strength-test animations ("hgv_" names)
    journey_trial, // "journey_trial_anims": the quest's winner poses and falls
    hand_poses,    // "hand_anims": 50 one-frame hand poses
    shared,        // "shared_anims": the animations every fighter shares
    scene,         // arenas and scenes
    solo_form,     // "<form>_kata_anims": 0 the stance, 1 the 1200-frame form
    hall,          // "hol_anims": the mode-select hall's camera flights, then scene loops
};
// A fighter's own animation section: 0 to 31 his moves, 32 the prop animation, 33 to 50 his
// finishing move's (33 its opening).
inline constexpr u32 kFighterOwnAnims = 51;
inline constexpr u32 kFinishingOpening = 33;
// Own entry 32, the prop animation: a swing of the prop's bone 1 (the skull's jaw).
inline constexpr u32 kPropAnim = 32;

// A fighter's strength-test section: waiting, two warm-ups, two build-ups, two success strikes,
// six failure strikes and the two poses.
inline constexpr u32 kStrengthTestAnims = 15;
// The strike kind (0 chop ... 5 heel) of a failure strike's frame count; 6 for none.
u32 strength_failure_kind(u32 frames);
// Whether entry i of a strength-test section may have that many frames: the success strikes
// (5, 6) and the failure strikes (7 to 12) only the counts that name a strike kind.
bool strength_test_count_ok(u32 entry, u32 frames);

// The shell game's fighter animations on the fighter's skeleton, arena 17's entries 3 to 23:
// 3 to 10 the four warm-up pairs (a gesture and an idle; 6, 8 and 10 also the rest after a
// pick), 11 to 13 watching, 14 to 19 victories (19 points at the loser at frame 30), 20 to 23
// failures.
inline constexpr u32 kShellGameFirstAnim = 3;
inline constexpr u32 kShellGameAnims = 24;
anim_desc shell_game_anim(u32 index);

anim_set anim_set_of(const std::string& file_name, u32 count);

// The records of one animation section, row i holding record index i in its first word.
// A fighter's own section takes his finishing move's animations by its file name.
std::vector<bytes> generated_anims(anim_set set, u32 count, const std::string& file_name = {});

} // namespace content
