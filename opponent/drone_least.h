#pragma once
// The computer opponent's entry points before it exists, plainly minimal: a computer-controlled
// fighter idles and its watcher does nothing.
#include "platform/os/OSTypes.h"

f32 drone_start();
// Where a move of a computer-controlled fighter ends: the idle start.
f32 drone_entry();
void drone_ai_watcher();
