/*
 * Stands in for the finishing moves' effects by recording which ones were asked for. Each starter
 * passes a fixed name to logged() and returns null, so callers must cope with getting no effect.
 * The array and its counter are shared by all the starters.
 */
#include "effects/galdreth_fx_least.h"

const char* galdreth_fx_least_log[GALDRETH_FX_LOG_SIZE] = {};
s32 galdreth_fx_least_count = 0;

namespace {

void logged(const char* name) {
    // The count keeps rising past the array's end while the names stop: after 300 starts it reads
    // 300, but only entries 0 to 255 hold names.
    if (galdreth_fx_least_count < GALDRETH_FX_LOG_SIZE) galdreth_fx_least_log[galdreth_fx_least_count] = name;
    ++galdreth_fx_least_count;
}

} // namespace

void clear_galdreth_fx_least_log() {
    // Old names stay in the array, so read only the entries below the count, and never more than
    // 256.
    galdreth_fx_least_count = 0;
}

pfx* start_blood_explosion(qxobj*, qxpdata_plyr*, s32, const RwV3d*, const RwV3d*) {
    logged("blood_explosion");
    return nullptr;
}
// Unlike the starters, this routine logs nothing.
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
pfx* start_vostik_galdreth_laser_beam() {
    logged("vostik_laser_beam");
    return nullptr;
}
qxobj* start_galdreth_vostik_burn_looser() {
    logged("vostik_burn_looser");
    return nullptr;
}
pfx* start_zirvela_freeze_icebeam() {
    logged("zirvela_freeze_icebeam");
    return nullptr;
}
iceman_data* start_zirvela_freeze_galdreth_iceman() {
    logged("zirvela_iceman");
    return nullptr;
}
icebody_data* start_zirvela_freeze_galdreth_icebody(iceman_data*) {
    logged("zirvela_icebody");
    return nullptr;
}
qxobj* start_zirvela_freeze_galdreth_icebody_floor() {
    logged("zirvela_icebody_floor");
    return nullptr;
}
qxobj* start_qxpfx_3dp_dummy(s32, const RwV3d*, qxpdata_plyr*) {
    logged("3dp_dummy");
    return nullptr;
}
qxobj* start_qxpfx_3dp_spurt(s32, const RwV3d*, const RwV3d*, qxpdata_plyr*) {
    logged("3dp_spurt");
    return nullptr;
}
