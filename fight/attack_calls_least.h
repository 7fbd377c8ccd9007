#pragma once
// What the attack dispatch calls of later fight code before it exists, plainly minimal: the
// fighters' special moves (each ends at once through the common move exit).
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "platform/os/OSTypes.h"

// Special moves.
f32 throw_spear();
f32 hexmor_fire_gun();
f32 blind_esp_push();
f32 blind_esp_throw();
f32 pelskor_spin();
f32 pelskor_slice_and_dice();
f32 dorvek_stomp();
f32 super_slide();
f32 the_whip_switch();
f32 throw_iceball();
f32 volkrash_shaker();
f32 vrego_ball();
f32 vrego_eye_laser2();
