#pragma once
// The winner's step and dash back at the end of a round before the movement moves exist,
// plainly minimal: both end in the move exit.
#include "platform/os/OSTypes.h"

f32 joy_dash_back();
f32 step_backward();
