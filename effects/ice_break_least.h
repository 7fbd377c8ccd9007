#pragma once
// The ice shards' routine before the breaking ice's own is built, plainly minimal: the shards
// run the statue shards' routine (same user words, same colour table rule).
#include "platform/os/OSTypes.h"

f32 pfx_ice_break_run();
