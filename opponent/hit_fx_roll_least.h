#pragma once
// The hit feedback before it exists, plainly minimal: no feedback.
#include "opponent/ai_defence.h"
#include "platform/os/OSTypes.h"

// On the running fighter: impact, voice level, shake, blood, sweat, flags, face damage.
void got_hit_fx(s32 impact, s32 voice_level, s32 shake, s32 blood, s32 sweat, s32 flags, f32 face_damage);
