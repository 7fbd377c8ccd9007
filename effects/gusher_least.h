#pragma once
// Blood gushers before the effects exist, plainly minimal.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

// The rhythm of a gusher's spurts.
struct gusher_pattern {
    s32 unused;
};
extern const gusher_pattern heart_beat;

// A gusher at `offset` of `bone` of the victim's object; none is started yet.
void start_gusher(const gusher_pattern* pattern, qxpdata_plyr* victim, qxobj* obj, s32 bone,
                  const RwV3d* offset, const RwV3d* direction);
