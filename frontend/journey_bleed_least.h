#pragma once
// The quest's register of an impaled fighter's bleeding before the trials read it, plainly
// minimal: the process ends at once.
#include "platform/os/OSTypes.h"

f32 p_journey_register_bleeding();
