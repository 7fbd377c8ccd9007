/*
 * Counts the calls to the dust-puff starter and keeps the latest one's starter, object pointer and
 * a zero point.
 */
#include "effects/zyp_ground_least.h"

s32 zyp_least_call_count = 0;
zyp_least_call zyp_least_last_call = {};

namespace {
void record(zyp_least_starter s, const qxobj* obj, RwV3d point) {
    ++zyp_least_call_count;
    zyp_least_last_call = {s, obj, point};
}
} // namespace

void start_pfx_dust_puff(qxobj* obj) {
    record(ZYP_LEAST_DUST_PUFF, obj, {0, 0, 0});
}
