#pragma once
// The ice-slide strip before the ice effects exist, plainly minimal: it makes nothing and counts
// its calls.
#include "platform/os/OSTypes.h"

struct qxobj;
struct pfx;

pfx* start_qxpfx_iceslide(qxobj* obj, s32 kind, s32 bone);
extern u32 least_iceslide_calls;
