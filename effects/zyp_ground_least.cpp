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
void start_pfx_stomp_dust(qxobj* obj) {
    record(ZYP_LEAST_STOMP_DUST, obj, {0, 0, 0});
}
void start_pfx_vezhrak_fire_burst(const RwV3d* point) {
    record(ZYP_LEAST_FIRE_BURST, nullptr, point ? *point : RwV3d{0, 0, 0});
}
