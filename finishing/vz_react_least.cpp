/*
 * Holds its process idle: each wake just sleeps another 1000 ticks.
 */
#include "finishing/vz_react_least.h"

f32 vz_galdreth_his_react_1() {
    return 1000.0f;
}
