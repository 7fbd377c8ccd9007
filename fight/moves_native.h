#pragma once
// The fighters' special moves written as native routines: those that need loops, collision
// tests of their own or props the script vocabulary lacks. Each runs as the fighter's main
// process, is started as a special-move sequence's target (or by the computer opponent or the
// quest), and ends by continuing at a move exit; a hit may restart the process at any tick, so
// the spear and the eye laser have plain clean-up functions the reaction dispatch calls.
#include "platform/os/OSTypes.h"

struct qxa_hdr;

f32 pelskor_spin();
f32 the_whip_switch();
f32 volkrash_shaker();
f32 super_slide();
f32 throw_iceball();
f32 throw_spear();
f32 tug_in_spear();
f32 hexmor_fire_gun();
f32 blind_esp_throw();
f32 blind_esp_push();
f32 vrego_ball();
f32 vrego_eye_laser2();
f32 dorvek_stomp();

// The spear's wait for its report ends after this many ticks at the latest, as a miss.
inline constexpr s32 SPEAR_WAIT_TICKS = 300;
// Puts the running fighter's spear away when one is out.
void kill_spear();
// Destroys the running fighter's eye-laser beam and stops its sound.
void vrego_kill_eye_laser();

// Shared by the native moves (and the arm blade): entry n of the running fighter's own
// animation table, the quest's attack registration with a move code, and the common ends.
const qxa_hdr* my_own_anim(u32 n);
void register_my_special(s32 code);
// The common exits: into the stance over blend_ticks, or plainly through j_exit.
f32 exit_blend_in_x(f32 blend_ticks);
