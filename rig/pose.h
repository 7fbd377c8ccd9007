#pragma once
// Posing an animation player. Until the channels are sampled into the bones, a pose only applies
// the play modes and marks the player posed for the tick.
#include "rig/qx_anim.h"

// move_object 1 lets the current animation's root motion move the object. Returns the current
// slot's play-mode result (1 nothing happened, 0 wrapped, ended or called back); 1 when the
// object is gone.
s32 pose_anim(qxpdata_anim* p, s32 move_object);
