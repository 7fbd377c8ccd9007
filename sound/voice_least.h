#pragma once
// The fighters' voices before the voice tables exist, plainly minimal: a random voice of a
// category plays nothing.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

void random_voice(qxpdata_plyr* record, u32 category);
// A random hit sound of a category: nothing yet.
void random_hit(u32 category);
