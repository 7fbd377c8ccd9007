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

