#pragma once
// Trails of moving objects (the ice ball, dummies at a point, blood trails and spurts), fighter
// 19's effect tables with his ice magic and thaw shards, and the ice effects of fighters 11 and
// 19: the ice slide, the freeze beam, the ice man and the ice body with its floor burst.
#include "effects/yzu.h"
#include "kernel/qx_proc.h"

struct qxsobj;

// ---- trails of moving objects ----

inline constexpr u32 PID_YZU_3DP = 0x6007;
inline constexpr u32 OID_YZU_DUMMY = 0x600F;

// The user words of a trail beyond the family's (yzu.h).
inline constexpr s32 YZU_3DP_FRAME = 7;     // 1.0: placed and aimed through the object's frame
inline constexpr s32 YZU_3DP_ART_ID = 8;    // flip-book rows: 1.0 when the splat art is an art id
inline constexpr s32 YZU_3DP_SIZES = 15;    // size by whole tick of age (floats)
inline constexpr s32 YZU_3DP_VELOCITY = 16; // one vector per particle index, frame placement only

// The trail of row `kind` on the object (bone -1: its position) with the fighter record's blood;
// the effect, or 0 when it cannot be made or a table it reads is missing.
pfx* start_qxpfx_3dp_efx(qxobj* obj, s32 kind, s32 bone, qxpdata_plyr* record);
// A trail on a new dummy object at the position; the dummy or 0.
qxobj* start_qxpfx_3dp_dummy(s32 kind, const RwV3d* position, qxpdata_plyr* record);
// A dummy trail turned along the direction; 0 below the spurts' gore gate.
qxobj* start_qxpfx_3dp_spurt(s32 kind, const RwV3d* position, const RwV3d* direction,
                             qxpdata_plyr* record);
// A blood trail on the object, or on a new dummy at the position; the object or 0.
qxobj* start_qxpfx_3dp_blood_trail(s32 kind, qxobj* obj, const RwV3d* position,
                                   qxpdata_plyr* record);
f32 p_qxpfx_3dp_trails();
f32 p_qxpfx_3dp_trails_anim();
// What every trail starter shares: the effect of the row on the object with its life, births,
// size and flip-book, before its texture; then the row's builder, the dormant ages, the bone and
// the gravity, or 0 (the effect destroyed) when a table it reads is missing.
pfx* yzu_3dp_make(s32 kind, qxobj* obj);
pfx* yzu_3dp_finish(pfx* e, s32 kind, s32 bone);

// ---- fighter 19's tables, ice magic, thaw shards and the erupt test ----

inline constexpr s32 YZU_ERUPT_TEST = 1;
inline constexpr s32 YZU_ICESLIDE_TRAIL_ZIRVELA = 21;
inline constexpr s32 YZU_ICESLIDE_MIST_ZIRVELA = 22;
inline constexpr s32 YZU_FREEZE_BEAM = 24;
inline constexpr s32 YZU_ICEBODY_SHARDS = 25;
inline constexpr s32 YZU_ICEBODY_DUST = 26;
inline constexpr s32 YZU_ICE_MAGIC = 41;
inline constexpr s32 YZU_ICEBALL_MIST = 43;
inline constexpr s32 YZU_ICEBALL_TAIL = 44;
inline constexpr s32 YZU_ICEBALL_SHARDS = 45;
inline constexpr s32 YZU_ICESLIDE_TRAIL_VOLKRASH = 46;
inline constexpr s32 YZU_ICESLIDE_MIST_VOLKRASH = 47;

// The thaw shards fade over this many ticks; their colour table holds one entry more, for the
// tick the fade reaches its end.
inline constexpr s32 ICEBALL_SHARD_FADE = 300;
inline constexpr s32 ICEBODY_SHARD_FADE = 180;

extern pfx_reg_table table_attack_iceslide_trail_size, table_attack_iceslide_trail_alpha;
extern pfx_reg_table table_attack_iceslide_mist_size, table_attack_iceslide_mist_alpha;
extern pfx_reg_table table_attack_iceball_mist_size, table_attack_iceball_mist_alpha;
extern pfx_reg_table table_attack_iceball_tail_size, table_attack_iceball_tail_alpha;
extern pfx_reg_table table_attract_ice_magic_alpha, table_attack_iceball_shard_alpha;
extern pfx_reg_table table_attract_ice_magic_zirvela_alpha, table_attract_ice_magic_zirvela_size;
extern pfx_reg_table table_attack_icebody_exp_alpha;
extern pfx_reg_table table_attack_icebody_dust_size, table_attack_icebody_dust_alpha;
extern RwV3d *attack_iceslide_mist_pos_sphere, *attack_iceslide_mist_vel_sphere;
extern RwV3d *attack_iceball_mist_pos_sphere, *attack_iceball_mist_vel_sphere;
extern RwV3d *attack_iceball_tail_pos_sphere, *attack_iceball_tail_vel_sphere;
extern RwV3d* attract_ice_magic_sphere;
extern RwV3d* attract_ice_magic_zirvela_sphere;
extern RwV3d *attack_icebody_dust_pos_sphere, *attack_icebody_dust_vel_sphere;

void init_pfx_volkrash();
void init_pfx_zirvela();
// Both are the fighter table's clean-up hooks; the record is not read.
void destroy_pfx_volkrash(qxpdata_plyr* record);
void destroy_pfx_zirvela(qxpdata_plyr* record);

void qxpfx_init_attack_iceslide_trail();
void qxpfx_init_attack_iceslide_mist();
void qxpfx_init_attack_3dp_iceball_mist();
void qxpfx_init_attack_3dp_iceball_tail();
void qxpfx_init_attract_ice_magic();
void qxpfx_init_attack_iceball_shard();
void qxpfx_init_attract_ice_magic_zirvela();
void qxpfx_init_attack_icebody_exp();
void qxpfx_init_attack_icebody_dust();

// The shards of a thaw from bone 6 of the fighter whose code runs, in the section slot's art.
void start_iceball_unfreeze_shards(s32 slot);

void qxpfx_spawnupdate_attack_erupt_test(pfx_instance* inst);
void qxpfx_spawnupdate_attract_ice_magic(pfx_instance* inst);
void qxpfx_spawnupdate_attack_3dp_iceball_shard(pfx_instance* inst);

// ---- ice slides, the freeze beam, the ice man and the ice body ----

inline constexpr u32 PID_ZIRVELA_ICE = 0x6011;
inline constexpr s32 PRIORITY_ZIRVELA_ICE = 27;
inline constexpr u32 ICEMAN_MODEL_ART = 0x80CF0004;
inline constexpr u32 OID_ICEMAN = 0x600A;
inline constexpr s32 ICEMAN_PIECES = 9;

// The freeze beam's user words.
inline constexpr s32 BEAM_EMITTING = 2;
inline constexpr s32 BEAM_REACH2 = 6;   // the greatest squared distance a particle may fly
inline constexpr s32 BEAM_VELOCITY = 11; // floats 11 to 13
inline constexpr s32 BEAM_RECORD = 14;

// The ice body's scale for a victim of fighter id 0 to 22.
extern const RwV3d zirvela_freeze_size_table[23];
extern const f32 iceman_y_offsets[ICEMAN_PIECES];
// The table's row, or (1, 1, 1) for an id it lacks.
RwV3d zirvela_freeze_size(s32 fighter_id);

struct iceman_data {
    qxhdr header;
    s32 flipped;
    s32 victim_id;
    s32 stage; // the piece to show next, -1 none yet; written by the finishing move
    qxitem victim;
    qxitem model;
    qxsobj* pieces[ICEMAN_PIECES]; // feet to head
    s32 shown;
    RwRGBA colour;
    f32 fade[ICEMAN_PIECES];
    RwV3d offset;
};

struct icebody_data {
    qxhdr header;
    iceman_data* iceman;
    s32 shatter; // set by the finishing move
};

pfx* start_qxpfx_iceslide(qxobj* obj, s32 kind, s32 bone);
void start_zirvela_iceslide();
pfx* start_zirvela_freeze_icebeam();
f32 p_qxpfx_zirvela_freeze_icebeam();
iceman_data* start_zirvela_freeze_galdreth_iceman();
f32 p_qxpfx_zirvela_freeze_iceman();
icebody_data* start_zirvela_freeze_galdreth_icebody(iceman_data* d);
f32 p_qxpfx_zirvela_freeze_icebody();
qxobj* start_zirvela_freeze_galdreth_icebody_floor();

void qxpfx_spawnupdate_attack_iceslide_trail(pfx_instance* inst);
void qxpfx_spawnupdate_attack_iceslide_mist(pfx_instance* inst);
void qxpfx_spawnupdate_attack_3dp_iceball_tail(pfx_instance* inst);
void qxpfx_spawnupdate_attack_3dp_iceball_mist(pfx_instance* inst);
void qxpfx_spawnupdate_attract_ice_magic_zirvela(pfx_instance* inst);
void qxpfx_spawnupdate_attack_zirvela_freeze_beam(pfx_instance* inst);
void qxpfx_spawnupdate_attack_zirvela_icebody_exp(pfx_instance* inst);
void qxpfx_spawnupdate_attack_icebody_dust(pfx_instance* inst);
