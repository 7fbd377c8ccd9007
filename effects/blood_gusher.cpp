// Gushers: drop chains pumped from a point of a bone in heartbeats, weakening every cycle.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

// Pumps blood from a point on a bone by walking a table of pulses, one spawn_bld_fall call per
// row. start_gusher checks its inputs and fills the process record; p_gusher then runs on that
// record, steps `row` through the table and returns the delay it has built up. At the null row it
// goes back to the first row and lowers both speed limits. The waits in this table add up to 41
// ticks a cycle, 30 of them before the closing null row.
const gusher_pulse heart_beat[10] = {
    {&gusher0_bld_fall_pfx_parms, 1.0f, 0.0f}, {&gusher0_bld_fall_pfx_parms, 1.0f, 1.0f},
    {&gusher0_bld_fall_pfx_parms, 1.0f, 0.0f}, {&gusher0_bld_fall_pfx_parms, 1.0f, 1.0f},
    {&gusher0_bld_fall_pfx_parms, 1.0f, 8.0f}, {&gusher1_bld_fall_pfx_parms, 0.7f, 0.0f},
    {&gusher1_bld_fall_pfx_parms, 0.7f, 1.0f}, {&gusher1_bld_fall_pfx_parms, 0.7f, 0.0f},
    {&gusher1_bld_fall_pfx_parms, 0.7f, 30.0f}, {nullptr, 0.0f, 0.0f},
};

namespace {

// A cycle must pulse and take time, or a run would never end.
bool cycle_usable(const gusher_pulse* table) {
    if (!table || !table->parms) return false;
    f32 waits = 0.0f;
    const gusher_pulse* row = table;
    for (; row->parms; ++row)
        waits += row->wait;
    return waits + row->wait > 0.0f;
}

} // namespace

gusher_data* start_gusher(const gusher_pulse* table, qxpdata_plyr* r, qxobj* obj, s32 bone,
                          const RwV3d* offset, const RwV3d* direction) {
    // p_gusher indexes bones with this number and doesn't test it again, so the range is settled
    // here.
    if (!blood_gate_open(BLOOD_GATE_GUSHERS) || !r || !obj || !obj->bones || bone < 0 ||
        bone >= obj->num_bones || !offset || !direction || !cycle_usable(table))
        return nullptr;
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_nostack(PID_GUSHER, PRIORITY_GUSHER, p_gusher, sizeof(gusher_data),
                                       &data))
        return nullptr;
    gusher_data* g = reinterpret_cast<gusher_data*>(data);
    // The table and the record are kept as plain pointers, so both must outlive the process.
    g->table = table;
    g->record = r;
    qxitem_set(&g->obj, &obj->header);
    g->bone = bone;
    g->offset = *offset;
    g->direction = *direction;
    g->greatest_speed = 0.18f;
    g->least_speed = 0.15f;
    g->art_id = get_art_id_by_blood_type(r, BLOOD_KIND_TRICKLE);
    g->row = table;
    return g;
}

f32 p_gusher() {
    gusher_data* g = reinterpret_cast<gusher_data*>(apdata);
    qxhdr* h = g ? qxitem_get(&g->obj) : nullptr;
    if (!h || h->vtbl != &vtbl_qxobj) return -1.0f;
    qxobj* obj = reinterpret_cast<qxobj*>(h);
    f32 acc = -game_speed;
    // acc starts as the time owed for this run, and each wait pays it back. A row with wait 0
    // leaves acc negative, so it fires in the same run as the row before it.
    while (acc < 0.0f) {
        while (!g->row->parms) {
            g->row = g->table;
            // Each limit loses 2 percent of its distance to a floor: 0.18 becomes 0.01 + 0.98 *
            // 0.17 = 0.1766, so the flow weakens without stopping.
            g->greatest_speed = 0.01f + 0.98f * (g->greatest_speed - 0.01f);
            g->least_speed = 0.0075f + 0.98f * (g->least_speed - 0.0075f);
        }
        calc_bone_world_mat(obj, g->bone);
        const RwMatrix* world = &obj->bones[g->bone].world;
        RwV3d d;
        v3_x_mat(&d, &g->direction, world);
        const f32 speed = sfrand_ab(g->least_speed, g->greatest_speed) * g->row->speed_scale;
        const RwV3d v = {d.x * speed, d.y * speed, d.z * speed};
        // The offset stays in the bone's frame because the matrix goes with it, while the velocity
        // has already been turned by that matrix.
        spawn_bld_fall(nullptr, 1, g->row->parms, &g->offset, world, &v, g->art_id, g->record);
        ++g->row;
        // The wait is read after stepping, so it delays the row just reached, not the one just
        // thrown.
        acc += g->row->wait;
    }
    acc += 0.99f;
    // The chance grows with the coming delay: 0.014 * 30.99 is about 0.43 after the long pause,
    // against 0.014 after a one-tick wait.
    if (g->record && random_percent(0.014f * acc))
        plyr_bleed_small_cycle_ext(g->record, g->bone, g->record);
    return acc;
}
