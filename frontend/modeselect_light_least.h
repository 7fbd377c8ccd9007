#pragma once
// The hall's moving point light before mode select has it, plainly minimal: the process lives
// and lights nothing.
#include "platform/os/OSTypes.h"

f32 modeselect_point_light_effect();
