#pragma once
// Endings: the switch handler that skips to the next screen (press process).
#include "platform/os/OSTypes.h"

f32 p_ending_early_out();
