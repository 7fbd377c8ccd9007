// The yzu family's per-game tables: colour and size ramps by age and fixed random velocities for
// the trails, bursts, glops, hand clumps and bleeding spurts, built when a fight is set up and
// freed at the screen change.
#include "effects/yzu.h"

#include "kernel/qx_struct.h"
#include "kernel/utils.h"
#include "pfx/fx.h"

#include <initializer_list>

// Owns lookup data for the yzu effects: ramps by particle age and velocities by particle slot, in
// global pointers that are null until built. Each blood or sweat init asks make_all for its blocks
// and fills them only when it got the whole set, so one failure leaves the other effects' data
// alone. Running an init again refills the blocks it finds. The destroy routines free and null
// them, after which an init can build them afresh.
pfx_reg_table table_plyr_blood_trail_alpha = {PFX_TYPE_COLOR, 240, nullptr};
// The count matches the lifetime of the ramp's row in effects/yzu_table.cpp, 19 ticks here, so a
// longer lifetime needs a longer ramp.
pfx_reg_table table_plyr_blood_explode_alpha = {PFX_TYPE_COLOR, 19, nullptr};
pfx_reg_table table_plyr_blood_explode2_alpha = {PFX_TYPE_COLOR, 10, nullptr};
pfx_reg_table table_plyr_blood_dripping_alpha = {PFX_TYPE_COLOR, 240, nullptr};
pfx_reg_table table_plyr_sweat_trail_alpha = {PFX_TYPE_COLOR, 30, nullptr};
pfx_reg_table table_plyr_sweat_explode_alpha = {PFX_TYPE_COLOR, 13, nullptr};
pfx_reg_table table_plyr_sweat_explode2_alpha = {PFX_TYPE_COLOR, 11, nullptr};
pfx_reg_table table_plyr_blood_glop_size = {PFX_TYPE_FLOAT, 5, nullptr};
pfx_reg_table table_plyr_blood_glop_alpha = {PFX_TYPE_COLOR, 5, nullptr};
pfx_reg_table table_blood_bleed_spurt_size = {PFX_TYPE_FLOAT, 16, nullptr};
pfx_reg_table table_blood_bleed_spurt_alpha = {PFX_TYPE_COLOR, 16, nullptr};
pfx_reg_table table_blood_bleed_spurt2_size = {PFX_TYPE_FLOAT, 16, nullptr};
pfx_reg_table table_gore_shard_alpha = {PFX_TYPE_COLOR, 200, nullptr};
RwV3d* plyr_blood_trail_sphere = nullptr;
RwV3d* plyr_blood_explode_sphere = nullptr;
RwV3d* plyr_blood_explode2_sphere = nullptr;
RwV3d* plyr_blood_dripping_sphere = nullptr;
RwV3d* plyr_sweat_trail_sphere = nullptr;
RwV3d* plyr_sweat_explode_sphere = nullptr;
RwV3d* plyr_sweat_explode2_sphere = nullptr;
RwV3d* plyr_blood_clump_sphere = nullptr;
RwV3d* blood_bleed_spurt_cube = nullptr;
RwV3d* blood_bleed_spurt2_cube = nullptr;

f32 blood_pool_ticker = 1.0f;

namespace {

constexpr u32 kColourBytes = 4;

// A colour ramp of a row (full alpha for the first `full` of the table, then falling linearly
// to 0) with its velocities on spheres about the origin.
struct ramp_with_sphere {
    s32 row;
    pfx_reg_table* table;
    f32 full;
    RwV3d** sphere;
    // Equals the row's capacity in each descriptor below, because the bursts look up a velocity by
    // particle slot; raising a capacity means raising this too.
    s32 vectors;
    f32 rmin, rmax;
};

// Null afterwards marks the table as not built, for make_all and yzu_table_block_count. free_mem
// must accept null, as it is also called for blocks that were never made.
void free_table(pfx_reg_table* t) {
    free_mem(const_cast<void*>(t->data));
    t->data = nullptr;
}

void free_vectors(RwV3d** v) {
    free_mem(*v);
    *v = nullptr;
}

// The colour or size tables and the vector tables of one init routine: all made, or none.
using vectors_block = yzu_vectors_block;
// Keeps blocks that already exist and allocates the rest, without filling them. After a failure
// every listed block is freed, including those that existed before the call, so the pointers end
// up all set or all null.
bool make_all(std::initializer_list<pfx_reg_table*> tables,
              std::initializer_list<vectors_block> vectors) {
    bool made = true;
    for (pfx_reg_table* t : tables) {
        if (!t->data) t->data = get_mem(t->count * kColourBytes); // a colour or a float each
        made = made && t->data;
    }
    for (const vectors_block& b : vectors) {
        if (!*b.v) *b.v = static_cast<RwV3d*>(get_mem(u32(b.count) * u32(sizeof(RwV3d))));
        made = made && *b.v;
    }
    if (made) return true;
    for (pfx_reg_table* t : tables)
        free_table(t);
    for (const vectors_block& b : vectors)
        free_vectors(b.v);
    return false;
}

} // namespace

bool yzu_make_tables(std::initializer_list<pfx_reg_table*> tables,
                     std::initializer_list<yzu_vectors_block> vectors) {
    return make_all(tables, vectors);
}
void yzu_free_table(pfx_reg_table* t) {
    free_table(t);
}
void yzu_free_vectors(RwV3d** v) {
    free_vectors(v);
}

namespace {

void build(const ramp_with_sphere& d) {
    if (!make_all({d.table}, {{d.sphere, d.vectors}})) return;
    qxpfx_generate_linear_table_data(&pfx_yzu_table[d.row], d.table, 1, 0, 0.0f, 1.0f, d.full,
                                     0.0f);
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    generate_sphere_table(d.vectors, &origin, 0, *d.sphere, d.rmin, d.rmax);
}

const ramp_with_sphere kBloodTrail = {YZU_BLOOD_TRAIL, &table_plyr_blood_trail_alpha, 0.8f,
                                      &plyr_blood_trail_sphere, 200, 0.005f, 0.01f};
const ramp_with_sphere kBloodExplode = {YZU_BLOOD_EXPLODE, &table_plyr_blood_explode_alpha, 0.7f,
                                        &plyr_blood_explode_sphere, 150, 0.03f, 0.05f};
const ramp_with_sphere kBloodExplode2 = {YZU_BLOOD_EXPLODE2, &table_plyr_blood_explode2_alpha,
                                         0.7f, &plyr_blood_explode2_sphere, 75, 0.05f, 0.07f};
const ramp_with_sphere kBloodDripping = {YZU_BLOOD_DRIPPING, &table_plyr_blood_dripping_alpha,
                                         0.8f, &plyr_blood_dripping_sphere, 500, 0.01f, 0.03f};
// With full at 0 the alpha starts to fall at once, and equal radii give all 50 velocities the same
// length, 0.007.
const ramp_with_sphere kSweatTrail = {YZU_SWEAT_TRAIL, &table_plyr_sweat_trail_alpha, 0.0f,
                                      &plyr_sweat_trail_sphere, 50, 0.007f, 0.007f};
const ramp_with_sphere kSweatExplode = {YZU_SWEAT_EXPLODE, &table_plyr_sweat_explode_alpha, 0.6f,
                                        &plyr_sweat_explode_sphere, 60, 0.03f, 0.05f};
const ramp_with_sphere kSweatExplode2 = {YZU_SWEAT_EXPLODE2, &table_plyr_sweat_explode2_alpha,
                                         0.5f, &plyr_sweat_explode2_sphere, 40, 0.05f, 0.07f};

const ramp_with_sphere* const kAll[] = {&kBloodTrail,  &kBloodExplode, &kBloodExplode2,
                                        &kBloodDripping, &kSweatTrail, &kSweatExplode,
                                        &kSweatExplode2};

// The destroy and count routines below walk this list, so a new table missing here would be
// neither freed nor counted. The gore ramp is left out because it has its own destroy routine.
pfx_reg_table* const kTables[] = {
    &table_plyr_blood_trail_alpha,  &table_plyr_blood_explode_alpha,
    &table_plyr_blood_explode2_alpha, &table_plyr_blood_dripping_alpha,
    &table_plyr_sweat_trail_alpha,  &table_plyr_sweat_explode_alpha,
    &table_plyr_sweat_explode2_alpha, &table_plyr_blood_glop_size,
    &table_plyr_blood_glop_alpha,   &table_blood_bleed_spurt_size,
    &table_blood_bleed_spurt_alpha, &table_blood_bleed_spurt2_size,
};
RwV3d** const kVectors[] = {
    &plyr_blood_trail_sphere,   &plyr_blood_explode_sphere, &plyr_blood_explode2_sphere,
    &plyr_blood_dripping_sphere, &plyr_sweat_trail_sphere,  &plyr_sweat_explode_sphere,
    &plyr_sweat_explode2_sphere, &plyr_blood_clump_sphere,  &blood_bleed_spurt_cube,
    &blood_bleed_spurt2_cube,
};

} // namespace

void qxpfx_init_plyr_blood_trail() {
    build(kBloodTrail);
}
void qxpfx_init_plyr_blood_explode() {
    build(kBloodExplode);
}
void qxpfx_init_plyr_blood_explode2() {
    build(kBloodExplode2);
}
void qxpfx_init_plyr_blood_dripping() {
    build(kBloodDripping);
}
void qxpfx_init_plyr_sweat_trail() {
    build(kSweatTrail);
}
void qxpfx_init_plyr_sweat_explode() {
    build(kSweatExplode);
}
void qxpfx_init_plyr_sweat_explode2() {
    build(kSweatExplode2);
}

void init_blood_pfx_glop() {
    const pfx_template* row = &pfx_yzu_table[YZU_BLOOD_GLOP];
    if (!make_all({&table_plyr_blood_glop_size, &table_plyr_blood_glop_alpha}, {})) return;
    // The two calls differ only in the table and the fourth argument, which in this file is 1 for
    // float tables and 0 for colour tables.
    qxpfx_generate_linear_table_data(row, &table_plyr_blood_glop_size, 1, 1, 0.3f, 1.0f, 0.0f,
                                     1.0f);
    qxpfx_generate_linear_table_data(row, &table_plyr_blood_glop_alpha, 1, 0, 0.3f, 1.0f, 0.0f,
                                     1.0f);
}

void init_blood_hands_clump() {
    const s32 n = pfx_yzu_table[YZU_BLOOD_HANDS_CLUMP].capacity;
    if (!make_all({}, {{&plyr_blood_clump_sphere, n}})) return;
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    generate_sphere_table(n, &origin, 0, plyr_blood_clump_sphere, 0.05f, 0.07f);
}

// Both spurts are made as one set, so neither is ready without the other. The long one gets its
// own size ramp and vectors but no colour ramp here.
void qxpfx_init_blood_bleed_spurt() {
    const pfx_template* row = &pfx_yzu_table[YZU_BLEED_SPURT];
    const pfx_template* row2 = &pfx_yzu_table[YZU_BLEED_SPURT_LONG];
    if (!make_all(
            {&table_blood_bleed_spurt_size, &table_blood_bleed_spurt_alpha,
             &table_blood_bleed_spurt2_size},
            {{&blood_bleed_spurt_cube, row->capacity}, {&blood_bleed_spurt2_cube, row2->capacity}}))
        return;
    qxpfx_generate_linear_table_data(row, &table_blood_bleed_spurt_size, 0, 1, 0.05f, 1.0f, 0.0f,
                                     0.4f);
    qxpfx_generate_linear_table_data(row, &table_blood_bleed_spurt_alpha, 0, 0, 0.5f, 1.0f, 0.0f,
                                     0.3f);
    qxpfx_generate_linear_table_data(row2, &table_blood_bleed_spurt2_size, 0, 1, 0.05f, 1.0f, 0.0f,
                                     0.5f);
    // Taken as a corner and an extent, x and y run from -0.002 to 0.002 and z from 0.006 to 0.026,
    // so the spurt spreads a little sideways but keeps going forward along z.
    const RwV3d low = {-0.002f, -0.002f, 0.006f}, size = {0.004f, 0.004f, 0.02f};
    generate_cube_table(row->capacity, &low, &size, blood_bleed_spurt_cube, s32(sizeof(RwV3d)));
    // The long spurt has no spread: all 128 entries hold the same 0.02 along z.
    for (s32 i = 0; i < row2->capacity; ++i)
        blood_bleed_spurt2_cube[i] = {0.0f, 0.0f, 0.02f};
}

// The routines do not depend on each other, and no failure is reported, so code that reads a table
// has to test its pointer.
void init_qxpfx_blood_and_sweat_data() {
    qxpfx_init_plyr_blood_trail();
    qxpfx_init_plyr_blood_explode();
    qxpfx_init_plyr_blood_explode2();
    qxpfx_init_plyr_blood_dripping();
    init_blood_pfx_glop();
    init_blood_hands_clump();
    qxpfx_init_blood_bleed_spurt();
    qxpfx_init_plyr_sweat_trail();
    qxpfx_init_plyr_sweat_explode();
    qxpfx_init_plyr_sweat_explode2();
    blood_pool_ticker = 1.0f;
}

// Effects that read these blocks must have ended first, since the pointers they hold would outlive
// the memory.
void destroy_qxpfx_blood_and_sweat_data() {
    for (pfx_reg_table* t : kTables) free_table(t);
    for (RwV3d** v : kVectors) free_vectors(v);
}

// Runs for each shard effect that starts as well as at set-up. The block is made once and then
// refilled in place with the same values, so pointers held by flying shards stay valid. The meat
// row serves both gore rows, as both have the same white colour.
void qxpfx_init_gore_shard_data() {
    pfx_reg_table* t = &table_gore_shard_alpha;
    if (!t->data) t->data = get_mem(t->count * kColourBytes);
    if (t->data)
        qxpfx_generate_linear_table_data(&pfx_yzu_table[YZU_GORE_MEAT], t, 1, 0, 0.0f, 1.0f, 0.7f,
                                         0.0f);
}

void init_qxpfx_meat_gore_data() {
    qxpfx_init_gore_shard_data();
}

void destroy_qxpfx_meat_gore_data() {
    free_table(&table_gore_shard_alpha);
}

// With everything built the result is 23: the gore ramp, 12 tables and 10 vector blocks. After
// both destroy routines it is 0.
s32 yzu_table_block_count() {
    s32 n = table_gore_shard_alpha.data ? 1 : 0;
    for (pfx_reg_table* t : kTables) n += t->data ? 1 : 0;
    for (RwV3d** v : kVectors) n += *v ? 1 : 0;
    return n;
}
