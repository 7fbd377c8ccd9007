#pragma once
// The yzu effects. First the floor point tests: one routine per arena that tells whether a point lies over
// the floor (0), over nothing (1), or on a raised rim at or below its surface (2, with q set to
// the point on the rim's surface when q is given).
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

#include <cstddef>
#include <initializer_list>

using bgnd_chk_pnt_fn = s32 (*)(const RwV3d* p, RwV3d* q);
inline constexpr s32 BGND_CHK_FLOOR = 0;
inline constexpr s32 BGND_CHK_NO_FLOOR = 1;
inline constexpr s32 BGND_CHK_RIM = 2;

// No test answers 2 for a point higher than this (the highest rim is arena 11's): callers may
// skip the test for such points when 0 and 1 mean the same to them there.
inline constexpr f32 BGND_CHK_RIM_TOP = 0.2205f;

// Indexed by arena id (0 to 24).
extern const bgnd_chk_pnt_fn bgnd_chk_pnt[25];

s32 bgnd_chk_pnt_no_need(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_circle(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_canvass(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_holmvar(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_seabeast(const RwV3d* p, RwV3d* q);

// The centres of arena 1's five holes.
extern const RwV3d canvass_hole_0, canvass_hole_1, canvass_hole_2, canvass_hole_3, canvass_hole_4;

// ---- the yzu family: its template table, user words and per-game tables ----
//
// Every yzu effect is described by a row of pfx_yzu_table, always addressed by row number (a
// kind). Hand-driven members make a raw effect from the row and walk its particles themselves;
// a hand-driven particle's state is its AGE: below 0 dead, at least the life dormant (waiting
// to be born), in between flying. Dead and unborn particles park at (-1000, -1000, -1000).
// The hand-driven start routines read some columns differently (yzu_splat_row and friends).

struct qxobj;
struct qxpdata_plyr;

inline constexpr s32 PFX_YZU_TABLE_ROWS = 66;
extern const pfx_template pfx_yzu_table[PFX_YZU_TABLE_ROWS];
// The row's name as its builder carries it ("plyr_blood_trail"); 0 for a row without one (the
// decal and splat rows) or outside the table.
const char* pfx_yzu_row_name(s32 row);
// The row, or 0 outside the table.
const pfx_template* yzu_row(s32 row);

enum yzu_row_index : s32 {
    YZU_BLOOD_TRAIL = 2,
    YZU_BLOOD_EXPLODE = 3,
    YZU_BLOOD_EXPLODE2 = 4,
    YZU_BLOOD_GLOP = 5,
    YZU_BLOOD_GLOP_CHUNKS = 6,
    YZU_BLOOD_DRIPPING = 7,
    YZU_BLOOD_HANDS_CLUMP = 8,
    YZU_POOL_DECAL = 9,
    YZU_GLOP_SPLAT = 10,
    YZU_TRAIL_SPLAT = 11,
    YZU_DRIP_SPLAT = 12,
    YZU_GORE_DECAL = 13,
    YZU_BLEED_SPURT = 14,
    YZU_BLEED_SPURT_LONG = 15,
    YZU_SWEAT_TRAIL = 16,
    YZU_SWEAT_EXPLODE = 17,
    YZU_SWEAT_EXPLODE2 = 18,
    YZU_GORE_MEAT = 19,
    YZU_GORE_SKIN = 20,
    YZU_ICE_MAGIC_ZIRVELA = 23,
};

// The hand-driven reading of a row's columns.
inline s32 yzu_splat_row(const pfx_template& r) { return r.kill_x_on; }
inline bool yzu_blood_kind_art(const pfx_template& r) { return r.kill_y_on != 0; }
// Of a splat row: only particles whose index is a multiple of the spacing leave a splat.
inline s32 yzu_splat_spacing(const pfx_template& r) { return r.birth_rate; }
inline f32 yzu_splat_start_size(const pfx_template& r) { return r.kill_x; }
inline f32 yzu_splat_target_size(const pfx_template& r) { return r.global_size; }

// The user words the hand-driven members keep.
inline constexpr s32 YZU_OBJ = 0;         // and 1: weak reference to the effect's object
inline constexpr s32 YZU_LIFE = 2;        // particle life in ticks; or a per-effect count
inline constexpr s32 YZU_BONE = 3;        // below 0: the object's own position
inline constexpr s32 YZU_SPLAT = 4;       // the splat row, 0 none; the emission time; the row
inline constexpr s32 YZU_RECORD = 5;      // the fighter record whose blood art is used
inline constexpr s32 YZU_GRAVITY = 6;     // float
inline constexpr s32 YZU_UP_SPEED = 7;    // float; the glow's mode; the attractor's spin
inline constexpr s32 YZU_LEAST_SPEED = 8; // float; the attractor's elevation
inline constexpr s32 YZU_MOST_SPEED = 9;  // float
inline constexpr s32 YZU_POINT = 11;      // floats 11 to 13
inline constexpr s32 YZU_COLOURS = 14;    // colour by whole tick of age (packed RGBA)
inline constexpr s32 YZU_VECTORS = 15;    // one vector per particle index; or a size table
inline constexpr s32 YZU_TABLE3 = 16;     // a further vector or size table

// The record whose instance this is (the builders of hand-driven rows are given the effect).
inline pfx* yzu_effect_of(pfx_instance* inst) {
    return reinterpret_cast<pfx*>(reinterpret_cast<u8*>(inst) - offsetof(pfx, instance));
}
inline const u32* yzu_colours(const pfx* e) { return static_cast<const u32*>(e->user[YZU_COLOURS].p); }
inline const RwV3d* yzu_vectors(const pfx* e) { return static_cast<const RwV3d*>(e->user[YZU_VECTORS].p); }
// The point kept in user words 11 to 13.
inline RwV3d yzu_user_point(const pfx* e) {
    return {e->user[YZU_POINT].f, e->user[YZU_POINT + 1].f, e->user[YZU_POINT + 2].f};
}
inline void yzu_set_user_point(pfx* e, const RwV3d& v) {
    e->user[YZU_POINT].f = v.x;
    e->user[YZU_POINT + 1].f = v.y;
    e->user[YZU_POINT + 2].f = v.z;
}
// The effect's object when it still lives, else 0.
qxobj* yzu_obj(const pfx* e);

// Every particle's AGE set to value; the count set.
s32 yzu_fill_ages(pfx* e, f32 value);
// The texture of a row: a blood kind of the record's fighter from his shared art, or an art id
// of slot 18.
void yzu_set_row_texture(pfx* e, const pfx_template& row, const qxpdata_plyr* record);

// ---- per-game tables, built at fight set-up and freed at the screen change ----
//
// Colour and size tables are registered tables whose data is a heap block; velocity tables are
// heap blocks of one vector per particle index. A null data pointer: the table is not made.
extern pfx_reg_table table_plyr_blood_trail_alpha;
extern pfx_reg_table table_plyr_blood_explode_alpha;
extern pfx_reg_table table_plyr_blood_explode2_alpha;
extern pfx_reg_table table_plyr_blood_dripping_alpha;
extern pfx_reg_table table_plyr_sweat_trail_alpha;
extern pfx_reg_table table_plyr_sweat_explode_alpha;
extern pfx_reg_table table_plyr_sweat_explode2_alpha;
extern pfx_reg_table table_plyr_blood_glop_size;
extern pfx_reg_table table_plyr_blood_glop_alpha;
extern pfx_reg_table table_blood_bleed_spurt_size;
extern pfx_reg_table table_blood_bleed_spurt_alpha;
extern pfx_reg_table table_blood_bleed_spurt2_size;
extern pfx_reg_table table_gore_shard_alpha;
extern RwV3d* plyr_blood_trail_sphere;
extern RwV3d* plyr_blood_explode_sphere;
extern RwV3d* plyr_blood_explode2_sphere;
extern RwV3d* plyr_blood_dripping_sphere;
extern RwV3d* plyr_sweat_trail_sphere;
extern RwV3d* plyr_sweat_explode_sphere;
extern RwV3d* plyr_sweat_explode2_sphere;
extern RwV3d* plyr_blood_clump_sphere;
extern RwV3d* blood_bleed_spurt_cube;
extern RwV3d* blood_bleed_spurt2_cube;

// The floor decals' sort clock: every decal sorts in front of the ones before it.
extern f32 blood_pool_ticker;

void init_qxpfx_blood_and_sweat_data();
void init_qxpfx_meat_gore_data();
void destroy_qxpfx_blood_and_sweat_data();
void destroy_qxpfx_meat_gore_data();
void qxpfx_init_plyr_blood_trail();
void qxpfx_init_plyr_blood_explode();
void qxpfx_init_plyr_blood_explode2();
void qxpfx_init_plyr_blood_dripping();
void qxpfx_init_plyr_sweat_trail();
void qxpfx_init_plyr_sweat_explode();
void qxpfx_init_plyr_sweat_explode2();
void qxpfx_init_gore_shard_data();
void init_blood_pfx_glop();
void init_blood_hands_clump();
void qxpfx_init_blood_bleed_spurt();
// The heap blocks the per-game tables hold now: 22 of the blood and sweat data, 1 of the gore.
s32 yzu_table_block_count();
// The colour or size tables and vector tables of one init routine: the blocks it lacks are
// allocated, and all are made or all freed (their pointers null). The free routines clear too.
struct yzu_vectors_block {
    RwV3d** v;
    s32 count;
};
bool yzu_make_tables(std::initializer_list<pfx_reg_table*> tables,
                     std::initializer_list<yzu_vectors_block> vectors);
void yzu_free_table(pfx_reg_table* t);
void yzu_free_vectors(RwV3d** v);

// ---- the sweat and blood trail ----

inline constexpr u32 PID_YZU_TRAIL = 0x600A;

// A hand-driven effect of the row on the object's bone (-1: its position) with the record's
// blood: texture, sizes, life, object and bone set, the row's builder run and every particle
// dormant. 0 when it cannot be made or the builder's tables are missing.
pfx* yzu_start_on_bone(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record, u32 pid,
                       f32 (*routine)());
// Kinds 2 (blood trail), 7 (blood dripping) and 16 (sweat trail) from the object's bone (-1: its
// position), with the fighter record's blood; the speeds place newborn drops off the emitter.
void start_sweatblood_pfx_trail_ext(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record,
                                    f32 up_speed, f32 least_speed, f32 most_speed);
f32 p_qxpfx_sweatblood_pfx_trail();

// The floor test of the arena in force (the plain floor outside the table).
bgnd_chk_pnt_fn yzu_floor_test();
// A splat of the splat row at the point with the blood of the effect's fighter record.
void yzu_leave_splat(const pfx* e, const pfx_template& splat, const RwV3d* at);

// ---- sweat and blood on the fighter whose code runs, bursts and gore shards ----

inline constexpr u32 PID_YZU_EXPLODE = 0x600B;
inline constexpr u32 TRIAL_EVENT_BLOOD = 26;
inline constexpr u32 SWEAT_TRAIL_BIT = 1, SWEAT_EXPLODE_BIT = 2, SWEAT_EXPLODE2_BIT = 4;
inline constexpr u32 BLOOD_TRAIL_BIT = 1, BLOOD_EXPLODE_BIT = 2, BLOOD_EXPLODE2_BIT = 4,
                     BLOOD_DRIPPING_BIT = 8, BLOOD_GLOP_BIT = 16;

// Bits 1, 2 and 4: the sweat trail, burst and small burst, in that order, at the bone.
void start_sweat_particles(u32 mask, s32 bone);
// Counts the blood trial event, then bits 1 to 16: the blood trail, burst, small burst,
// dripping and glop, in that order, at the bone.
void start_blood_particles(u32 mask, s32 bone);
// Kinds 3 and 4 (blood) and 17 and 18 (sweat), flying apart from the bone of the fighter whose
// code runs, 4 ticks after the call. The float is kept in user word 6 and not read.
void start_sweatblood_pfx_explode(s32 kind, s32 bone, qxpdata_plyr* record, f32 kept = 0.0f);
f32 p_qxpfx_sweatblood_pfx_explode_pre();
f32 p_qxpfx_sweatblood_pfx_explode_reset();
f32 p_qxpfx_sweatblood_pfx_explode();
// Shards of skin and flesh (row 20) or of meat (row 19) run by the caller's routine; 0 below the
// gore gate or when none are made.
pfx* start_gore_skinnmeat_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(),
                                 s32 d, f32 size, f32 c);
pfx* start_gore_meatchunks_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(),
                                  s32 d, f32 size, f32 c);

// ---- glops, hand clumps and growing pools ----

inline constexpr u32 PID_YZU_GLOP = 0x600C;
inline constexpr u32 PID_YZU_CLUMP = 0x600D;
inline constexpr u32 PID_BLOOD_POOL = 0x601E;
inline constexpr s32 PRIORITY_BLOOD_POOL = 27;
inline constexpr s32 YZU_GLOP_MASK = 3;  // the streams that have landed, one bit each
inline constexpr s32 YZU_CLUMP_MODE = 4; // 0 and 1 one hand, 2 both

// The hands' bones: 24 and 36 one hand, 25 and 37 the other.
extern const s32 blood_clump_bid[4];

// Kind 5, three streams of drops along curves from the point (or the bone of the fighter whose
// code runs), one splat each; kind 6, four chunks that fly and splat. A quarter fan about
// angles.y when angles are given, else a random ring. With obj, the chunks follow it.
void start_blood_pfx_glop(s32 kind, qxobj* obj, const RwV3d* point, s32 bone, const RwV3d* angles,
                          qxpdata_plyr* record);
f32 p_qxpfx_blood_glop();
f32 p_qxpfx_blood_glop_chunks();
f32 p_qxpfx_blood_clump_run();

// The growth of a pool decal: its weak reference and the scales.
struct blood_pool_data {
    qxhdr header;
    qxitem decal;
    f32 target, current, rate;
};
// A pool decal of the row at the position, growing (rate >= 0) or shrinking (rate < 0) from the
// start scale toward the target by the rate's fraction of the gap each tick.
void start_big_blood_pool(s32 row, const RwV3d* position, qxpdata_plyr* record, f32 start,
                          f32 target, f32 rate);
f32 p_scale_blood_pool();

// The builders of the filled rows. Hand-driven rows' builders are given the effect's instance
// and set its name, tables and gravity.
void qxpfx_spawnupdate_plyr_blood_trail(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_explode(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_explode2(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_glop(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_dripping(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_hands_clump(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_bleed_spurt(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_blood_bleed_spurt_long(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_sweat_trail(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_sweat_explode(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_sweat_explode2(pfx_instance* inst);
void qxpfx_spawnupdate_plyr_gore_shard(pfx_instance* inst);

// ---- shared starters: shards, floor decals, glows, attractors and depth alpha ----

inline constexpr u32 OID_YZU_SHARDS = 0x8023;
inline constexpr u32 PID_YZU_SHARDS = 0x8023;
inline constexpr u32 DECAL_MODEL_ART = 0x10006;
inline constexpr u32 OID_DECAL = 0x6015;
inline constexpr u32 PID_YZU_GLOW = 0x6007;
inline constexpr u32 PID_YZU_ATTRACT = 0x6014;

// Flip-book shards of the caller's template run by the caller's routine, from the source's bone
// (with the given direction, else 0.05 x the bone's look axis) or from the position (bone -1).
// a, b and d land in user words 2, 3 and 4; size (below 0: the template's) in 7; c (below 0:
// 0.0) in 8; the direction in 11 to 13. The record or 0.
pfx* start_qxpfx_shards(const pfx_template* tmpl, f32 (*routine)(), qxobj* source, s32 bone,
                        const RwV3d* position, const RwV3d* direction, s32 a, s32 b, f32 size,
                        f32 c, s32 slot, s32 d);
// A flat decal on the floor with the record's blood kind of the row; the object or 0.
qxobj* start_single_z_decal(s32 kind, const RwV3d* position, qxpdata_plyr* record, f32 angle);
// Particles of the row glowing along the object's bone and fading by age; the emission lasts
// emission_time ticks (-1: as long as the object). Mode nonzero: live particles stay at the
// emitter. 0 for a row with a flip-book.
pfx* start_qxpfx_plyr_size_alpha(qxobj* obj, s32 kind, s32 bone, s32 emission_time, s32 mode);
f32 p_qxpfx_plyr_size_alpha();
// Particles of the row drawn toward the bone of the fighter whose code runs.
s32 start_qxpfx_attract_to_plyr(s32 kind, s32 bone);
f32 p_qxpfx_attractor();
// Every particle's alpha by its depth (z) between near and far, in all three render frames.
void set_alpha_from_pos(pfx_instance* inst, const u8* positions, s32 stride, const u8 colour[4],
                        s32 mode, f32 near_z, f32 far_z, f32 near_factor, f32 far_factor);
