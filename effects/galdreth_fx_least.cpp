#include "effects/galdreth_fx_least.h"

const char* galdreth_fx_least_log[GALDRETH_FX_LOG_SIZE] = {};
s32 galdreth_fx_least_count = 0;

namespace {

void logged(const char* name) {
    if (galdreth_fx_least_count < GALDRETH_FX_LOG_SIZE) galdreth_fx_least_log[galdreth_fx_least_count] = name;
    ++galdreth_fx_least_count;
}

} // namespace

void clear_galdreth_fx_least_log() {
    galdreth_fx_least_count = 0;
}

pfx* start_blood_explosion(qxobj*, qxpdata_plyr*, s32, const RwV3d*, const RwV3d*) {
    logged("blood_explosion");
    return nullptr;
}
f32 pfx_flattened_explosion_run() {
    return -1.0f;
}
pfx* start_pfx_burned_meat(qxobj*, qxobj*, s32, const RwV3d*, f32 (*)(), s32, f32, f32) {
    logged("burned_meat");
    return nullptr;
}
pfx* start_pfx_emit_chunks(qxobj*, s32, const RwV3d*, const RwV3d*, s32, s32, s32, s32, s32, f32, f32) {
    logged("emit_chunks");
    return nullptr;
}
