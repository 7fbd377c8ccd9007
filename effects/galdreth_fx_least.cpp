#include "effects/galdreth_fx_least.h"

#include "effects/yzu.h"
#include "kernel/qx_obj.h"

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

qxobj* start_qxpfx_3dp_dummy(s32, const RwV3d* position, qxpdata_plyr*) {
    logged("3dp_dummy");
    qxobj* o = get_qxobj_frame(OID_3DP_DUMMY, nullptr);
    if (!o) return nullptr;
    if (position) o->pos = *position;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(o);
    update_qxobj(o);
    return o;
}
qxobj* start_qxpfx_3dp_spurt(s32, const RwV3d*, const RwV3d*, qxpdata_plyr*) {
    logged("3dp_spurt");
    return nullptr;
}
qxobj* start_qxpfx_3dp_blood_trail(s32 kind, qxobj* obj, const RwV3d*, qxpdata_plyr* record) {
    logged("3dp_blood_trail");
    if (obj) start_sweatblood_pfx_trail_ext(kind, obj, -1, record, -1.0f, 0.0f, 0.0f);
    return obj;
}
