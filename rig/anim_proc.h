#pragma once
// Animation processes: tiny-stack processes that each own one animation player, and the
// operations that start an animation on a player, outright or cross-faded from what plays.
#include "rig/qx_anim.h"

struct qxpdata_plyr;

inline constexpr u32 PID_ANIM = 0x5002;
inline constexpr s32 PRIORITY_ANIM = 10;
inline constexpr s32 PRIORITY_ANIM2 = 11;
inline constexpr s32 PRIORITY_POSE_ANIM = 12; // hand and face poses

// Set by an animation process's hooks while it runs, 0 otherwise.
extern qxpdata_anim* anim_pdata;
extern qxobj* anim_obj;

// The process (and its new player through out), or 0 with 0 through out. The caller fills the
// player's obj and plyr.
qxproc* create_qxproc_anim(u32 pid, qxproc_code routine, qxpdata_anim** out);
qxproc* create_qxproc_anim2(u32 pid, qxproc_code routine, qxpdata_anim** out);
qxproc* create_qxproc_face_anim(u32 pid, qxproc_code routine, qxpdata_anim** out);
qxproc* create_qxproc_hand_anim(u32 pid, qxproc_code routine, qxpdata_anim** out);

void pw_anim(qxproc* proc);
void ps_anim(qxproc* proc);

f32 p_animate();
f32 p_animate2();
f32 p_anim_idle();
f32 p_anim_reset_weight_idle();

// Outright, from frame 0 or frame: 1 when anim already was the current animation, 0 when it was
// not, when it is 0, or when its key cursors could not be had (then nothing changes).
s32 set_anim_script(qxpdata_anim* p, const qxa_hdr* anim, u32 flags);
s32 set_anim_script_frame(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 frame);
// Cross-faded at blend_rate per tick: 1; 0 for a null anim or no key cursors (nothing changes).
// On a player without a current animation, set_anim_script and its result.
s32 transition_to_anim_script(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 blend_rate);
s32 transition_to_anim_script_frame(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 blend_rate,
                                    f32 frame);

// The key cursors of a new current animation: the array grown to its channel count, the
// current cursors moved to the previous half, the current half at the first keys. 1, or 0 when
// the array cannot grow (nothing changed).
s32 anim_key_cursors(qxpdata_anim* p, const qxa_hdr* anim);
// The previous half at the first keys of prev's animation.
void anim_reset_prev_cursors(qxpdata_anim* p);
