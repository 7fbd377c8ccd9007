#pragma once
// Pose evaluation: an animation player's current animation and, while a cross-fade runs, its
// previous one, sampled at their frames and written into the bones of the animated object and
// of the objects its fighter carries. Several players write one bone in a tick: each bone keeps
// the weight written so far in the tick, the first write sets it outright and later ones blend
// in by weight.
#include "rig/qx_anim.h"

// The seek of one channel's keys (animation channels and morph scripts alike).
struct key_seek_state {
    f32 frame;       // sought
    const u8* first; // the channel's first key, taken as frame 0
    const u8* last;  // its last key
    u32 stride;      // bytes from key to key
    u16 (*frame_of)(const u8* key);
    const u8* before; // the key at or before the frame, and its frame
    f32 frame_before;
    const u8* after; // the key at or after it, and its frame
    f32 frame_after;
};
extern key_seek_state key_seek;

// From the cursor key to the sought frame; the new cursor. Never leaves the channel: past its
// last key both results are the last key, before its first both are the first.
const u8* find_frame(const u8* cursor);

// Decodes a kind-2 key with the flip factor of the object being written; returns the yaw.
f32 unpack_yquat96_frame(const u8* key, RtQuat* out);

// Half a turn about the vertical axis.
extern const RtQuat qy180;

// move_object 1 lets the current animation's root motion move the object (the previous one's
// always does). Returns the current slot's play-mode result (1 nothing happened, 0 wrapped,
// ended or called back); 1 when the object is gone.
s32 pose_anim(qxpdata_anim* p, s32 move_object);

// The routine a pose process is switched to by a pose-switch channel.
f32 p_pose_handanim();

// The sizes of the shared hand-pose table and a fighter's face-pose table, and the pose
// channels' bone numbers.
inline constexpr u32 HAND_POSES = 50;
inline constexpr u32 FACE_POSES = 11;
inline constexpr u32 POSE_CHANNEL_FACE = 16;
inline constexpr u32 POSE_CHANNEL_LEFT_HAND = 24;
inline constexpr u32 POSE_CHANNEL_RIGHT_HAND = 25;
