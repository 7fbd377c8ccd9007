#pragma once
// The ground-contact effect that truv_function starts before its effect exists, plainly
// minimal: it only records that it was called, and with what, and shows nothing.
#include "platform/kit3d/rwcore.h"

struct qxobj;

void start_pfx_dust_puff(qxobj* obj);

enum zyp_least_starter { ZYP_LEAST_DUST_PUFF };
struct zyp_least_call {
    zyp_least_starter starter;
    const qxobj* obj;
    RwV3d point;
};
// The calls since the count was last set to 0, the latest one kept.
extern s32 zyp_least_call_count;
extern zyp_least_call zyp_least_last_call;
