#pragma once
// The effect library's hit effects before they exist, plainly minimal: the mouth bleed shows
// nothing yet.
#include "effects/blood.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qxobj;

void plyr_bleed_mouth();
