#pragma once
// The special-move projectiles thrown from a bone: one no-stack process kind shared by every
// family, its record, the hooks that test the flight against the opponent and the arena's
// obstacles every tick, the operations that launch or end all of a fighter's projectiles, the
// table of the fifteen families' spawn arguments, and the families that fly straight from the
// hand (fire balls of fighters 22 and 2, bolts of fighters 10, 4 and 14, the kiss of fighter 9,
// the acid spit of fighter 16 and the blood ball of fighter 17).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwMatrix.h"
#include "rig/plyr.h"

struct qxobj;
struct qxpdata_anim;

// The freezing projectile's ray and smoke effects, forgotten at the screen change.
extern qxitem freezehill_ray_pfx_item;
extern qxitem freezehill_smoke_pfx_item;

inline constexpr u32 PID_TRA_PROJECTILE = 0x501D;
inline constexpr s32 PRIORITY_TRA_PROJECTILE = 29;

// The projectile's state.
inline constexpr s32 TRA_AT_BONE = 1;
inline constexpr s32 TRA_FLYING = 2;
inline constexpr s32 TRA_PAST = 3;  // past the victim
inline constexpr s32 TRA_DYING = 4; // hit or dying

// 1 cancels a hit on the victim's object.
using tra_prehit_fn = s32 (*)(qxobj* victim);
// Replaces the default test; answers as simple_3d_projectile_collision does.
using tra_collide_fn = s32 (*)();

union tra_word {
    s32 i;
    f32 f;
    void* p;
};

struct tra_projectile_pdata {
    qxhdr header;
    plyr_victim victim; // the thrower's opponent; leads the record as in a fighter's
    qxproc_code launch_fn;
    qxproc_code hit_fn;
    qxproc_code die_fn;
    tra_prehit_fn prehit_fn;
    s32 reaction; // 0: not tested against the opponent
    f32 damage;
    s32 block_class;
    f32 hit_radius_sq;
    tra_collide_fn collide_fn; // null: the default test
    qxitem obj;
    qxpdata_plyr* owner_pdata;
    qxpdata_anim* owner_anim_pdata;
    qxitem pfx;
    tra_word aux0;
    tra_word aux1;
    f32 life; // ticks left
    f32 speed;
    qxitem owner_obj; // where it leaves from; the start of the default test
    s32 bone;
    const RwV3d* bone_offset; // in the bone's frame, or null
    RwV3d target_pos;         // the victim's position at the spawn
    f32 age;
    s32 state;
    s32 fgnd_pending;
    s32 spare_low; // 1: no hit while the victim is low (0x101, 0x302, 0x900)
    qxitem companion;
    tra_word family[13];
};

// The running projectile's record and live object, valid only while its routine runs.
extern tra_projectile_pdata* tra_projectile;
extern qxobj* tra_projectile_obj;

// Always with the thrower as the active fighter; owner_obj is its object. The record, or null
// with nothing left behind.
tra_projectile_pdata* spawn_tra_projectile(u32 oid, u32 model_art, qxproc_code start_fn,
                                           qxproc_code launch_fn, qxproc_code hit_fn,
                                           qxproc_code die_fn, qxobj* owner_obj, s32 bone,
                                           const RwV3d* bone_offset, s32 reaction, s32 block_class,
                                           s32 spare_low, tra_prehit_fn prehit_fn, f32 damage,
                                           f32 hit_radius_sq, f32 life, f32 speed);
void pre_wake_tra_projectile(qxproc* proc);
void post_sleep_tra_projectile(qxproc* proc);
// Of the active fighter: every projectile still at the bone to its launch routine; every
// projectile not already dying to its die routine, the list emptied.
void plyr_launch_tra_projectile();
void plyr_kill_tra_projectile();

// ---- the families ----

// Which bone a family leaves from.
enum tra_bone_rule : u8 {
    TRA_BONE_BY_FLIP, // bone when the thrower is not mirrored, bone_flipped when it is
    TRA_BONE_MIDWAY,  // midway between bone and bone_flipped
    TRA_BONE_PAIR,    // two projectiles, from bone and from bone_flipped
};

struct tra_projectile_family {
    const char* start; // the start operation's name
    u32 oid;
    u32 oid2; // the second of a pair, else 0
    tra_bone_rule bone_rule;
    s32 bone;
    s32 bone_flipped;
    bool has_offset; // false: spawned without an offset
    RwV3d offset;
    RwV3d offset2; // the second of a pair
    s32 reaction;
    s32 reaction_alt; // a family's other reaction (the pair's 197, the vomit's 152), else 0
    s32 block_class;
    s32 spare_low;
    f32 damage;
    f32 hit_radius_sq;
    f32 hit_radius_sq_later; // once the family widens it, else the same
    f32 life;
    f32 speed;
    u32 model_art; // 0: a bare frame
};
inline constexpr s32 TRA_FAMILIES = 15;
enum tra_family_row : s32 {
    TRA_TORCH_FIRE_BALL,
    TRA_YRVAN_FIRE_BALL,
    TRA_OKTHAR_ZAP,
    TRA_SELUVRA_FAN,
    TRA_IRBETH_KISS,
    TRA_ZEHNUPAVRO_HAT,
    TRA_DUSKELVEHRA_SKULL,
    TRA_WESKAGHOLAN_ZAP,
    TRA_ULVENT_ZAP,
    TRA_ZOGMAR_ACID_SPIT,
    TRA_VAMP_F_BLOOD_BALL,
    TRA_FREEZEHILL,
    TRA_VOMIT,
    TRA_FLYBALL,
    TRA_ELLIPSE_FIREBALLS,
};
extern const tra_projectile_family tra_projectile_families[TRA_FAMILIES];

// Start operations, with the thrower as the active fighter.
void start_torch_fire_ball();
void start_yrvan_fire_ball();
void start_okthar_zap();
void start_irbeth_kiss_collision();
void start_weskagholan_zap();
void start_ulvent_zap();
void start_zogmar_acid_spit();
void start_vamp_f_blood_ball();
// The fight's callback: the kiss's particles, and its projectile unless the opponent is
// fighter 5.
void irbeth_kiss_collision();

// The families' routines.
f32 p_start_torch_fire_ball();
f32 p_start_torch_fire_ball_lp();
f32 p_launch_torch_fire_ball();
f32 p_fly_torch_fire_ball_lp();
f32 p_hit_torch_fire_ball();
f32 p_die_torch_fire_ball();
f32 p_pfx_torch_fire_ball();

f32 p_start_yrvan_fire_ball();
f32 p_start_yrvan_fire_ball_lp();
f32 p_launch_yrvan_fire_ball();
f32 p_fly_yrvan_fire_ball_lp();
f32 p_hit_yrvan_fire_ball();
f32 p_hit_yrvan_fire_ball_lp();
f32 p_die_yrvan_fire_ball();
f32 p_pfx_yrvan_fire_ball();

f32 p_start_okthar_zap();
f32 p_start_okthar_zap_lp();
f32 p_launch_okthar_zap();
f32 p_fly_okthar_zap_lp();
f32 p_hit_okthar_zap();
f32 p_hit_okthar_zap_lp();
f32 p_die_okthar_zap();
f32 pfx_okthar_zap(); // the bolt model's companion

f32 p_start_irbeth_kiss();
f32 p_start_irbeth_kiss_lp();
f32 p_launch_irbeth_kiss();
f32 p_fly_irbeth_kiss_lp();
f32 p_hit_irbeth_kiss();
f32 p_die_irbeth_kiss();

f32 p_start_weskagholan_zap();
f32 p_start_weskagholan_zap_lp();
f32 p_launch_weskagholan_zap();
f32 p_fly_weskagholan_zap_lp();
f32 p_hit_weskagholan_zap();
f32 p_die_weskagholan_zap();
f32 p_pfx_weskagholan_zap();

f32 p_start_ulvent_zap();
f32 p_start_ulvent_zap_lp();
f32 p_launch_ulvent_zap();
f32 p_fly_ulvent_zap_lp();
f32 p_hit_ulvent_zap();
f32 p_hit_ulvent_zap_lp();
f32 p_die_ulvent_zap();
f32 p_pfx_ulvent_zap();

f32 p_start_zogmar_acid_spit();
f32 p_start_zogmar_acid_spit_lp();
f32 p_launch_zogmar_acid_spit();
f32 p_fly_zogmar_acid_spit_lp();
f32 p_hit_zogmar_acid_spit();
f32 p_hit_zogmar_acid_spit_lp();
f32 p_die_zogmar_acid_spit();
f32 p_pfx_zogmar_acid_spit();

f32 p_start_blood_ball();
f32 p_start_blood_ball_lp();
f32 p_launch_blood_ball();
f32 p_fly_blood_ball_lp();
f32 p_hit_blood_ball();
f32 p_hit_blood_ball_lp();
f32 p_die_blood_ball();
f32 p_pfx_blood_ball();

// The bolt of fighter 10's companion data.
struct qxpdata_okthar_zap {
    qxhdr header;
    qxitem model;
    qxitem proj_obj;
    s32 hit;
    s32 kill;
    RwV3d right, up, at; // the model's axes, scaled by 1.4
    f32 age;
};
inline constexpr u32 PID_OKTHAR_ZAP = 0xA029;

// ---- the props that ride a bare projectile: fighter 15's fans, fighter 3's hat, fighter 12's
// skull. A companion process moves the prop and holds the projectile object weakly, so that a
// projectile that ends first leaves nothing dangling.

void start_seluvra_fan_throw();
void start_zehnupavro_hat_throw();
void start_duskelvehra_skull();

inline constexpr u32 PID_SELUVRA_FAN = 0xA027;
inline constexpr u32 PID_ZEHNUPAVRO_HAT = 0xA023;
inline constexpr u32 PID_DUSKELVEHRA_SKULL = 0xA020;
inline constexpr u32 SKULL_ART = 0x80B60001;
inline constexpr u32 MOVE_HAT_THROW = 0x1209; // locked by the throw; the hat returns when it ends

// The offsets the fans and the hat ride at, from the projectile, reset by each throw.
extern RwV3d seluvra_fan_track;
extern RwV3d zehnupavro_hat_track;
// The bone tags of the skull model: its root and its jaw.
extern const s32 skull_bones[];

struct qxpdata_seluvra_fan {
    qxhdr header;
    qxitem fan1, fan2;
    qxitem proj_obj;
    qxpdata_plyr* owner_pdata;
    s32 end_request;    // set by the projectile's die routine
    s32 whoosh_pending; // the whoosh plays when a fan passes the camera
    RwV3d dir;          // the velocity at the release, later the deflection
    u8 held_flags[2];   // the fans' motion flags in the hand, restored if no throw happens
};

struct qxpdata_zehnupavro_hat {
    qxhdr header;
    qxitem hat;
    qxitem proj_obj;
    qxpdata_plyr* owner_pdata;
    RwV3d dir; // the hat's flight velocity
    s32 released;
    s32 hit;
    s32 fly_request; // from the projectile's hit and die: fly on alone
    s32 end_request; // the hat has gone back
    s32 whoosh_pending;
    u32 hat_oid; // restored when it goes back
};

struct qxpdata_duskelvehra_skull {
    qxhdr header;
    qxitem skull;
    qxitem proj_obj;
    qxitem victim_obj;
    qxpdata_plyr* victim_pdata;
    qxitem chew_anim; // the skull's animation player, or none
    RwV3d dir;        // the free-flight velocity
    f32 timer;        // ticks left of the approach or the bite
    s32 deflect_request;
    s32 end_request;
    s32 whoosh_pending;
};

f32 p_start_seluvra_fan_throw();
f32 p_start_seluvra_fan_throw_lp();
f32 p_launch_seluvra_fan();
f32 p_fly_seluvra_fan_lp();
f32 p_hit_seluvra_fan();
f32 p_hit_seluvra_fan_stage_2();
f32 p_hit_seluvra_fan_lp();
f32 p_die_seluvra_fan();
f32 pfx_seluvra_fan_throw_windup();
f32 pfx_seluvra_fan_track_projectile();
f32 pfx_seluvra_fan_deflect_setup();
f32 pfx_seluvra_fan_fly();
f32 pfx_seluvra_fan_throw_impale();

f32 p_start_zehnupavro_hat_throw();
f32 p_start_zehnupavro_hat_throw_lp();
f32 p_launch_zehnupavro_hat();
f32 p_fly_zehnupavro_hat_lp();
f32 p_hit_zehnupavro_hat();
f32 p_die_zehnupavro_hat();
f32 pfx_zehnupavro_hat_grab();
f32 pfx_zehnupavro_hat_track_projectile();
f32 pfx_zehnupavro_hat_fly_setup();
f32 pfx_zehnupavro_hat_fly();
f32 pfx_zehnupavro_hat_deflect_setup();

f32 p_start_duskelvehra_skull();
f32 p_start_duskelvehra_skull_lp();
f32 p_launch_duskelvehra_skull();
f32 p_fly_duskelvehra_skull_lp();
f32 p_hit_duskelvehra_skull();
f32 p_hit_duskelvehra_skull_lp();
f32 p_die_duskelvehra_skull();
f32 pfx_duskelvehra_skull();
f32 pfx_duskelvehra_skull_attach_to_victim();
f32 pfx_duskelvehra_skull_munching();
f32 pfx_duskelvehra_skull_done_munching();

// ---- fighter 20's vomit and fighter 18's fly ball ----

void plyr_start_vomit();
void plyr_start_flyball();

inline constexpr u32 PID_FLYBALL_PFX = 0x5020;
inline constexpr f32 VOMIT_TRAVEL_TICKS = 30.0f; // harmless until it lands

// The vomit's own hit test: a vertical cylinder against the victim's body.
s32 vomit_collision_check();

f32 p_start_vomit();
f32 p_launch_vomit();
f32 p_fly_vomit_lp();
f32 p_hit_vomit();
f32 p_die_vomit();

f32 p_start_flyball();
f32 p_start_flyball_lp();
f32 p_launch_flyball();
f32 p_fly_flyball_lp();
f32 p_hit_flyball();
f32 p_hit_flyball_lp();
f32 p_die_flyball();
f32 p_pfx_flyball();

// ---- fighter 11's ground ice and fighter 2's ellipse fire balls ----

void plyr_start_freezehill();
// distance: 5.0 the far pair (reaction 196), else the close one (197).
void plyr_start_ellipse_fireballs(f32 distance);

inline constexpr u32 PID_FREEZEHILL_RAY = 0x5024;
inline constexpr u32 PID_FREEZEHILL_SMOKE = 0x5023;
inline constexpr u32 PID_EFB_FLAME = 0x501E; // the flames and the explosion
inline constexpr u32 PID_EFB_GLOW = 0x501F;
inline constexpr s32 FREEZEHILL_SPIKES = 23;
inline constexpr s32 FREEZEHILL_OWN_ANIM = 2;   // the thrower's own animation the line grows in
inline constexpr s32 ELLIPSE_FIREBALL_OWN_ANIM = 0; // the one the balls are held in
inline constexpr u32 ELLIPSE_FIREBALL_A = 0x500A;   // the ball that makes the explosion

// The ground ice's family words.
struct freezehill_words {
    RwV3d angles; // the thrower's when the spikes start: the line's axis
    f32 spike_step;
    f32 windup_time;
    f32 last_ray_time;
    s32 spike_count;
};
// The ellipse fire balls' family words; the flame is the record's aux0 and aux1.
struct ellipse_fireball_words {
    RwV3d path_centre;
    RwV3d path_forward;
    RwV3d path_side;
    f32 phase;
    f32 phase_rate;
    f32 ellipse_distance;
};
freezehill_words* freezehill_of(tra_projectile_pdata* t);
ellipse_fireball_words* ellipse_fireball_of(tra_projectile_pdata* t);
qxitem* ellipse_fireball_flame(tra_projectile_pdata* t);

s32 freezehill_collision_check();
void freezehill_ray_spawn_particle(const RwV3d* at, const RwV3d* dir);
void freezehill_smoke_spawn_particle(const RwV3d* at);
f32 p_start_freezehill();
f32 p_launch_freezehill();
f32 p_fly_freezehill_lp();
f32 p_hit_freezehill();
f32 p_die_freezehill();
f32 p_pfx_fhr();
f32 p_pfx_fhs();

void ellipse_fireball_spawn_particle(const RwV3d* at);
void ellipse_fireball_explode_spawn_particles(const RwV3d* at);
f32 p_start_ellipse_fireball();
f32 p_start_ellipse_fireball_lp();
f32 p_launch_ellipse_fireball();
f32 p_fly_ellipse_fireball_lp();
f32 p_hit_ellipse_fireball();
f32 p_hit_ellipse_fireball_lp();
f32 p_die_ellipse_fireball();
f32 p_pfx_efb();
f32 p_pfx_efbx();
f32 p_pfx_efb_glow();
