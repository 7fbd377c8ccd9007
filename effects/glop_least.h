#pragma once
// Blood glops before the effects exist, plainly minimal: a start is counted and draws nothing.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

// A glop of row kind (5 or 6) with the fighter's blood, at point (or at bone of the running
// fighter), on obj, fanned along angles when given.
void start_blood_pfx_glop(s32 kind, qxobj* obj, const RwV3d* point, s32 bone, const RwV3d* angles,
                          qxpdata_plyr* record);

// What the starts asked for, for tests.
struct least_glop_record {
    u32 count;
    s32 kind;
    const qxobj* obj;
    const qxpdata_plyr* record;
};
extern least_glop_record least_glop_calls;
