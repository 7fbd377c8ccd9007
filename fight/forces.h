#pragma once
// The motion primitives that push a fighter (velocities along a facing, forces that die away,
// the wall-slam watch), move sounds, the damage a fighter takes and deals (the damage multiplier
// and the timed power-up), and the controller queries of moves that branch on the stick or on a
// button pressed during the move. All act on the running fighter (rig/plyr.h).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;
struct scale_key;

inline constexpr u32 PID_FORCE_P1 = 0x1005;
inline constexpr u32 PID_FORCE_P2 = 0x1006;
inline constexpr u32 PID_WALL_MONITOR = 0x1008;
inline constexpr s32 PRIORITY_FORCE = 9;
inline constexpr s32 PRIORITY_WALL_MONITOR = 23; // right after the arena bounds

// The force process's data: the fighter it pushes, how long the push holds and how it dies away.
struct plyr_force_data {
    qxhdr header;
    qxitem obj;    // qxobj
    qxitem record; // qxpdata_plyr
    s32 delay;     // ticks the push holds undamped
    f32 decay;     // velocity factor per decaying tick
    s32 count;     // decaying ticks; outside 1..59 none
};
// The data of the force process that is running (0 outside it).
extern plyr_force_data* plyr_force_pdata;

// Motion. Angles are reduced to one turn the kernel's way before the sine and cosine.
f32 reduce_angle_20bit(f32 angle);
void myvel_my_angle_y(f32 angle, f32 speed_x, f32 speed_z);
void myvel_his_angle_y(f32 angle, f32 speed_x, f32 speed_z);
void myvel_his_angle_y_INOUT(f32 angle, f32 speed_x, f32 speed_z);
// A push along the facing (force_away: backward), held for delay ticks, then damped by decay
// over count ticks and stopped. It lives in the companion process, which a second push, the
// move set-up, the landing and stop_me end.
void force_forward(s32 delay, s32 count, f32 speed, f32 decay);
void force_away(s32 delay, s32 count, f32 speed, f32 decay);
void pw_plyr_force(qxproc* proc);
void ps_plyr_force(qxproc* proc);
f32 p_force_away();
void stop_me();
// Squared, without the root.
f32 xz_distance_between_players();
void wall_eligible_on();
void wall_eligible_off();
void create_wall_monitor();
f32 p_wall_monitor();

// Sounds.
void play_sound_1(u32 sound);
void play_sound_2(u32 sound_1, u32 sound_2);
// Called once a tick: the sound every n calls, the first call silent (exit_param_1 counts).
void play_sound_every_x_ticks(u32 sound, s32 n);

// Damage. Multipliers never fall below 0.01.
void adjust_my_damage_multiplier(f32 m);
void set_his_damage_multiplier(f32 m);
void adjust_his_damage_multiplier(f32 m);
// The timed power-up: 1 granted; 0 refused (sound 0x1B3) within its duration + 600 ticks.
s32 super_charge_me();
// Restarts the running fighter's scale process on the script from the object's current scale;
// without one, starts one when asked (its data record is kept in scale_proc).
void restart_scale_script(const scale_key* script, bool start_if_none);
// A scale key's flag word from its easing half-word as the key scripts are written.
constexpr u32 scale_key_flags(u16 easing) {
    return u32(easing) << 16;
}
extern const scale_key scale_script_chargeup[];
// The power-up's multiplier and duration in ticks for a fighter.
struct power_up {
    f32 multiplier;
    s32 duration;
};
power_up power_up_of(s32 fighter_id);
void disable_supercharge();
s32 get_his_attack_counter();
s32 was_i_hit_x_times(s32 n);

// Controller. All answer 0 for a computer-controlled fighter.
f32 which_way_is_towards();
// 0 neutral, 1 up, 2 down (0 while crouching, 0x0100), 3 toward, 4 away.
s32 my_joypad_state_5();
// 0 nothing, 1 left, 2 right, 3 up, 4 down, 5 down with left or right.
s32 my_pad_position();
s32 is_pad_towards();
s32 is_pad_away();
// A press of switch sw since the move started (the press that started it does not count).
s32 was_button_pressed(s32 sw);
s32 was_button_and_direction(s32 sw, s32 direction);
