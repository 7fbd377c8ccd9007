#pragma once
// The computer opponent, as far as the screen change resets it.
#include "platform/os/OSTypes.h"

// A scripted override of the opponent's tactics.
struct drone_override {
    f32 block_multiplier;
    u32 flags;
};

inline constexpr f32 DRONE_DEFAULT_BLOCK_MULTIPLIER = 1.0f;

extern u32 drone_override_on;
extern drone_override drone_override_values;

// on 0: the override is off (defaults back); on 1: also takes the pair given (when not 0).
void setDroneOverrideSwitch(s32 on, const drone_override* override);
