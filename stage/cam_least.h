#pragma once
// The camera programs the fight needs before the intro, victory and attract shots exist, plainly
// minimal: the round intro reports done at once, the attract camera is the fight camera and the
// end-of-round shot is always done.
#include "stage/cam.h"

f32 p_intro_camera();
f32 p_attract_camera();
void skip_camera_intro();
u32 intro_done();
u32 end_round_camera_done();
