#pragma once
// The fighters' own yzu effects: the eye lasers and the burning loser, fighter 1's gun and his
// ground-punch ring, the builders of fighters 9 and 14, their per-game tables, and the script
// effects started by number.
#include "effects/yzu.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwMatrix.h"

struct qxobj;
struct qxproc;

// ---- lasers ----

inline constexpr u32 PID_YZU_LASER = 0x6009;
// User words of a laser (0 and 1, the target object).
inline constexpr s32 YZU_LASER_LIFE = 3;   // ticks; 0 or less: no end by time
inline constexpr s32 YZU_LASER_RATE = 4;   // points per unit of time_lived
inline constexpr s32 YZU_LASER_FIXED = 5;  // nonzero: the target is the point of words 11 to 13
inline constexpr s32 YZU_LASER_HEIGHT = 7; // added to the emitter's height
inline constexpr f32 YZU_LASER_SPACING = 0.05f;
inline constexpr u32 OID_VOSTIK_EYE = 0x5007;

// A row of equal particles from the emitter toward the target object (fixed: toward the point 5
// units in front of the running fighter); the effect or 0.
pfx* start_qxpfx_laser_beam(s32 kind, qxobj* emitter, qxobj* target, s32 fixed, s32 points,
                            f32 offset);
// Fighter 7's laser from his attached object 0x5007 toward the opponent; 0 without it.
pfx* start_vostik_galdreth_laser_beam();
f32 p_qxpfx_attack_laser_beam();
// The laser a handle names while it lives, else 0; destroying it clears the handle.
pfx* laser_beam_of(const qxitem* beam);
void destroy_laser_beam(qxitem* beam);

// A hidden frame object standing on the opponent of the active fighter with his smoke and
// searing; 0 when it cannot be made.
qxobj* start_galdreth_vostik_burn_looser();
f32 p_qxpfx_vostik_burn_looser_tracker();

void qxpfx_spawnupdate_attack_vrego_laser_beam(pfx_instance* inst);
void qxpfx_spawnupdate_galdreth_vostik_laser_beam(pfx_instance* inst);
void qxpfx_spawnupdate_galdreth_vostik_burn_looser(pfx_instance* inst);
void qxpfx_spawnupdate_galdreth_vostik_sear_looser(pfx_instance* inst);

extern pfx_reg_table table_galdreth_vostik_burn_looser_alpha;
extern RwV3d* galdreth_vostik_burn_looser_pos_cube;
extern RwV3d* galdreth_vostik_burn_looser_vel_sphere;
extern RwV3d* galdreth_vostik_sear_looser_pos_cube;
extern RwV3d* galdreth_vostik_sear_looser_vel_sphere;
void qxpfx_init_galdreth_vostik_burn_looser();
void qxpfx_init_galdreth_vostik_sear_looser();

// ---- fighter 1's gun and ground punch ----

inline constexpr u32 PID_YZU_TRACERS = 0x600E;
inline constexpr u32 PID_YZU_FLASH = 0x600F;
inline constexpr u32 PID_YZU_SHELLS = 0x6010;
inline constexpr u32 PID_HEXMORBLAST = 0x6012;
inline constexpr s32 PRIORITY_HEXMORBLAST = 28;
inline constexpr u32 HEXMORBLAST_ART = 0x80870007;
inline constexpr u32 OID_HEXMORBLAST = 0x600B;
inline constexpr u32 OID_GUN_HOLSTERED = 0x1F12;
// User words of the gun effects.
inline constexpr s32 YZU_GUN_OID = 3;     // the gun's object id at the start
inline constexpr s32 YZU_GUN_DELAY = 4;   // ticks before the first shot
inline constexpr s32 YZU_GUN_FIRING = 5;  // shells: 1 while shells may still leave
inline constexpr s32 YZU_GUN_MIRROR = 6;  // tracers and flash: 1.0 mirrored; shells: gravity
inline constexpr s32 YZU_GUN_RECORD = 14; // shells: the firing fighter's record
inline constexpr s32 YZU_GUN_PROC = 15;   // shells: and 16, weak reference to his main process

extern const RwV3d hx_gun_offset_fwd;
extern const RwV3d hx_gun_offset_rev;

// The tracers (27), the flash (28) and the shells (29) of the gun, after the delay.
void start_qxpfx_attack_hexmor_gun(qxobj* gun, s32 delay);
void start_qxpfx_attack_tracers_n_flash(s32 kind, qxobj* gun, s32 delay);
void start_qxpfx_attack_gun_shells(s32 kind, qxobj* gun, s32 delay);
f32 p_qxpfx_attack_tracers_pre();
f32 p_qxpfx_attack_tracers();
f32 p_qxpfx_attack_muzzle_flash_pre();
f32 p_qxpfx_attack_muzzle_flash();
f32 p_qxpfx_attack_gun_shell_pre();
f32 p_qxpfx_attack_gun_shell();

// The ground punch's ring: it grows by 0.2 a tick and fades from 2.5 to its greatest size (6.0
// with the follow-up, which releases one smaller ring as it starts fading, else 4.0).
struct hexmorblast_data {
    qxhdr header;
    qxitem fighter;
    qxitem model;
    f32 s;
    f32 greatest;
    f32 fade_start;
    f32 step;
    s32 alpha_step;
    s32 fades;
    s32 follow_up;
};
qxproc* start_hexmorblast(qxobj* fighter, const RwV3d* scale, s32 follow_up, f32 size);
f32 p_hexmorblast();

void qxpfx_spawnupdate_attack_gun_tracer(pfx_instance* inst);
void qxpfx_spawnupdate_attack_gun_muzzle_flash(pfx_instance* inst);
void qxpfx_spawnupdate_attack_gun_shell(pfx_instance* inst);
void qxpfx_spawnupdate_attack_hexmorblast_trail(pfx_instance* inst);
void qxpfx_spawnupdate_attack_fz_glow(pfx_instance* inst);
void qxpfx_spawnupdate_attack_kiss_of_death(pfx_instance* inst);
void qxpfx_spawnupdate_attack_irbeth_heart(pfx_instance* inst);
void qxpfx_spawnupdate_qz_irbeth_vomit(pfx_instance* inst);
void qxpfx_spawnupdate_qz_irbeth_vomit_chunks(pfx_instance* inst);

extern RwV3d* attack_gun_tracer_vel_cube;
extern pfx_reg_table table_attack_hexmorblast_trail_size;
extern pfx_reg_table table_attack_hexmorblast_trail_alpha;
extern pfx_reg_table table_attack_fz_glow_size;
extern pfx_reg_table table_attack_fz_glow_alpha;
extern pfx_reg_table table_attack_kiss_pinkdust_size;
extern pfx_reg_table table_attack_kiss_pinkdust_alpha;
void qxpfx_init_attack_gun_tracer();
void qxpfx_init_attack_hexmorblast_trail();
void qxpfx_init_attack_fz_glow();
void qxpfx_init_attack_kiss_pinkdust();

// The fighters' set-ups build their tables; the clean-up hooks of their rows free them.
void init_pfx_hexmor();
void init_pfx_vostik();
void init_pfx_irbeth();
void init_pfx_fz();

// ---- script effects ----

inline constexpr s32 PELM_FUNCTIONS = 16;
inline constexpr s32 YZU_ICE_CRACK_SMALL = 55;
inline constexpr s32 YZU_ICE_CRACK_LARGE = 56;
inline constexpr s32 YZU_ATTRACT_ICE_MAGIC = 41;
inline constexpr s32 ICE_ARENA = 6;

using pelm_fn = void (*)();
extern const pelm_fn pelm_func_tbl[PELM_FUNCTIONS];
// Entry n of pelm_func_tbl on the running fighter; nothing outside 0 to 15.
void pelm_function(s32 n);
// Row 0's builder: only names the effect.
void qxpfx_spawnupdate_yzu_bug_hunt(pfx_instance* inst);
