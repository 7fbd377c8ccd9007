#pragma once
// Mode select: its switch handler (press process).
#include "platform/os/OSTypes.h"

f32 p_modeselect_l1_button();
