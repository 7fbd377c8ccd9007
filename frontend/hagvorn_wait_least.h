#pragma once
// The fighters' wait while a mini-game runs, before the mini-games drive them, plainly minimal.
#include "platform/os/OSTypes.h"

f32 p_hagvorn_wait();
