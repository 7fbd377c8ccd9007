/*
 * Returns a constant 0.25 without reading the record it is given.
 */
#include "fight/cam_calls_least.h"

f32 camera_reach_of(const qxpdata_plyr*) {
    return 0.25f;
}
