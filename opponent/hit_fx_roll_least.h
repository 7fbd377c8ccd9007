#pragma once
// The hit feedback and the computer opponent's roll decision before they exist, plainly
// minimal: no feedback; the opponent always rolls.
#include "platform/os/OSTypes.h"

// On the running fighter: impact, voice level, shake, blood, sweat, flags, face damage.
void got_hit_fx(s32 impact, s32 voice_level, s32 shake, s32 blood, s32 sweat, s32 flags, f32 face_damage);
// 1 when the running computer-driven fighter should roll (kind 0 a get-up, 1 a wall dodge).
s32 drone_ai_should_roll(s32 kind);
