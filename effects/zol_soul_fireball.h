#pragma once
// Fighter 2's soul steal and fire balls (the fire-ball members also dress fighter 22's ball).
//
// The soul steal (effect id 31, run in the victim's context): glows leave the victim's skeleton
// and home on the thief's hands (bones 24 and 25); the first one to arrive starts the soul absorb
// on the thief, glows that spread from his hands inward along two bone chains.
//
// The fire ball: a trail of still flames behind the ball with embers drifting off it, and at the
// hit an explosion of flames and a burst of sparks at the victim, each on a frame object of its
// own that is destroyed when it ends.
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 SOUL_STEAL_ID = 0xA045;
inline constexpr u32 SOUL_ABSORB_ID = 0xA046;
inline constexpr u32 FIRE_BALL_TRAIL_ID = 0xA035;
inline constexpr u32 FIRE_BALL_EMBERS_ID = 0xA039;
inline constexpr u32 FIRE_BALL_EXPLODE_ID = 0xA038; // the explosion and the sparks

// The thief's shared art.
inline constexpr u32 SOUL_STEAL_ART = 0x808C0016;
inline constexpr u32 SOUL_ABSORB_ART = 0x808C0015;

// The absorb's bone chains: two chains of five segments, index chain x 5 + segment.
inline constexpr s32 SOUL_ABSORB_CHAINS = 2;
inline constexpr s32 SOUL_ABSORB_SEGMENTS = 5;
extern const s32 soul_absorb_start_bone_id[SOUL_ABSORB_CHAINS * SOUL_ABSORB_SEGMENTS];
extern const s32 soul_absorb_end_bone_id[SOUL_ABSORB_CHAINS * SOUL_ABSORB_SEGMENTS];

// Effect id 31: plyr_obj is the victim, the other fighter the thief.
void start_yrvan_soul_steal();
f32 pfx_yrvan_soul_steal();
f32 pfx_yrvan_soul_absorb();

// From the fire ball's launch and hit, with plyr_obj the thrower; art is the ball's flame sheet
// in the thrower's shared art.
void start_yrvan_fire_ball_trail(qxobj* proj, u32 art);
void start_yrvan_fire_ball_explode(qxobj* proj, u32 art);
f32 pfx_yrvan_fire_ball_trail();
f32 pfx_yrvan_fire_ball_embers();
f32 pfx_yrvan_fire_ball_explode();
f32 pfx_yrvan_fire_ball_explode_sparkies();
