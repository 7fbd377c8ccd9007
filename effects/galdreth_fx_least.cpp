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
pfx* start_gore_skinnmeat_shards(qxobj*, s32, const RwV3d*, f32 (*)(), s32, f32, f32) {
    logged("skinnmeat_shards");
    return nullptr;
}
pfx* start_gore_meatchunks_shards(qxobj*, s32, const RwV3d*, f32 (*)(), s32, f32, f32) {
    logged("meatchunks_shards");
    return nullptr;
}
void start_big_blood_pool(s32, const RwV3d*, qxpdata_plyr*, f32, f32, f32) {
    logged("big_blood_pool");
}
pfx* start_pfx_belly_slam_ring(qxobj*) {
    logged("belly_slam_ring");
    return nullptr;
}
void start_pfx_tongue_zogmar(qxobj*, qxobj*) {
    logged("tongue_zogmar");
}
void start_pfx_acid_barf(qxobj*, s32) {
    logged("acid_barf");
}
pfx* start_pfx_acid_steam(qxobj*, qxobj*, s32) {
    logged("acid_steam");
    return nullptr;
}
void start_pfx_yrvan_kazdel_beam(qxobj*, qxobj*) {
    logged("yrvan_kazdel_beam");
}
void destroy_yrvan_kazdel_energy_beam() {
    logged("destroy_yrvan_kazdel_beam");
}
pfx* start_pfx_soul_ring(qxobj*, const RwV3d*) {
    logged("soul_ring");
    return nullptr;
}
void start_pfx_emitted_soul_proc(qxobj*) {
    logged("emitted_soul_proc");
}
void emit_soul(s32, const RwV3d*) {
    logged("emit_soul");
}
void start_pfx_spark_okthar_qz(qxobj*, qxobj*) {
    logged("spark_okthar_qz");
}
void start_pfx_electric_arc(qxobj*, qxobj*, s32) {
    logged("electric_arc");
}
void start_pfx_smoke_okthar_qz(qxobj*) {
    logged("smoke_okthar_qz");
}
void stop_pfx_spark_okthar_qz() {
    logged("stop_spark_okthar_qz");
}
void stop_pfx_electric_arc() {
    logged("stop_electric_arc");
}
void stop_pfx_smoke_okthar_qz() {
    logged("stop_smoke_okthar_qz");
}
