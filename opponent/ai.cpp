#include "opponent/ai.h"

u32 drone_override_on = 0;
drone_override drone_override_values = {DRONE_DEFAULT_BLOCK_MULTIPLIER, 0};

void setDroneOverrideSwitch(s32 on, const drone_override* override) {
    drone_override_values = {DRONE_DEFAULT_BLOCK_MULTIPLIER, 0};
    drone_override_on = on ? 1 : 0;
    if (on && override) drone_override_values = *override;
}
