#pragma once
// The computer opponent's entry points before it exists, plainly minimal: a computer-controlled
// fighter idles and its watcher does nothing.
#include "platform/os/OSTypes.h"

f32 drone_start();
void drone_ai_watcher();
