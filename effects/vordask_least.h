#pragma once
// The effect switch before the effect library exists, plainly minimal: effect n shows nothing.
#include "platform/os/OSTypes.h"

void vordask_function(s32 n);
