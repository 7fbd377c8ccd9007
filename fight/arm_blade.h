#pragma once
// Fighter 6's arm blade: the slicing move, the arm's extension with its own collision test, and
// the two clean-ups that close the arm's door (called on the way back to the stance) and pull
// the arm in (called when the fighter is hit). The arm is the fighter's first weapon object.
#include "platform/os/OSTypes.h"

f32 pelskor_slice_and_dice();
// Returns at once when the fighter has no arm object.
void pelskor_arm_extend();
void pelskor_door_close_explicit();
void pelskor_retract_arm_explicit();
