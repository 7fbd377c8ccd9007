#pragma once
// Fighter 17's blood ball: a trail of blood behind the ball that now and then drops blood on the
// floor, and the burst of drops at the victim when it hits. Splats go through the blood system,
// with the thrower's kind-8 art, so they obey the gore level.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 BLOOD_BALL_TRAIL_ID = 0xA00D;
inline constexpr u32 BLOOD_BALL_BURST_ID = 0xA00E;
// The thrower's shared art the trail and the burst are drawn with.
inline constexpr u32 BLOOD_BALL_ART = 0x80D9000A;

// From the ball's launch: the trail follows the ball after a 5-tick delay.
void start_vamp_f_blood_ball_trail(qxobj* ball, qxpdata_plyr* thrower);
f32 pfx_vamp_f_blood_ball_trail_proc();
// From the ball's hit: one burst of drops at the victim's x and z and the ball's height.
void start_vamp_f_blood_ball_explode(qxobj* ball, qxobj* victim, qxpdata_plyr* thrower);
f32 pfx_vamp_f_blood_ball_explode();
