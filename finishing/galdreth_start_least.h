#pragma once
// The finishing move's start before the finishing moves exist, plainly minimal: the move ends
// at once through the common move exit.
#include "platform/os/OSTypes.h"

f32 start_galdreth();
