#pragma once
// Strength-test mini-game: its switch handlers (press processes).
#include "platform/os/OSTypes.h"

f32 hagvorn_buildup_done();
f32 hagvorn_increase();
