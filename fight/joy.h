#pragma once
// The fight's switch handlers: each runs as a press process with the pressing player in
// switch_pdata and ends it with a negative result.
#include "platform/os/OSTypes.h"

f32 p_block();
f32 switch_proc_advance_moveset();
f32 p_join_in();
f32 switch_proc_up();
f32 switch_proc_right();
f32 switch_proc_down();
f32 switch_proc_left();
