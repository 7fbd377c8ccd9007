/*
 * Creates no lights and returns 1000, not the ending -1.
 */
#include "frontend/modeselect_light_least.h"

f32 modeselect_point_light_effect() {
    return 1000.0f;
}
