#pragma once
// What the reaction dispatch asks of the special moves before they exist, plainly minimal: the
// victim clean-up (nothing to retract yet).
#include "platform/os/OSTypes.h"

// The special moves' parts a hit on their user takes back: nothing is out yet.
void retract_pullhook(s32 bone, f32 speed);
void vezhrak_lose_spear();
void vrego_kill_eye_laser();
void pelskor_retract_arm_blade();
// The running fighter back to its normal size: no power-up grows it yet.
void plyr_normal_size();
