#pragma once
// The arenas' effects before the effect library has them, plainly minimal: nothing is shown.
#include "platform/os/OSTypes.h"

struct qxsobj;

// Weather and scenery.
void start_qxpfx_hail();
// The ice temple's snow.
void start_qxpfx_snow();
