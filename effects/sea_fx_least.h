#pragma once
// The water effects of the arenas before the effect library has them, plainly minimal:
// nothing is shown.
#include "kernel/qx_struct.h"

struct qxsobj;

void start_pfx_waterfall_mist();
// The waterfalls drawn on the given (hidden) surface.
void start_pfx_seabeast_waterfalls(qxsobj* surface);
