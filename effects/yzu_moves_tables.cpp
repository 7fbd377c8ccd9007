// The per-game tables of fighters 1, 7, 9 and 14, built by their set-ups and freed by the
// clean-up hooks of their rows. A group that cannot make one of its blocks frees the others,
// so its effects see null and make nothing.
#include "effects/yzu_moves.h"

#include "kernel/qx_struct.h"
#include "kernel/utils.h"
#include "pfx/fx.h"
#include "rig/plyr_hooks.h"

// Allocates and fills the lookup tables that the effects of four fighters read, then frees them
// again. Each init asks yzu_make_tables for its whole group and fills the blocks only when that
// succeeds, through the small cube, sphere and ramp helpers. The tables are file-wide globals, so
// an effect finds them by name and tests them for null. Each init_pfx function needs its
// destroy_pfx partner to name the same globals: a table added to one must be added to the other.
pfx_reg_table table_galdreth_vostik_burn_looser_alpha = {PFX_TYPE_COLOR, 16, nullptr};
RwV3d* galdreth_vostik_burn_looser_pos_cube = nullptr;
RwV3d* galdreth_vostik_burn_looser_vel_sphere = nullptr;
RwV3d* galdreth_vostik_sear_looser_pos_cube = nullptr;
RwV3d* galdreth_vostik_sear_looser_vel_sphere = nullptr;

RwV3d* attack_gun_tracer_vel_cube = nullptr;
pfx_reg_table table_attack_hexmorblast_trail_size = {PFX_TYPE_FLOAT, 10, nullptr};
pfx_reg_table table_attack_hexmorblast_trail_alpha = {PFX_TYPE_COLOR, 10, nullptr};
pfx_reg_table table_attack_fz_glow_size = {PFX_TYPE_FLOAT, 90, nullptr};
pfx_reg_table table_attack_fz_glow_alpha = {PFX_TYPE_COLOR, 90, nullptr};
pfx_reg_table table_attack_kiss_pinkdust_size = {PFX_TYPE_FLOAT, 180, nullptr};
pfx_reg_table table_attack_kiss_pinkdust_alpha = {PFX_TYPE_COLOR, 180, nullptr};

namespace {

// Used for both the allocation and the fill of the four burn and sear tables, so the two counts
// cannot drift apart.
constexpr s32 kLooserVectors = 16;
constexpr s32 kTracerVectors = 15;

// The second corner is given as an extent, not as a position: low x -0.3 with extent 0.6 covers
// -0.3 to 0.3.
void cube(RwV3d* out, s32 count, RwV3d low, RwV3d extent) {
    generate_cube_table(count, &low, &extent, out, sizeof(RwV3d));
}

// Vectors around the origin with lengths from rmin to rmax; used as velocities, the two radii are
// the slowest and fastest speed.
void sphere(RwV3d* out, s32 count, f32 rmin, f32 rmax) {
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    generate_sphere_table(count, &origin, 0, out, rmin, rmax);
}

// The row's ramp over the whole table (ascending) or from start on (descending).
void ramp(s32 row, pfx_reg_table* t, s32 descending, s32 kind, f32 low, f32 high, f32 start) {
    // The row must be the one the table is drawn with: rows 30 and 31 here are the kinds that the
    // script effects pass to start_qxpfx_plyr_size_alpha.
    qxpfx_generate_linear_table_data(&pfx_yzu_table[row], t, descending, kind, low, high, start,
                                     descending ? 0.0f : 1.0f);
}

// The kind must agree with the type in the table's own definition: kFloats for the PFX_TYPE_FLOAT
// sizes, kColours for the PFX_TYPE_COLOR ramps.
constexpr s32 kFloats = 1, kColours = 0;

} // namespace

// ---- fighter 7 ----

void qxpfx_init_galdreth_vostik_burn_looser() {
    if (!yzu_make_tables({&table_galdreth_vostik_burn_looser_alpha},
                    {{&galdreth_vostik_burn_looser_pos_cube, kLooserVectors},
                     {&galdreth_vostik_burn_looser_vel_sphere, kLooserVectors}}))
        return;
    // Red hot for the first three cells, then white smoke.
    auto* c = static_cast<u8*>(const_cast<void*>(table_galdreth_vostik_burn_looser_alpha.data));
    // Green and blue climb towards red: cell 0 is 250, 120, 120, cell 1 is 252, 165, 165, cell 2
    // is 254, 210, 210, and from cell 3 on all three are 255. The bound 16 has to match the count
    // in the table's definition, at 4 bytes a cell.
    for (s32 i = 0; i < 16; ++i) {
        u8* e = c + 4 * i;
        e[0] = static_cast<u8>(i < 3 ? 250 + 2 * i : 255);
        e[1] = e[2] = static_cast<u8>(i < 3 ? 120 + 45 * i : 255);
        // Alpha is full in every cell, so in spite of the table's name no fading comes from here.
        e[3] = 255;
    }
    // Spawn offsets from -0.3 to 0.3 in x, -0.1 to 0.2 in y and 0 to 0.3 in z.
    cube(galdreth_vostik_burn_looser_pos_cube, kLooserVectors, {-0.3f, -0.1f, 0.0f}, {0.6f, 0.3f, 0.3f});
    sphere(galdreth_vostik_burn_looser_vel_sphere, kLooserVectors, 0.007f, 0.02f);
}

void qxpfx_init_galdreth_vostik_sear_looser() {
    if (!yzu_make_tables({}, {{&galdreth_vostik_sear_looser_pos_cube, kLooserVectors},
                         {&galdreth_vostik_sear_looser_vel_sphere, kLooserVectors}}))
        return;
    // A slightly narrower box than the burn's: x from -0.25 to 0.25 and z from 0 to 0.25, with the
    // same height.
    cube(galdreth_vostik_sear_looser_pos_cube, kLooserVectors, {-0.25f, -0.1f, 0.0f}, {0.5f, 0.3f, 0.25f});
    sphere(galdreth_vostik_sear_looser_vel_sphere, kLooserVectors, 0.007f, 0.02f);
}

// The two groups are made independently, so the searing can still appear when the burn's blocks
// could not be had.
void init_pfx_vostik() {
    qxpfx_init_galdreth_vostik_burn_looser();
    qxpfx_init_galdreth_vostik_sear_looser();
}

// The record is not used, because the tables are global and not per fighter. The frees run whether
// or not a group was built, so they rely on the helpers accepting a null block.
void destroy_pfx_vostik(qxpdata_plyr*) {
    yzu_free_table(&table_galdreth_vostik_burn_looser_alpha);
    yzu_free_vectors(&galdreth_vostik_burn_looser_pos_cube);
    yzu_free_vectors(&galdreth_vostik_burn_looser_vel_sphere);
    yzu_free_vectors(&galdreth_vostik_sear_looser_pos_cube);
    yzu_free_vectors(&galdreth_vostik_sear_looser_vel_sphere);
}

// ---- fighter 1 ----

void qxpfx_init_attack_gun_tracer() {
    if (!yzu_make_tables({}, {{&attack_gun_tracer_vel_cube, kTracerVectors}})) return;
    // 0.8 to 1.8 units a tick straight out of the barrel.
    cube(attack_gun_tracer_vel_cube, kTracerVectors, {-0.0001f, -0.0002f, 0.8f}, {0.0002f, 0.0004f, 1.0f});
}

void qxpfx_init_attack_hexmorblast_trail() {
    // Size and alpha are requested in one call, so they exist together or not at all.
    if (!yzu_make_tables({&table_attack_hexmorblast_trail_size, &table_attack_hexmorblast_trail_alpha}, {}))
        return;
    ramp(30, &table_attack_hexmorblast_trail_size, 1, kFloats, 0.5f, 1.0f, 0.8f);
    ramp(30, &table_attack_hexmorblast_trail_alpha, 1, kColours, 0.7f, 1.0f, 0.9f);
}

void init_pfx_hexmor() {
    qxpfx_init_attack_gun_tracer();
    qxpfx_init_attack_hexmorblast_trail();
}

void destroy_pfx_hexmor(qxpdata_plyr*) {
    yzu_free_vectors(&attack_gun_tracer_vel_cube);
    yzu_free_table(&table_attack_hexmorblast_trail_size);
    yzu_free_table(&table_attack_hexmorblast_trail_alpha);
}

// ---- fighter 14 ----

void qxpfx_init_attack_fz_glow() {
    if (!yzu_make_tables({&table_attack_fz_glow_size, &table_attack_fz_glow_alpha}, {})) return;
    // The glow grows from 0.2 to full size while its alpha climbs from 0 to only 0.2, so it
    // appears gradually and stays faint.
    ramp(31, &table_attack_fz_glow_size, 0, kFloats, 0.2f, 1.0f, 0.0f);
    ramp(31, &table_attack_fz_glow_alpha, 0, kColours, 0.0f, 0.2f, 0.0f);
}

void init_pfx_fz() {
    qxpfx_init_attack_fz_glow();
}

void destroy_pfx_fz(qxpdata_plyr*) {
    yzu_free_table(&table_attack_fz_glow_size);
    yzu_free_table(&table_attack_fz_glow_alpha);
}

// ---- fighter 9 ----

void qxpfx_init_attack_kiss_pinkdust() {
    if (!yzu_make_tables({&table_attack_kiss_pinkdust_size, &table_attack_kiss_pinkdust_alpha}, {}))
        return;
    // Size rises while alpha falls to 0, so the dust spreads as it vanishes.
    ramp(36, &table_attack_kiss_pinkdust_size, 0, kFloats, 0.1f, 1.0f, 0.0f);
    ramp(36, &table_attack_kiss_pinkdust_alpha, 1, kColours, 0.0f, 1.0f, 0.5f);
}

void init_pfx_irbeth() {
    qxpfx_init_attack_kiss_pinkdust();
}

void destroy_pfx_irbeth(qxpdata_plyr*) {
    yzu_free_table(&table_attack_kiss_pinkdust_size);
    yzu_free_table(&table_attack_kiss_pinkdust_alpha);
}
