// The ice fighters' effects: their per-game tables (fighter 19's from his set-up to his clean-up,
// fighter 11's from hers, the ice-slide tables shared), the ice magic, the thaw shards, the erupt
// test, the ice slide, the ice ball's tail and mist, the freeze beam, and the ice man, ice body
// and floor burst of fighter 11's finishing move.
#include "effects/yzu_ice.h"

#include "assets/section.h"
#include "effects/zyp_ice.h"
#include "effects/yzu_walk.h"
#include "effects/zyp_shards.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "kernel/qx_struct.h"
#include "kernel/utils.h"
#include "pfx/fx.h"
#include "pfx/texture_anim.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpGeometry.h"
#include "render/qx_transl.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <initializer_list>

// Each of these globals has no data until its init allocates it, and the matching destroy function
// frees it and sets it back to null. Builders copy the raw data and vector pointers into an
// effect's user slots, so a table has to outlive the effects that read it. The second field is the
// entry count that alloc_all sizes the block from.
pfx_reg_table table_attack_iceslide_trail_size = {PFX_TYPE_FLOAT, 60, nullptr};
pfx_reg_table table_attack_iceslide_trail_alpha = {PFX_TYPE_COLOR, 60, nullptr};
pfx_reg_table table_attack_iceslide_mist_size = {PFX_TYPE_FLOAT, 60, nullptr};
pfx_reg_table table_attack_iceslide_mist_alpha = {PFX_TYPE_COLOR, 60, nullptr};
pfx_reg_table table_attack_iceball_mist_size = {PFX_TYPE_FLOAT, 30, nullptr};
pfx_reg_table table_attack_iceball_mist_alpha = {PFX_TYPE_COLOR, 30, nullptr};
pfx_reg_table table_attack_iceball_tail_size = {PFX_TYPE_FLOAT, 240, nullptr};
pfx_reg_table table_attack_iceball_tail_alpha = {PFX_TYPE_COLOR, 240, nullptr};
pfx_reg_table table_attract_ice_magic_alpha = {PFX_TYPE_COLOR, 30, nullptr};
pfx_reg_table table_attack_iceball_shard_alpha = {PFX_TYPE_COLOR, ICEBALL_SHARD_FADE + 1, nullptr};
pfx_reg_table table_attract_ice_magic_zirvela_alpha = {PFX_TYPE_COLOR, 45, nullptr};
pfx_reg_table table_attract_ice_magic_zirvela_size = {PFX_TYPE_FLOAT, 45, nullptr};
pfx_reg_table table_attack_icebody_exp_alpha = {PFX_TYPE_COLOR, ICEBODY_SHARD_FADE + 1, nullptr};
pfx_reg_table table_attack_icebody_dust_size = {PFX_TYPE_FLOAT, 180, nullptr};
pfx_reg_table table_attack_icebody_dust_alpha = {PFX_TYPE_COLOR, 180, nullptr};
RwV3d* attack_iceslide_mist_pos_sphere = nullptr;
RwV3d* attack_iceslide_mist_vel_sphere = nullptr;
RwV3d* attack_iceball_mist_pos_sphere = nullptr;
RwV3d* attack_iceball_mist_vel_sphere = nullptr;
RwV3d* attack_iceball_tail_pos_sphere = nullptr;
RwV3d* attack_iceball_tail_vel_sphere = nullptr;
RwV3d* attract_ice_magic_sphere = nullptr;
RwV3d* attract_ice_magic_zirvela_sphere = nullptr;
RwV3d* attack_icebody_dust_pos_sphere = nullptr;
RwV3d* attack_icebody_dust_vel_sphere = nullptr;

// Rows are indexed by the victim's fighter id and give the x, y and z scale of the ice pieces. The
// y factor also stretches the piece heights in iceman_y_offsets, so changing it moves the pieces
// as well as resizing them.
const RwV3d zirvela_freeze_size_table[23] = {
    {1.05f, 0.93f, 1.2f}, {1.1f, 1.0f, 1.1f},   {1.0f, 0.95f, 1.0f},   {1.0f, 0.95f, 1.3f},
    {0.9f, 0.9f, 1.1f},   {1.1f, 0.98f, 1.2f},  {1.0f, 0.93f, 0.95f},  {1.15f, 1.0f, 1.55f},
    {1.0f, 1.0f, 1.0f},   {0.9f, 0.93f, 1.1f},  {1.1f, 1.0f, 1.4f},    {0.9f, 0.93f, 1.0f},
    {1.0f, 0.97f, 1.0f},  {1.0f, 0.93f, 1.0f},  {1.0f, 0.95f, 1.1f},   {0.95f, 0.93f, 0.97f},
    {1.0f, 0.97f, 1.1f},  {0.93f, 0.93f, 1.0f}, {0.98f, 1.0f, 1.2f},   {1.0f, 0.97f, 1.1f},
    {1.05f, 0.95f, 1.2f}, {1.0f, 0.93f, 1.15f}, {0.97f, 0.93f, 1.0f},
};

// Heights at scale 1, in the order of the model's sub-object list. Pieces 4 to 7 share one height;
// they are the four that the ice body later carries on bone 6.
const f32 iceman_y_offsets[ICEMAN_PIECES] = {0.119f,  0.3749f, 0.6817f, 1.0392f, 1.3339f,
                                             1.3339f, 1.3339f, 1.3339f, 1.1825f};

// An id of -1, which the ice man stores when the opponent has no record, also gets the neutral
// scale.
RwV3d zirvela_freeze_size(s32 fighter_id) {
    // Fighter 23 has no row: his ice keeps the model's own size.
    if (fighter_id < 0 || fighter_id >= 23) return {1.0f, 1.0f, 1.0f};
    return zirvela_freeze_size_table[fighter_id];
}

// ---- the tables ----

namespace {

// Holds the address of the global pointer, not its value, so that alloc_all can store a new block
// into the global and clear it again on failure.
struct vec_block {
    RwV3d** v;
    s32 count;
};

// The null written afterwards matters: alloc_all takes a non-null pointer as a block that is still
// good and would not allocate again.
void free_table(pfx_reg_table* t) {
    free_mem(const_cast<void*>(t->data));
    t->data = nullptr;
}

void free_vectors(RwV3d** v) {
    free_mem(*v);
    *v = nullptr;
}

// Allocates the blocks an init lacks; on a failure frees all of them and says so.
bool alloc_all(std::initializer_list<pfx_reg_table*> tables, std::initializer_list<vec_block> vectors) {
    // Blocks that already exist are kept, so running an init twice refills the same memory and
    // pointers held by live effects stay valid.
    bool made = true;
    for (pfx_reg_table* t : tables) {
        // A size (float) and a colour (four bytes) both take 4 bytes, so one formula serves both
        // table types: 240 entries need 960 bytes.
        if (!t->data) t->data = get_mem(t->count * 4u);
        made = made && t->data;
    }
    for (const vec_block& b : vectors) {
        if (!*b.v) *b.v = static_cast<RwV3d*>(get_mem(u32(b.count) * u32(sizeof(RwV3d))));
        made = made && *b.v;
    }
    if (made) return true;
    for (pfx_reg_table* t : tables)
        free_table(t);
    for (const vec_block& b : vectors)
        free_vectors(b.v);
    return false;
}

// The kind is used as an index with no range check, so callers must pass a valid row number.
const pfx_template* row_of(s32 kind) {
    return &pfx_yzu_table[kind];
}

// A falling ramp of sizes (kind 1) or alphas (kind 0) of the row.
void ramp_down(s32 kind, pfx_reg_table* t, s32 what, f32 low, f32 high, f32 start, f32 length = 0.0f) {
    qxpfx_generate_linear_table_data(row_of(kind), t, 1, what, low, high, start, length);
}

constexpr s32 kSizes = 1, kAlphas = 0;
const RwV3d kOrigin = {0.0f, 0.0f, 0.0f};

// The out array must already have room for count vectors; the inits below pass the same number
// here as to alloc_all.
void sphere(s32 count, RwV3d* out, const RwV3d& centre, f32 rmin, f32 rmax) {
    generate_sphere_table(count, &centre, 0, out, rmin, rmax);
}

} // namespace

// No vectors are needed, because the builder works out the strip's three offsets from the player's
// yaw. Both fighters' strips read these two tables, although they are generated from the Zirvela
// row.
void qxpfx_init_attack_iceslide_trail() {
    if (!alloc_all({&table_attack_iceslide_trail_size, &table_attack_iceslide_trail_alpha}, {})) return;
    ramp_down(YZU_ICESLIDE_TRAIL_ZIRVELA, &table_attack_iceslide_trail_size, kSizes, 0.5f, 1.0f, 0.0f, 0.01f);
    ramp_down(YZU_ICESLIDE_TRAIL_ZIRVELA, &table_attack_iceslide_trail_alpha, kAlphas, 0.0f, 0.3f, 0.0f, 0.6f);
}

void qxpfx_init_attack_iceslide_mist() {
    // offsets_and_velocities reads one vector per particle up to the instance's capacity, so 240
    // has to be at least the capacity of every row using these arrays. Raise both together.
    if (!alloc_all({&table_attack_iceslide_mist_size, &table_attack_iceslide_mist_alpha},
                   {{&attack_iceslide_mist_pos_sphere, 240}, {&attack_iceslide_mist_vel_sphere, 240}}))
        return;
    ramp_down(YZU_ICESLIDE_MIST_ZIRVELA, &table_attack_iceslide_mist_size, kSizes, 0.0f, 0.7f, 0.3f);
    ramp_down(YZU_ICESLIDE_MIST_ZIRVELA, &table_attack_iceslide_mist_alpha, kAlphas, 0.0f, 0.3f, 0.3f, 0.5f);
    sphere(240, attack_iceslide_mist_pos_sphere, kOrigin, 0.05f, 0.2f);
    sphere(240, attack_iceslide_mist_vel_sphere, kOrigin, 0.005f, 0.02f);
}

void qxpfx_init_attack_3dp_iceball_mist() {
    if (!alloc_all({&table_attack_iceball_mist_size, &table_attack_iceball_mist_alpha},
                   {{&attack_iceball_mist_pos_sphere, 240}, {&attack_iceball_mist_vel_sphere, 240}}))
        return;
    ramp_down(YZU_ICEBALL_MIST, &table_attack_iceball_mist_size, kSizes, 0.0f, 0.7f, 0.3f);
    ramp_down(YZU_ICEBALL_MIST, &table_attack_iceball_mist_alpha, kAlphas, 0.0f, 0.5f, 0.3f);
    // The cloud is centred half a unit along x rather than on the origin, which is why the builder
    // has to turn the offsets by the ball's yaw.
    sphere(240, attack_iceball_mist_pos_sphere, {0.5f, 0.0f, 0.0f}, 0.05f, 0.2f);
    sphere(240, attack_iceball_mist_vel_sphere, kOrigin, 0.005f, 0.02f);
}

void qxpfx_init_attack_3dp_iceball_tail() {
    // The two counts differ on purpose: 240 is the length of the size and alpha ramps, 148 the
    // number of particles that can take a start offset and velocity.
    if (!alloc_all({&table_attack_iceball_tail_size, &table_attack_iceball_tail_alpha},
                   {{&attack_iceball_tail_pos_sphere, 148}, {&attack_iceball_tail_vel_sphere, 148}}))
        return;
    ramp_down(YZU_ICEBALL_TAIL, &table_attack_iceball_tail_size, kSizes, 0.5f, 1.0f, 0.0f, 0.01f);
    ramp_down(YZU_ICEBALL_TAIL, &table_attack_iceball_tail_alpha, kAlphas, 0.0f, 0.3f, 0.8f);
    // A bright head.
    u8* head = static_cast<u8*>(const_cast<void*>(table_attack_iceball_tail_alpha.data));
    // This must come after the ramp, which would otherwise overwrite it. The first three entries
    // get colour 200 and alpha 175, about 0.69 of full, where the ramp's highest alpha is 0.3.
    for (s32 i = 0; i < 3; ++i) {
        head[4 * i] = head[4 * i + 1] = head[4 * i + 2] = 200;
        head[4 * i + 3] = 175;
    }
    sphere(148, attack_iceball_tail_pos_sphere, {0.2f, 0.0f, 0.0f}, 0.05f, 0.15f);
    sphere(148, attack_iceball_tail_vel_sphere, kOrigin, 0.005f, 0.01f);
}

void qxpfx_init_attract_ice_magic() {
    if (!alloc_all({&table_attract_ice_magic_alpha}, {{&attract_ice_magic_sphere, 100}})) return;
    ramp_down(YZU_ICE_MAGIC, &table_attract_ice_magic_alpha, kAlphas, 0.0f, 1.0f, 0.6f);
    // Equal inner and outer radii put the points on a shell of radius 1.3 instead of filling a
    // ball. The count matches the 100 particles that the builder parks.
    sphere(100, attract_ice_magic_sphere, kOrigin, 1.3f, 1.3f);
}

void qxpfx_init_attack_iceball_shard() {
    if (!alloc_all({&table_attack_iceball_shard_alpha}, {})) return;
    // Entries 0 to 299 fade; the extra last one (read on the tick the fade reaches its end) is
    // the ramp's end, alpha 0.
    pfx_reg_table fade = table_attack_iceball_shard_alpha;
    // The copy shares the global's data pointer, so the ramp still lands in the real table. Only
    // the copy's count is cut, which keeps the generator off the extra entry.
    fade.count = ICEBALL_SHARD_FADE;
    ramp_down(YZU_ICEBALL_SHARDS, &fade, kAlphas, 0.0f, 1.0f, 0.7f);
    // With a fade of 300 entries this is byte 1200, the start of entry 300, which exists because
    // the table is declared one entry longer than the fade.
    u8* last = static_cast<u8*>(const_cast<void*>(fade.data)) + 4 * ICEBALL_SHARD_FADE;
    const u8* before = last - 4;
    last[0] = before[0], last[1] = before[1], last[2] = before[2], last[3] = 0;
}

void qxpfx_init_attract_ice_magic_zirvela() {
    if (!alloc_all({&table_attract_ice_magic_zirvela_alpha, &table_attract_ice_magic_zirvela_size},
                   {{&attract_ice_magic_zirvela_sphere, 300}}))
        return;
    // Called directly because ramp_down fixes the third argument at 1, while this table needs 0.
    qxpfx_generate_linear_table_data(row_of(YZU_ICE_MAGIC_ZIRVELA), &table_attract_ice_magic_zirvela_alpha,
                                     0, kAlphas, 0.0f, 1.0f, 0.0f, 0.2f);
    qxpfx_generate_band_table_data(row_of(YZU_ICE_MAGIC_ZIRVELA), &table_attract_ice_magic_zirvela_size,
                                   0, kSizes, 0.15f, 1.0f, 0.0f, 0.2f, 0.5f, 0.35f);
    sphere(300, attract_ice_magic_zirvela_sphere, kOrigin, 2.3f, 2.3f);
}

void qxpfx_init_attack_icebody_exp() {
    if (!alloc_all({&table_attack_icebody_exp_alpha}, {})) return;
    // As the thaw shards': the shard routine reads one entry past the fade.
    pfx_reg_table fade = table_attack_icebody_exp_alpha;
    fade.count = ICEBODY_SHARD_FADE;
    ramp_down(YZU_ICEBODY_SHARDS, &fade, kAlphas, 0.6f, 1.0f, 0.7f);
    u8* last = static_cast<u8*>(const_cast<void*>(fade.data)) + 4 * ICEBODY_SHARD_FADE;
    const u8* before = last - 4;
    // Here alpha is copied too, unlike in the thaw shards' table: this ramp goes down to 0.6, not
    // to 0, so the extra entry simply holds the final value.
    last[0] = before[0], last[1] = before[1], last[2] = before[2], last[3] = before[3];
}

void qxpfx_init_attack_icebody_dust() {
    if (!alloc_all({&table_attack_icebody_dust_size, &table_attack_icebody_dust_alpha},
                   {{&attack_icebody_dust_pos_sphere, 180}, {&attack_icebody_dust_vel_sphere, 180}}))
        return;
    ramp_down(YZU_ICEBODY_DUST, &table_attack_icebody_dust_size, kSizes, 0.0f, 1.0f, 0.0f);
    ramp_down(YZU_ICEBODY_DUST, &table_attack_icebody_dust_alpha, kAlphas, 0.0f, 0.5f, 0.0f);
    // Each pair is a low corner and an extent. The dust starts in a slab from -0.5 to 0.5 in x and
    // z and from -0.02 to 0 in y, and its speeds have no vertical part, so it spreads along the
    // floor.
    const RwV3d pos_low = {-0.5f, -0.02f, -0.5f}, pos_size = {1.0f, 0.02f, 1.0f};
    const RwV3d vel_low = {-0.04f, 0.0f, -0.04f}, vel_size = {0.08f, 0.0f, 0.08f};
    generate_cube_table(180, &pos_low, &pos_size, attack_icebody_dust_pos_sphere, sizeof(RwV3d));
    generate_cube_table(180, &vel_low, &vel_size, attack_icebody_dust_vel_sphere, sizeof(RwV3d));
}

// The thaw shard table is left out here; start_iceball_unfreeze_shards builds it when it is first
// needed, and the clean-up below frees it with the rest.
void init_pfx_volkrash() {
    qxpfx_init_attack_iceslide_trail();
    qxpfx_init_attack_iceslide_mist();
    qxpfx_init_attack_3dp_iceball_mist();
    qxpfx_init_attack_3dp_iceball_tail();
    qxpfx_init_attract_ice_magic();
}

// The ice body's shard and dust tables are likewise built on demand, by
// start_zirvela_freeze_galdreth_icebody and its floor variant.
void init_pfx_zirvela() {
    qxpfx_init_attack_iceslide_trail();
    qxpfx_init_attack_iceslide_mist();
    qxpfx_init_attract_ice_magic_zirvela();
}

namespace {

// Called from both fighters' clean-ups, since both inits build the ice-slide tables. A new table
// for the slide must be added here, not in either destroy function.
void free_iceslide() {
    for (pfx_reg_table* t : {&table_attack_iceslide_trail_size, &table_attack_iceslide_trail_alpha,
                             &table_attack_iceslide_mist_size, &table_attack_iceslide_mist_alpha})
        free_table(t);
    free_vectors(&attack_iceslide_mist_pos_sphere);
    free_vectors(&attack_iceslide_mist_vel_sphere);
}

} // namespace

// The player argument is unused because the tables are file-wide globals, not kept per player.
void destroy_pfx_volkrash(qxpdata_plyr*) {
    free_iceslide();
    for (pfx_reg_table* t : {&table_attack_iceball_mist_size, &table_attack_iceball_mist_alpha,
                             &table_attack_iceball_tail_size, &table_attack_iceball_tail_alpha,
                             &table_attract_ice_magic_alpha, &table_attack_iceball_shard_alpha})
        free_table(t);
    for (RwV3d** v : {&attack_iceball_mist_pos_sphere, &attack_iceball_mist_vel_sphere,
                      &attack_iceball_tail_pos_sphere, &attack_iceball_tail_vel_sphere,
                      &attract_ice_magic_sphere})
        free_vectors(v);
}

// This list also covers the three tables and two vector arrays that init_pfx_zirvela does not
// make, because the finishing move may have built them during play.
void destroy_pfx_zirvela(qxpdata_plyr*) {
    free_iceslide();
    for (pfx_reg_table* t : {&table_attract_ice_magic_zirvela_alpha, &table_attract_ice_magic_zirvela_size,
                             &table_attack_icebody_exp_alpha, &table_attack_icebody_dust_size,
                             &table_attack_icebody_dust_alpha})
        free_table(t);
    for (RwV3d** v : {&attract_ice_magic_zirvela_sphere, &attack_icebody_dust_pos_sphere,
                      &attack_icebody_dust_vel_sphere})
        free_vectors(v);
}

// ---- builders ----

namespace {

void* data_of(const pfx_reg_table& t) {
    return const_cast<void*>(t.data);
}

// Moves particles far out of view so that they do not show at a stale position before the effect
// first places them. Both the count and the capacity bound the loop, and an instance without
// positions is left alone.
void park_all(pfx_instance* inst, s32 count) {
    const yzu_particles w(inst);
    if (!w.pos) return;
    for (s32 i = 0; i < count && i < inst->capacity; ++i)
        *w.at(i) = {-1000.0f, -1000.0f, -1000.0f};
}

// The free vectors (0x303, 0x304) are reached through the property pointers only.
RwV3d* vec_field(pfx_instance* inst, u32 field, s32 i) {
    // The pointer array begins at PFXPP_VELOCITY, hence the subtraction. A null entry means that
    // the instance does not carry the property, so callers must test the result.
    u8* f = inst->prop_ptr[field - PFXPP_VELOCITY];
    return f ? reinterpret_cast<RwV3d*>(pfx_f32_at(f, pfx_get_struct_size(inst, field), i)) : nullptr;
}

// Every particle's start offset from the position table turned about the vertical by yaw (y
// kept) and its velocity from the velocity table; nothing when a table is missing.
void offsets_and_velocities(pfx_instance* inst, const RwV3d* pos, const RwV3d* vel, f32 yaw) {
    if (!pos || !vel) return;
    // The particle index goes straight into both tables with no wrap, so each must hold at least
    // as many vectors as the instance's capacity.
    for (s32 i = 0; i < inst->capacity; ++i) {
        if (RwV3d* s = vec_field(inst, PFXPP_VEC3, i)) {
            // The turn covers x and z only, so y is copied by hand on the next line. Velocities
            // are not turned: their tables are centred on the origin and have no preferred
            // heading.
            rotate_xz(s, &pos[i], yaw);
            s->y = pos[i].y;
        }
        if (RwV3d* v = vec_field(inst, PFXPP_VEC4, i)) *v = vel[i];
    }
}

// Mind the order: alpha comes first and size second, the reverse of the inits. Both parameters
// have the same type, so swapping them would compile and feed colours in as sizes.
void two_tables(pfx_instance* inst, const char* name, const pfx_reg_table& alpha, const pfx_reg_table& size) {
    pfx* e = yzu_effect_of(inst);
    inst->name = name;
    e->user[YZU_COLOURS].p = data_of(alpha);
    e->user[YZU_3DP_SIZES].p = data_of(size);
}

// Falls back to 0, meaning no turn, when there is no current player object.
f32 current_yaw() {
    return plyr_obj ? plyr_obj->ang.y : 0.0f;
}

} // namespace

void qxpfx_spawnupdate_attract_ice_magic(pfx_instance* inst) {
    pfx* e = yzu_effect_of(inst);
    inst->name = "PFX_YZU_ATTACK_ICEBALL_ATTRACT_MAGIC";
    e->user[YZU_COLOURS].p = data_of(table_attract_ice_magic_alpha);
    e->user[YZU_VECTORS].p = attract_ice_magic_sphere;
    park_all(inst, 100);
}

// These three add no spawn or update program. The beam's particles are born and moved by
// p_qxpfx_zirvela_freeze_icebeam, and the shards get their colour table from the functions that
// start them.
void qxpfx_spawnupdate_attack_3dp_iceball_shard(pfx_instance*) {}
void qxpfx_spawnupdate_attack_zirvela_freeze_beam(pfx_instance*) {}
void qxpfx_spawnupdate_attack_zirvela_icebody_exp(pfx_instance*) {}

void qxpfx_spawnupdate_attack_erupt_test(pfx_instance* inst) {
    inst->name = "PFX_YZU_ATTACK_ERUPT_TEST";
    // The property has to be switched on in the mask because the spawn and update steps below
    // write and read each particle's velocity.
    inst->prop_mask |= PFXPM_VELOCITY;
    pfxvm_spawn_box(&inst->spawn, PFXRF_POSITION, -0.3f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f);
    pfxvm_spawn_sphere(&inst->spawn, PFXPP_VELOCITY, 0.0f, 0.0f, 0.0f, 0.005f, 0.02f, 0);
    // Position is advanced before velocity is changed, so with the steps run in this order a tick
    // moves a particle at its old speed and the acceleration shows from the next tick.
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_add(&inst->program, PFXPP_VELOCITY, PFXEF_ACCEL);
}

void qxpfx_spawnupdate_attack_iceslide_trail(pfx_instance* inst) {
    two_tables(inst, "PFX_YZU_ATTACK_ICESLIDE_TRAIL", table_attack_iceslide_trail_alpha,
               table_attack_iceslide_trail_size);
    constexpr f32 kTwoPi = 6.28318531f;
    // A full circle less the yaw is the same as turning by minus the yaw. At yaw 0 the strip ends
    // stay at x = -0.15 and 0.15. The angle is read once, so later turns of the player do not
    // alter these offsets.
    const f32 turn = kTwoPi - current_yaw();
    const RwV3d a0 = {-0.15f, 0.0f, 0.0f}, b0 = {0.15f, 0.0f, 0.0f};
    RwV3d a, b;
    rotate_xz(&a, &a0, turn);
    rotate_xz(&b, &b0, turn);
    // Particles take these in threes: 0 is one edge, 1 the middle, 2 the other edge, then 3 starts
    // again at the first edge. That makes a strip 0.3 wide, and the 0.001 lifts it just clear of
    // the floor plane.
    const RwV3d across[3] = {{a.x, 0.001f, a.z}, {0.0f, 0.001f, 0.0f}, {b.x, 0.001f, b.z}};
    for (s32 i = 0; i < inst->capacity; ++i)
        if (RwV3d* s = vec_field(inst, PFXPP_VEC3, i)) *s = across[i % 3];
}

void qxpfx_spawnupdate_attack_iceslide_mist(pfx_instance* inst) {
    two_tables(inst, "PFX_YZU_ATTACK_ICESLIDE_MIST", table_attack_iceslide_mist_alpha,
               table_attack_iceslide_mist_size);
    offsets_and_velocities(inst, attack_iceslide_mist_pos_sphere, attack_iceslide_mist_vel_sphere,
                           current_yaw());
}

namespace {

// The ice ball's builders: only while the ball lives, turned by its yaw.
void iceball_builder(pfx_instance* inst, const char* name, const pfx_reg_table& alpha,
                     const pfx_reg_table& size, const RwV3d* pos, const RwV3d* vel) {
    pfx* e = yzu_effect_of(inst);
    inst->name = name;
    // If the ball has already gone, the instance keeps its name but gets no tables, offsets or
    // velocities.
    qxobj* ball = yzu_obj(e);
    if (!ball) return;
    e->user[YZU_COLOURS].p = data_of(alpha);
    e->user[YZU_3DP_SIZES].p = data_of(size);
    offsets_and_velocities(inst, pos, vel, ball->ang.y);
}

} // namespace

void qxpfx_spawnupdate_attack_3dp_iceball_tail(pfx_instance* inst) {
    iceball_builder(inst, "PFX_YZU_ATTACK_ICEBALL_TRAIL", table_attack_iceball_tail_alpha,
                    table_attack_iceball_tail_size, attack_iceball_tail_pos_sphere,
                    attack_iceball_tail_vel_sphere);
}

void qxpfx_spawnupdate_attack_3dp_iceball_mist(pfx_instance* inst) {
    iceball_builder(inst, "PFX_YZU_ATTACK_ICEBALL_MIST", table_attack_iceball_mist_alpha,
                    table_attack_iceball_mist_size, attack_iceball_mist_pos_sphere,
                    attack_iceball_mist_vel_sphere);
}

// Unlike the other builders with a size table, this one stores it in YZU_TABLE3, not in
// YZU_3DP_SIZES, so the reader must look there.
void qxpfx_spawnupdate_attract_ice_magic_zirvela(pfx_instance* inst) {
    pfx* e = yzu_effect_of(inst);
    inst->name = "PFX_YZU_ATTACK_ICEBALL_ATTRACT_ZIRVELA";
    e->user[YZU_COLOURS].p = data_of(table_attract_ice_magic_zirvela_alpha);
    e->user[YZU_VECTORS].p = attract_ice_magic_zirvela_sphere;
    e->user[YZU_TABLE3].p = data_of(table_attract_ice_magic_zirvela_size);
    park_all(inst, inst->capacity);
}

void qxpfx_spawnupdate_attack_icebody_dust(pfx_instance* inst) {
    two_tables(inst, "PFX_YZU_ATTACK_ZIRVELA_ICEBLOCK_DUST", table_attack_icebody_dust_alpha,
               table_attack_icebody_dust_size);
    offsets_and_velocities(inst, attack_icebody_dust_pos_sphere, attack_icebody_dust_vel_sphere, 0.0f);
}

// ---- thaw shards ----

void start_iceball_unfreeze_shards(s32 slot) {
    pfx* e = start_qxpfx_shards(&pfx_yzu_table[YZU_ICEBALL_SHARDS], pfx_statue_break_run, plyr_obj, 6,
                                nullptr, nullptr, 5, ICEBALL_SHARD_FADE, -1.0f, -1.0f, slot, 1);
    // The table is built after the effect has been started, so the slot is filled only at the end,
    // once the table is known to exist.
    qxpfx_init_attack_iceball_shard();
    if (!e) return;
    // Without the table the shards could not fade: none are shown.
    if (!table_attack_iceball_shard_alpha.data) {
        // Destroying the process ends the effect. After this e must not be touched, hence the
        // immediate return.
        if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
        return;
    }
    e->user[YZU_COLOURS].p = data_of(table_attack_iceball_shard_alpha);
}

// ---- the ice slide ----

pfx* start_qxpfx_iceslide(qxobj* obj, s32 kind, s32 bone) {
    pfx* e = yzu_3dp_make(kind, obj);
    if (!e) return nullptr;
    const pfx_template& row = pfx_yzu_table[kind];
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(plyr_pdata), row.texture_art);
    if (!row.fb_sheet) {
        // Flat on the floor.
        inst->iflags |= PFXI_FIXED_AXES;
        // The two axes are world x and world z, so the quad lies level with no vertical extent
        // instead of turning to face the camera. Rows with an fb_sheet skip this.
        inst->fixed_axes[0][0] = 1.0f, inst->fixed_axes[0][1] = 0.0f, inst->fixed_axes[0][2] = 0.0f;
        inst->fixed_axes[1][0] = 0.0f, inst->fixed_axes[1][1] = 0.0f, inst->fixed_axes[1][2] = 1.0f;
    }
    return yzu_3dp_finish(e, kind, bone);
}

void start_zirvela_iceslide() {
    // Anyone but fighter 19, including a missing record, gets the Zirvela rows. Four effects start
    // in all: a strip and a mist on bone 10, and the same pair on bone 11.
    const bool volkrash = plyr_pdata && plyr_pdata->fighter_id == 19;
    const s32 strip = volkrash ? YZU_ICESLIDE_TRAIL_VOLKRASH : YZU_ICESLIDE_TRAIL_ZIRVELA;
    const s32 mist = volkrash ? YZU_ICESLIDE_MIST_VOLKRASH : YZU_ICESLIDE_MIST_ZIRVELA;
    start_qxpfx_iceslide(plyr_obj, strip, 10);
    start_qxpfx_iceslide(plyr_obj, strip, 11);
    start_qxpfx_3dp_efx(plyr_obj, mist, 10, nullptr);
    start_qxpfx_3dp_efx(plyr_obj, mist, 11, nullptr);
}

// ---- the freeze beam ----

namespace {

// Falls back to the object's own position when it has no bones or the index is out of range, so
// callers always get a usable point.
RwV3d bone_pos(qxobj* o, s32 bone) {
    RwV3d p = o->pos;
    if (o->bones && bone >= 0 && bone < o->num_bones) get_bone_world_pos(o, bone, &p);
    return p;
}

// The vtable check makes sure that the header really belongs to a qxobj before the cast; any other
// kind of item gives null.
qxobj* obj_of(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

} // namespace

pfx* start_zirvela_freeze_icebeam() {
    const pfx_template& row = pfx_yzu_table[YZU_FREEZE_BEAM];
    if (!plyr_obj || !his_obj) return nullptr;
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr, PID_YZU_3DP,
                                 p_qxpfx_zirvela_freeze_icebeam, &e) ||
        !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(plyr_pdata), row.texture_art);
    inst->iflags |= PFXI_INSTANCE_COLOR;
    // The bytes are packed with red lowest and alpha highest: white at alpha 100 of 255, applied
    // to the whole instance.
    inst->rgba = 255u | 255u << 8 | 255u << 16 | 100u << 24;
    inst->iflags |= PFXI_GLOBAL_SIZE;
    inst->global_size = row.global_size;
    inst->spawn.birth_rate = row.birth_rate;
    e->sort_bias = -2000.0f;
    e->ticks_lived = 0.0f;
    pfx_user_item_set(e, YZU_OBJ, &plyr_obj->header);
    e->user[BEAM_RECORD].p = plyr_pdata;
    if (row.builder) row.builder(inst);
    // Age -1 marks a slot as free. Without this the first tick would take slots for live particles
    // and move them.
    yzu_fill_ages(e, -1.0f);
    RwV3d a = bone_pos(plyr_obj, 0), b = bone_pos(his_obj, 0);
    // A twentieth of the way from bone 0 of the caster to bone 0 of the victim, so at game speed 1
    // a particle crosses the gap in about 20 ticks. A gap of 2.0 gives 0.1 a tick.
    yzu_set_user_point(e, {0.05f * (b.x - a.x), 0.05f * (b.y - a.y), 0.05f * (b.z - a.z)});
    // The heights are dropped only now, after the velocity has used them, so that the reach below
    // is a floor distance. It is kept squared to spare the proc a square root: a gap of 2.0 is
    // stored as 4.0.
    a.y = b.y = 0.0f;
    const f32 dx = b.x - a.x, dz = b.z - a.z;
    e->user[BEAM_REACH2].f = dx * dx + dz * dz;
    // While this is set the proc keeps bearing particles. Clearing it lets those in flight run
    // out, after which the effect ends by itself.
    e->user[BEAM_EMITTING].i = 1;
    return e;
}

f32 p_qxpfx_zirvela_freeze_icebeam() {
    pfx* e = apfx;
    qxobj* o = yzu_obj(e);
    const qxpdata_plyr* caster = static_cast<const qxpdata_plyr*>(e->user[BEAM_RECORD].p);
    if (!o || !caster || !caster->his_obj) return -1.0f;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    u8* vel = inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY];
    if (!w.usable() || !vel) return -1.0f;
    const s32 ps = pfx_get_struct_size(inst, PFXPP_VEC3);
    const s32 births = inst->spawn.birth_rate;
    const s32 lived = static_cast<s32>(e->time_lived);
    // The birth rate works as ticks per particle. With a rate of 3 and 10 ticks lived, this is 3,
    // so up to 4 may be live. The test against 0 also guards the division.
    const s32 most = lived > births && births > 0 ? lived / births : 0;
    RwV3d u;
    const RwV3d elbow = bone_pos(o, 20), wrist = bone_pos(o, 24);
    uv_v3_to_v3(&u, &elbow, &wrist);
    // The vertical speed follows the arm on each tick: a direction with y = -0.5 gives -0.05,
    // while a level or raised arm gives 0. It is written before yzu_user_point reads the velocity
    // back below.
    e->user[BEAM_VELOCITY + 1].f = u.y < -0.02f ? 0.1f * u.y : 0.0f;
    const RwV3d hand = bone_pos(o, 26), centre = bone_pos(o, 0);
    const RwV3d bv = yzu_user_point(e);
    const f32 reach2 = e->user[BEAM_REACH2].f;
    const bool emitting = e->user[BEAM_EMITTING].i != 0;
    const f32 speed = game_speed;
    s32 live = 0, dead = 0;
    bool born = false;
    for (s32 i = 0; i < inst->capacity; ++i) {
        // The age serves only as a flag in this loop: 0 or more is in flight, below 0 is free. It
        // is set to 1 at birth and not advanced here.
        f32& a = w.age_of(i);
        RwV3d& v = *reinterpret_cast<RwV3d*>(pfx_f32_at(vel, ps, i));
        RwV3d* q = w.at(i);
        if (a >= 0.0f) {
            // The old position is read through at0 and the new one written through at, so the two
            // must not be mixed up.
            const RwV3d p = *w.at0(i);
            q->x = p.x + v.x * speed;
            q->z = p.z + v.z * speed;
            const f32 dx = q->x - centre.x, dz = q->z - centre.z, dy = centre.y;
            if (dx * dx + dy * dy + dz * dz > reach2) {
                a = -1.0f; // past the victim: treated at once as a dead one
            } else {
                q->y = p.y + v.y * speed;
                ++live;
                continue;
            }
        }
        // At most one birth a tick, in the first free slot reached. The live count covers only the
        // slots passed so far, and the limit grows with the effect's age, so the stream builds up
        // gradually.
        if (emitting && !born && live < most + 1) {
            *q = {hand.x + sfrand(0.01f), hand.y + frand(0.02f), hand.z + sfrand(0.01f)};
            v.x = bv.x + sfrand(0.03f);
            // With a level arm the particles still get a small random lift, so the stream does not
            // stay perfectly flat.
            v.y = bv.y != 0.0f ? bv.y + frand(0.03f) : frand(0.01f);
            v.z = bv.z + sfrand(0.03f);
            a = 1.0f;
            born = true;
            ++live;
        } else {
            *q = {-1000.0f, -1000.0f, -1000.0f};
            ++dead;
        }
    }
    // Each slot is counted exactly once, so the sum equals the capacity; parked slots stay in the
    // count and are merely out of view.
    inst->live_count = live + dead;
    // While emitting, an empty beam bears a particle at once, so all slots can be dead only after
    // emission has been switched off.
    return dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- the ice man ----

namespace {

qxobj* iceman_model(const iceman_data* d) {
    return obj_of(d->model);
}

RwRGBA with_alpha(RwRGBA c, u8 alpha) {
    c.alpha = alpha;
    return c;
}

// The clump lists its atomics in the reverse order of the stages: stage 0 is atomic 8 and stage 8
// is atomic 0.
RpAtomic* piece_atomic(qxobj* model, s32 stage) {
    return model && model->clump[0] ? get_xth_atomic_from_clumps_list(model->clump[0], 8 - stage) : nullptr;
}

void colour_atomic(RpAtomic* atomic, RwRGBA colour) {
    if (RpGeometry* g = atomic ? RpAtomicGetGeometry(atomic) : nullptr)
        RpGeometryForAllMaterials(g, material_set_color, &colour);
}

// Starting alphas, multiplied by 1.2 a tick up to 180. A start of 126 gets there in 2 ticks, 72 in
// 6 and 9 in 17, so low values give a slow freeze. Stage 8 goes straight to full alpha instead.
constexpr f32 kFadeStart[ICEMAN_PIECES] = {126.0f, 9.0f, 9.0f, 9.0f, 9.0f, 72.0f, 72.0f, 72.0f, 162.0f};

} // namespace

iceman_data* start_zirvela_freeze_galdreth_iceman() {
    if (!plyr_pdata || !his_obj) return nullptr;
    qxobj* model = load_model_for_plyr(ICEMAN_MODEL_ART, OID_ICEMAN, plyr_pdata->player_number);
    if (!model) return nullptr;
    qxhdr* h = nullptr;
    if (!create_qxproc_generic_nostack(PID_ZIRVELA_ICE, PRIORITY_ZIRVELA_ICE, p_qxpfx_zirvela_freeze_iceman,
                                       sizeof(iceman_data), &h) ||
        !h) {
        // The process that would have held the model does not exist, so the model has to be
        // destroyed here.
        qxhdr_destroy(&model->header);
        return nullptr;
    }
    auto* d = reinterpret_cast<iceman_data*>(h);
    // Clearing comes before any field is set. It also leaves pieces null for entries that the
    // model has no sub-object for, which the later null tests rely on.
    zero_pdata_payload(sizeof(iceman_data), h);
    qxobj* victim = his_obj;
    // Swapped so that am_i_flipped answers for the opponent, then swapped back at once; everything
    // below needs the caster active again.
    swap_active_plyr_proc();
    d->flipped = am_i_flipped();
    swap_active_plyr_proc();
    d->victim_id = plyr_pdata->his_pdata ? plyr_pdata->his_pdata->fighter_id : -1;
    // Both start at -1: the proc idles while the stage is negative and does not change it itself.
    // The caller raises it through the returned pointer.
    d->stage = -1;
    d->shown = -1;
    qxitem_set(&d->victim, &victim->header);
    qxitem_set(&d->model, &model->header);
    model->light_mask = 4;
    model->pos = {0.0f, 0.0001f, 0.0f};
    model->ang.x = model->ang.y = 0.0f;
    model->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    for (s32 c = 0; c < model->num_clumps && c < 2; ++c)
        if (model->clump[c]) RpClumpForAllAtomics(model->clump[c], [](RpAtomic* a, void*) {
                return set_transl_callback(a);
            }, nullptr);
    insert_fgnd_qxobj(model);
    update_qxobj(model);
    const RwV3d s = zirvela_freeze_size(d->victim_id);
    RwV3d facing;
    uv_from_angle_y(&facing, victim->ang.y);
    const RwV3d right = victim->frame ? victim->frame->ltm.right : RwV3d{1.0f, 0.0f, 0.0f};
    // Shifts the ice 0.1 along the victim's facing and 0.03 along his right axis. Without a frame,
    // world x stands in for the right axis.
    d->offset = {0.1f * facing.x + 0.03f * right.x, 0.1f * facing.y + 0.03f * right.y,
                 0.1f * facing.z + 0.03f * right.z};
    d->colour = {255, 255, 255, 80};
    obj_set_color_for_all_materials(model, &d->colour, 1);
    obj_create_sobjs(model);
    s32 k = 0;
    // The list order ties everything together: the k-th sub-object gets height k, fade k and is
    // shown at stage k.
    for (qxptr* n = first_qxptr(&model->sobj_list); n && k < ICEMAN_PIECES; n = next_qxptr(n), ++k) {
        qxsobj* piece = reinterpret_cast<qxsobj*>(n->object);
        // The pieces wait 1000 units below their place until their stage comes. For fighter 0 (y
        // scale 0.93) piece 3 belongs at about 0.966 plus the offset, and the proc adds the 1000
        // back.
        piece->pos = {victim->pos.x + d->offset.x, s.y * iceman_y_offsets[k] - 1000.0f + d->offset.y,
                      victim->pos.z + d->offset.z};
        piece->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        piece->ang.y = victim->ang.y;
        piece->scale = s;
        d->fade[k] = kFadeStart[k];
        if (d->flipped) {
            // A flipped victim gets mirrored ice: a negative x scale and the 0.84 turn in the
            // other direction.
            piece->scale.x = -piece->scale.x;
            piece->ang.y += 0.84f;
        } else {
            piece->ang.y -= 0.84f;
        }
        // A negative scale reverses the winding of the faces, so culling would drop the wrong side
        // of a mirrored piece.
        piece->motion_flags &= static_cast<u8>(~QXSOBJ_BACKFACE_CULL);
        piece->sort_bias = -100.0f;
        d->pieces[k] = piece;
    }
    return d;
}

f32 p_qxpfx_zirvela_freeze_iceman() {
    auto* d = reinterpret_cast<iceman_data*>(apdata);
    // The code below uses these pointers without further tests, so it depends on qxproc_die not
    // returning.
    if (!aproc || aproc->pid != PID_ZIRVELA_ICE || !d || !iceman_model(d) || !obj_of(d->victim)) qxproc_die();
    if (d->stage < 0) return 1.0f;
    if (d->stage >= ICEMAN_PIECES) return -1.0f;
    qxobj* model = iceman_model(d);
    const s32 stage = d->stage;
    RpAtomic* atomic = piece_atomic(model, stage);
    // Runs once per stage. Without the shown marker the piece would rise another 1000 units on
    // each tick. A stage that is jumped over leaves its piece hidden below.
    if (stage != d->shown) {
        d->shown = stage;
        if (qxsobj* piece = d->pieces[stage]) {
            piece->pos.y += 1000.0f;
            piece->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_SCALE;
        }
        if (stage == 8) {
            if (RpGeometry* g = atomic ? RpAtomicGetGeometry(atomic) : nullptr) {
                // The last piece takes lighting and its material colour in place of prelit vertex
                // colours, and is made fully opaque.
                RwUInt32 f = RpGeometryGetFlags(g);
                f |= rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR;
                f &= ~static_cast<RwUInt32>(rpGEOMETRYPRELIT);
                RpGeometrySetFlags(g, f);
                d->colour.alpha = 255;
                colour_atomic(atomic, d->colour);
            }
        }
    }
    if (stage != 8 && atomic && RpAtomicGetGeometry(atomic)) {
        // Only the current stage's piece fades in. When the stage moves on, the earlier piece
        // keeps the alpha it had reached, so stages advanced quickly leave fainter ice.
        f32& fade = d->fade[stage];
        // The first step comes on the tick the piece appears: a start of 9 becomes 10.8 and is
        // drawn as 10, then 12.96 as 12. The cap of 180 keeps the ice translucent and within a
        // byte.
        fade *= 1.2f;
        if (fade > 180.0f) fade = 180.0f;
        colour_atomic(atomic, with_alpha({255, 255, 255, 255}, static_cast<u8>(static_cast<s32>(fade))));
    }
    return 1.0f;
}

// ---- the ice body ----

namespace {

// Needs the fade table to exist already; it does not build it.
// start_zirvela_freeze_galdreth_icebody does so, and the floor burst relies on that earlier call.
// With no table the new process is destroyed and null returned.
pfx* icebody_shards(qxobj* victim) {
    pfx* e = start_qxpfx_shards(&pfx_yzu_table[YZU_ICEBODY_SHARDS], pfx_ice_break_run, victim, 6, nullptr,
                                nullptr, 5, ICEBODY_SHARD_FADE, -1.0f, -1.0f,
                                get_shared_art_section_for_plyr_pdata(plyr_pdata), 1);
    if (!e) return nullptr;
    if (!table_attack_icebody_exp_alpha.data) {
        if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
        return nullptr;
    }
    e->user[YZU_COLOURS].p = data_of(table_attack_icebody_exp_alpha);
    return e;
}

} // namespace

icebody_data* start_zirvela_freeze_galdreth_icebody(iceman_data* d) {
    if (!d) return nullptr;
    // Takes back the lift that these pieces got when their stages were shown, which sends them out
    // of view until the new proc sets them on the victim's bone 6.
    for (s32 k = 4; k <= 7; ++k)
        if (d->pieces[k]) d->pieces[k]->pos.y -= 1000.0f;
    qxpfx_init_attack_icebody_exp();
    // The result is ignored: if the shards cannot start, the ice body still goes ahead without
    // them.
    icebody_shards(obj_of(d->victim));
    qxhdr* h = nullptr;
    if (!create_qxproc_generic_nostack(PID_ZIRVELA_ICE, PRIORITY_ZIRVELA_ICE, p_qxpfx_zirvela_freeze_icebody,
                                       sizeof(icebody_data), &h) ||
        !h)
        return nullptr;
    auto* b = reinterpret_cast<icebody_data*>(h);
    // A raw pointer into the ice man's process data, so that process must stay alive as long as
    // this one. The payload is not zeroed here, which is why both fields are set by hand.
    b->iceman = d;
    b->shatter = 0;
    return b;
}

f32 p_qxpfx_zirvela_freeze_icebody() {
    auto* b = reinterpret_cast<icebody_data*>(apdata);
    if (!aproc || aproc->pid != PID_ZIRVELA_ICE || !b || !b->iceman) qxproc_die();
    iceman_data* d = b->iceman;
    qxobj* victim = obj_of(d->victim);
    if (!victim || !iceman_model(d)) qxproc_die();
    // Set from outside to end the ice body: the four pieces are sent far away and the process
    // finishes on the same tick.
    if (b->shatter) {
        for (s32 k = 4; k <= 7; ++k)
            if (qxsobj* p = d->pieces[k]) {
                p->pos = {-1000.0f, -1000.0f, -1000.0f};
                p->motion_flags |= QXOBJ_POS_DIRTY;
            }
        return -1.0f;
    }
    if (!victim->bones || victim->num_bones <= 6) return 1.0f;
    // The bone matrix is recalculated now, so that the ice follows the pose as it stands at this
    // point instead of one left from earlier.
    const RwMatrix* chest = &force_calc_bone_world_mat(victim, 6)->world;
    const RwV3d none = {0.0f, 0.0f, 0.0f};
    RwMatrix turn, m;
    YXZ_angles_to_RwMatrix(&none, &turn);
    for (s32 k = 4; k <= 7; ++k) {
        qxsobj* p = d->pieces[k];
        if (!p || !p->frame) continue;
        // The order counts: rotation first, then the piece's scale, and the position last so that
        // the scale cannot shift it. The zero angles add no turn of their own. A mirrored piece
        // stays mirrored through its negative x scale.
        mat_x_mat(&m, chest, &turn);
        mat_scaled_by_v3(&m, &m, &p->scale);
        m.flags = 3;
        m.pos = chest->pos;
        *RwFrameGetMatrix(p->frame) = m;
        // Placed by hand from now on.
        p->motion_flags &= static_cast<u8>(~(QXOBJ_POS_ALWAYS | QXOBJ_SCALE | QXOBJ_POS_DIRTY));
        // The matrix was written directly, so the frame has to be marked as changed for its world
        // matrix to be rebuilt. The flags cleared above keep the usual position and scale update
        // from overwriting it.
        RwFrameUpdateObjects(p->frame);
    }
    return 1.0f;
}

qxobj* start_zirvela_freeze_galdreth_icebody_floor() {
    if (!his_obj) return nullptr;
    icebody_shards(his_obj);
    // The dust tables have to be ready before the effect starts, since its builder copies their
    // pointers and fills the particles from the vectors.
    qxpfx_init_attack_icebody_dust();
    // Sampled once, so the dust stays where bone 6 was at the burst and does not follow the
    // victim.
    const RwV3d p = bone_pos(his_obj, 6);
    return start_qxpfx_3dp_dummy(YZU_ICEBODY_DUST, &p, nullptr);
}
