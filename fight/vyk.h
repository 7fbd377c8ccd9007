#pragma once
// The per-fighter move callbacks: a fixed table of native actions that command scripts (through
// one script function), the native special moves, two reactions and the computer opponent's
// reversal call by index. Each runs in the calling fighter's process on the active-fighter
// context; several wait tick by tick, and the caller goes on only when they return.
#include "platform/os/OSTypes.h"

inline constexpr s32 NUM_VYK_FUNCTIONS = 53;
using vyk_function = void (*)();
extern const vyk_function vyk_function_pointers[NUM_VYK_FUNCTIONS];

// Runs callback n. An n outside the table is refused (reported the first time).
void vyk_call(s32 n);

// A cylinder of the radius and length from the running fighter along its facing against the
// opponent's body; on contact the quest is told of the hit, the collision is made and 1 is
// returned, else 0.
s32 player_area_collision_check(f32 radius, f32 length);
// The same cylinder without the quest and the collision flag: 1 on contact.
s32 cylinder_ahead_touches(f32 radius, f32 length);
// The quest's hit or miss report for the running fighter's side.
void trial_hit_mine();
void trial_miss_mine();
// Ends the running fighter's push (its companion process, unless it is the one running) and
// stops its object: no velocity, no gravity.
void stop_my_push();

// The callbacks, by entry.
void tremor_collision_check();
void vezhrak_summon_read();
void vezhrak_summon_collide();
void blind_hulvoth_scan();
void break_point();
void gozram_rope_out_L();
void gozram_rope_out_R();
void gozram_rope_in_L();
void gozram_rope_in_R();
void auto_ani_on();
void zogmar_roll_scan();
void taunt_raise_my_life_bar();
void yrvan_kazdel_zap_close();
void keshult_zap();
void fatman_zap();
void vespgirl_spit();
void zogmar_spit_vyk();
void weskagholan_zap_vyk();
void vostik_vromp_vyk();
void ulvent_zap_vyk();
void gut_tumble_air_check();
void impale_him();
void volkrashette_zap();
void throw_fans();
void fan_lift_collision();
void fan_lift_prep();
void wait_for_backland();
void yrvan_forward_zap_call();
void yrvan_kazdel_zap_far();
void volkrash_propell_collision();
void torch_propell_collision();
void random_ulvent_taunt();
void random_hexmor_taunt();
void hexmor_heads_up();
void hexmor_throwing();
void hexmor_ending_combo_run();
void hexmor_reversaling();
void pzk_door_open();
void pzk_door_close();
void soul_steal_scan();
void vezhrak_voice_call();
void drift_downwards();
void keshult_quake_check();
void temp_vomit();
