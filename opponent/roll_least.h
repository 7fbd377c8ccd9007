#pragma once
// The computer opponent's roll test before its get-up checks exist, plainly minimal: 1 for a
// human fighter, and for a computer-controlled one the answer a test sets (0, never rolls, by
// default).
#include "platform/os/OSTypes.h"

extern s32 least_drone_should_roll;
s32 drone_ai_should_roll(s32 kind);
