#pragma once
// Bone matchers: a process per matcher that keeps one bone of object B on a bone of object A,
// moving object B (or both, in a share) to close the gap between the two bone points, easing in
// over a number of ticks.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RtQuat.h"

struct qxobj;

inline constexpr u32 PID_BONE_MATCHER = 0x500F;
inline constexpr s32 PRIORITY_BONE_MATCHER = 19;

// flags
inline constexpr u8 BM_HOLD = 0x80;          // does nothing this tick
inline constexpr u8 BM_FRAME_LIKE_A = 0x40;  // object B's frame rotation = bone A's world rotation
inline constexpr u8 BM_AUX_LIKE_A = 0x20;    // aux_sobj's frame rotation = bone A's world rotation
inline constexpr u8 BM_KEEP_ROT_B = 0x10;    // bone B's object-space rotation left alone
inline constexpr u8 BM_ANGLES_OF_A = 0x08;   // object B's angles = object A's
inline constexpr u8 BM_ANGLES_FACING = 0x04; // the same, yaw plus pi
inline constexpr u8 BM_SHARE_ENDS = 0x02;    // share 0 once the ease-in has run out
inline constexpr u8 BM_EASE_TO_A = 0x01;     // ease bone B toward bone A when not animated
// flags2
inline constexpr u8 BM_IGNORE_A_MIRROR = 0x80;
inline constexpr u8 BM_COPY_A_MIRROR = 0x40;

struct bone_matcher {
    qxhdr header;
    u8 flags;
    u8 flags2;
    f32 share; // of each correction taken by object A
    qxitem obj_a;
    u32 bone_a;
    RwV3d offset_a; // in bone A's frame
    qxitem obj_b;
    qxitem aux_sobj;
    u32 bone_b;
    RwV3d offset_b; // in bone B's frame
    f32 ticks_left;
    RwMatrix rot_b; // rotation rows and flag word; pos unused
    RwMatrix rot_b_mirrored;
    RtQuat q_b;
    RwV3d offset_b_target;
    RtQuat q_b_mirrored;
    RwV3d offset_b_target_mirrored;
};

// Half a turn about z, the angles of a mirrored rotation.
extern const RwV3d ani_flip_angs;

// The record of a new matcher process, or 0. The starter sets offsets, flags, share, targets
// and aux_sobj. Bone indices without a bone with a matrix are kept, but the matcher holds while
// either bone it would use is not one.
bone_matcher* start_bone_matcher(qxobj* obj_a, u32 bone_a, qxobj* obj_b, u32 bone_b, f32 ticks);
f32 p_bone_matcher();
