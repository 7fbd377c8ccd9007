#pragma once
// The ground-contact effects that truv_function starts before their effects exist, plainly
// minimal: each only records that it was called, and with what, and shows nothing.
#include "platform/kit3d/rwcore.h"

struct qxobj;

void start_pfx_dust_puff(qxobj* obj);
void start_pfx_stomp_dust(qxobj* obj);
void start_pfx_vezhrak_fire_burst(const RwV3d* point);

enum zyp_least_starter { ZYP_LEAST_DUST_PUFF, ZYP_LEAST_STOMP_DUST, ZYP_LEAST_FIRE_BURST };
struct zyp_least_call {
    zyp_least_starter starter;
    const qxobj* obj;
    RwV3d point;
};
// The calls since the count was last set to 0, the latest one kept.
extern s32 zyp_least_call_count;
extern zyp_least_call zyp_least_last_call;
