#pragma once
// The reaction dispatch: one routine decides what a connecting attack does to its victim
// (blocked or not, life lost, counters and locks, the reaction it plays) and restarts the
// victim's main process in that reaction. The reactions are rows of one 200-row table shared
// by all fighters; a row names a native reaction routine (by id, through one dispatch table),
// a function of the shared reactions script or a function of the victim's own style script.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 NUM_REACTIONS = 200;

// What runs the reaction (reaction_entry::kind).
inline constexpr u32 REACTION_STYLE_SCRIPT = 0;
inline constexpr u32 REACTION_NATIVE = 1;
inline constexpr u32 REACTION_SHARED_SCRIPT = 3;

// Row flags.
inline constexpr u32 RF_GROUND_MOVE = 0x01;
inline constexpr u32 RF_AIR_MOVE = 0x02;
inline constexpr u32 RF_3D_MOVE = 0x04;
inline constexpr u32 RF_UNBLOCKABLE = 0x08;
inline constexpr u32 RF_KEEP_IN_AIR = 0x10;

// Block levels with their own block reaction.
inline constexpr u32 BLOCK_LEVEL_PROJECTILE = 100;

// The native reaction routines, as the table and the dispatch name them.
enum reaction_routine : u32 {
    RR_ZZZZZZZ,
    RR_GUT3_ONBUTT,
    RR_GUT3_ONFEET,
    RR_GUT3_ONFEET_HARD,
    RR_GUT1A_COMBOSLOW,
    RR_CHEST2_COMBOEND,
    RR_CHEST2_STUMBLE,
    RR_CHEST2_SEPARATE,
    RR_CHEST2_STUMBLE_SHAKE,
    RR_FACE1A,
    RR_FACE1_COMBO,
    RR_FACE1_COMBOSLOW,
    RR_FACE2A,
    RR_FACE2_SPIN,
    RR_FACE2_CRACK,
    RR_FACE3_ONBACK,
    RR_FEET1A,
    RR_FEET3_SWEPT_OUT,
    RR_FEET3_SWEPTIN_REV,
    RR_FEET3_SWEPTOUT_REV,
    RR_FEET3_SWEPT_IN,
    RR_HEAD3_ONBACK,
    RR_HEAD3_ONBUTT,
    RR_CHIN3A,
    RR_CHIN3B,
    RR_SIDEHEAD3_SPIN,
    RR_SIDEHEAD3_DIVE,
    RR_SIDEHEAD3_DIVE_OPPOSITE,
    RR_NULL,
    RR_VOLKRASH_ICEBALL,
    RR_ICEBALL_REVERSAL,
    RR_VEZHRAK_SPEAR_1,
    RR_VEZHRAK_SPEAR_2,
    RR_THROW,
    RR_ESP1_A,
    RR_ESP1_B,
    RR_ESP1_C,
    RR_HEXMOR_PISTON_LO,
    RR_HEXMOR_PISTON_HI,
    RR_SUMMON_FLAMES,
    RR_HULVOTH_SLAM,
    RR_VREGO_EYE_LASER,
    RR_DORVEK_STOMP,
    RR_JUDO_THROW1,
    RR_COUNTER_CATCH_MED,
    RR_COUNTER_CAUGHT_ABORT,
    RR_OKTHAR_SHOCKER_FALL,
    RR_UZGRATH_BREATH,
    RR_PELSKOR_BLADE,
    RR_POST_SURF_THROW,
    RR_FAN_LIFT,
    RR_UZGRATH_SEPARATE,
    RR_SOUL_STEAL,
    // Chosen by the dispatch itself, never named by a row.
    RR_ENOUGH_AIR_ALREADY,
    RR_HIT_AIRBORN1,
    RR_BLOCK_HIT_P1,
    RR_BLOCK_HIT_P3,
    RR_BLOCK_HIT_P5,
    RR_BLOCK_HIT_BY_UZGRATH,
    RR_BLOCK_HIT_PROJECTILE,
    NUM_REACTION_ROUTINES
};

struct reaction_entry {
    u32 kind;
    u32 target; // a reaction_routine (native) or a script function number
    u32 block_level;
    u32 hit_type; // 0, 1 or 2: what an unblocked hit does to the victim's blocking locks
    u32 flags;    // RF_*
};
extern const reaction_entry tbl_xfer_addresses[NUM_REACTIONS];

// The process routine of a native reaction (0 outside the ids).
qxproc_code reaction_routine_code(u32 id);
const char* reaction_routine_name(u32 id);

// Applies reaction n with the height class and damage to the running fighter's opponent (from a
// fighter's process, a bomb's, or a spear's or projectile's whose context names the victim as
// the opponent). 0 when the computer opponent's reaction block stopped it, or when n is outside
// the table (refused with a message, neither fighter touched); else 1.
s32 reaction_xfer_him(s32 n, s32 height_class, f32 damage);
// While the opponent's block is locked: the reaction without damage and without counting a hit.
s32 reaction_xfer_him_nohit(s32 n);

// Life loss without a reaction, of the opponent, the running fighter, player 1 or player 2.
void damage_him(f32 amount);
void damage_me(f32 amount);
void damage_p1(f32 amount);
void damage_p2(f32 amount);

// Process routines a reaction starts: function reaction_function of the shared reactions script
// or of the victim's active style script, and the still reaction.
f32 r_call_script_function();
f32 r_call_player_script_function();
f32 r_ZZZZZZZ();


// ---- The native reaction routines (process routines of the victim's main process).

// Staggers: the victim stays on its feet and blends back to its stance.
f32 r_face1a();
f32 r_face1_combo();
f32 r_face1_comboslow();
f32 r_face2a();
f32 r_face2_spin();
f32 r_face2_crack();
f32 r_feet1a();
f32 r_gut1a_comboslow();
f32 r_gut3_onfeet();
f32 r_gut3_onfeet_hard();
f32 r_chest2_stumble();
f32 r_chest2_stumble_shake();
f32 r_chest2_comboend();
f32 r_chest2_separate();
f32 r_uzgrath_separate();
f32 r_hexmor_piston_hi();
f32 r_hexmor_piston_lo();
f32 r_null();
// Launches and falls, handed to a get-up.
f32 r_face3_onback();
f32 r_chin3a();
f32 r_chin3b();
f32 r_head3_onback();
f32 r_head3_onbutt();
f32 r_gut3_onbutt();
f32 r_sidehead3_dive();
f32 r_sidehead3_dive_opposite();
// Lands on its feet: the launch at vertical_speed under gravity sets the animation's rate so
// that frame 27 falls on the landing tick.
f32 r_sidehead3_spin();
void sidehead3_spin_launch(f32 vertical_speed, f32 gravity);
// Leg sweeps.
f32 r_feet3_sweptout_rev();
f32 r_feet3_sweptin_rev();
f32 r_feet3_swept_in();
f32 r_feet3_swept_out();
// Hits in the air, chosen by the dispatch for an airborne victim.
f32 r_hit_airborn1();
f32 r_enough_air_already();
// The slam into a wall, started by the wall monitor for a fighter in state 0x0602: a human
// escapes along the wall with up or down before frame 23, a computer always.
f32 r_hit_wall();
// Throw landings.
f32 r_throw();
f32 r_judo_throw1();
f32 r_post_surf_throw();

// Block reactions and their common tail, back into the right guard.
f32 r_block_hit_p1();
f32 r_block_hit_p3();
f32 r_block_hit_p5();
f32 r_block_hit_by_uzgrath();
f32 r_block_hit_projectile();
f32 j_block_common_reaction();

// The counter: the reverser holds the caught attacker 90 ticks; the attacker, in its own
// process (exit_param_1 the caught region), waits on the hold and recovers.
f32 r_counter_catch_med();
f32 j_counter_caught();
f32 r_counter_caught_abort();

// Reactions to particular special moves.
f32 r_uzgrath_breath();
f32 r_uzgrath_breath_bounce();
f32 r_volkrash_iceball();
f32 r_iceball_reversal();
f32 r_pelskor_blade();
f32 r_dorvek_stomp();
f32 r_soul_steal();
f32 r_hulvoth_slam();
f32 r_fan_lift();
f32 r_esp1_A();
f32 r_esp1_B();
f32 r_esp1_C();
f32 r_summon_flames();
f32 r_vrego_eye_laser();
f32 r_vezhrak_spear_1();
f32 r_vezhrak_spear_2();
f32 r_okthar_shocker_fall();
