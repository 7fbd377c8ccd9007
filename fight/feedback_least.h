#pragma once
// The round-end hand-offs of the fighters before they exist, plainly minimal: both put the
// fighter back in its idle loop.
#include "platform/os/OSTypes.h"

f32 give_some_distance();
f32 getup_from_ground();
