#pragma once
// The native reaction routines before their own code exists, plainly minimal: each staggers the
// victim with the shared animation its reaction starts with and goes back to the stance through
// the common exit, or falls and gets up; the block reactions play the guard's blocked hit. The
// counter catch holds, releases and recovers as its timings say. Also what the dispatch asks of
// the boss's reaction remapping (the identity).
#include "platform/os/OSTypes.h"

f32 r_gut3_onbutt();
f32 r_gut3_onfeet();
f32 r_gut3_onfeet_hard();
f32 r_gut1a_comboslow();
f32 r_chest2_comboend();
f32 r_chest2_stumble();
f32 r_chest2_separate();
f32 r_chest2_stumble_shake();
f32 r_face1a();
f32 r_face1_combo();
f32 r_face1_comboslow();
f32 r_face2a();
f32 r_face2_spin();
f32 r_face2_crack();
f32 r_face3_onback();
f32 r_feet1a();
f32 r_feet3_swept_out();
f32 r_feet3_sweptin_rev();
f32 r_feet3_sweptout_rev();
f32 r_feet3_swept_in();
f32 r_head3_onback();
f32 r_head3_onbutt();
f32 r_chin3a();
f32 r_chin3b();
f32 r_sidehead3_spin();
f32 r_sidehead3_dive();
f32 r_sidehead3_dive_opposite();
f32 r_null();
f32 r_volkrash_iceball();
f32 r_iceball_reversal();
f32 r_vezhrak_spear_1();
f32 r_vezhrak_spear_2();
f32 r_throw();
f32 r_esp1_A();
f32 r_esp1_B();
f32 r_esp1_C();
f32 r_hexmor_piston_lo();
f32 r_hexmor_piston_hi();
f32 r_summon_flames();
f32 r_hulvoth_slam();
f32 r_vrego_eye_laser();
f32 r_dorvek_stomp();
f32 r_judo_throw1();
f32 r_counter_catch_med();
f32 r_counter_caught_abort();
f32 r_okthar_shocker_fall();
f32 r_uzgrath_breath();
f32 r_pelskor_blade();
f32 r_post_surf_throw();
f32 r_fan_lift();
f32 r_uzgrath_separate();
f32 r_soul_steal();
f32 r_enough_air_already();
f32 r_hit_airborn1();
f32 r_block_hit_p1();
f32 r_block_hit_p3();
f32 r_block_hit_p5();
f32 r_block_hit_by_uzgrath();
f32 r_block_hit_projectile();

// The caught attacker of a counter, in its own process (exit_param_1 the caught region).
f32 j_counter_caught();

// The boss's reaction for reaction n: n itself.
s32 remap_reaction(s32 n);

// The running fighter back to its normal size: no power-up grows it yet.
void plyr_normal_size();
