#pragma once
// The sound-options screen's entry until the screen is built: a plain screen naming itself.
#include "platform/os/OSTypes.h"

f32 p_sound_options_entry_point();
