#pragma once
// The move-choice counts the defence and the opportunity watchers read, before the move choice
// exists, plainly minimal: a style has as many moves of a category as its attack list gives
// (none yet), and a fighter's special-move list is empty. Each answer can be set by a test.
#include "platform/os/OSTypes.h"

struct DroneAI;

inline constexpr u32 DRONE_NUM_CATEGORIES = 13;
// Moves of each category in every style, as a test sets them (0 by default).
extern s32 least_drone_moves_in_category[DRONE_NUM_CATEGORIES];
// Matches of any special-move mask (0 by default).
extern s32 least_drone_special_moves;

s32 drone_ai_get_num_moves_fightstyle(u32 style, u32 category);
s32 drone_ai_get_num_moves_fightstyle_in_any(u32 category);
s32 drone_ai_get_num_moves_special(u32 mask);
s32 drone_ai_check_good_time_for_range_attack(DroneAI* rec);
