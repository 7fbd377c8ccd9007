#pragma once
// The telekinesis effect on a victim before the effect library has it, plainly minimal: nothing
// is shown.
#include "platform/os/OSTypes.h"

struct qxobj;

void start_orbelth_supermove_reaction(qxobj* obj, s32 duration);
