#pragma once
// The fighters' shadow set-up before projected shadows exist, plainly minimal: a fighter gets
// its shadow-box object, which nothing draws yet, and loses it at tear-down.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

s32 init_shadow_system();
void init_shadow(qxpdata_plyr* record, qxobj* shadow);
void TearDownShadow(qxpdata_plyr* record);
