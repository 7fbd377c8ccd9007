#pragma once
// The profile gate in front of the quest and the vault until the code entry is built: a plain
// screen naming itself.
#include "platform/os/OSTypes.h"

f32 p_player_zavrit_check();
