/*
 * Each start overwrites the last request but carries the count on; point, bone and angles are
 * dropped.
 */
#include "effects/glop_least.h"

least_glop_record least_glop_calls = {};

void start_blood_pfx_glop(s32 kind, qxobj* obj, const RwV3d*, s32, const RwV3d*,
                          qxpdata_plyr* record) {
    least_glop_calls = {least_glop_calls.count + 1, kind, obj, record};
}
