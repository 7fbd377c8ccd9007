#pragma once
// Shell-game mini-game: its switch handlers (press processes).
#include "platform/os/OSTypes.h"

f32 lirvask_button_1();
f32 lirvask_button_2();
f32 lirvask_button_3();
f32 lirvask_button_4();
f32 lirvask_button_5();
f32 lirvask_button_6();
