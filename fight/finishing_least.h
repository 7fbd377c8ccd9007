#pragma once
// The computer's finishing-move target before the move dispatch's finishing moves exist, plainly
// minimal: the finishing-move input when finishing moves are allowed, else the move exit.
#include "platform/os/OSTypes.h"

f32 do_my_galdreth();
