#pragma once
// The flames two fighters carry all fight: fighter 22's along the bones of his arms and legs,
// and fighter 0's rising from his head in his second costume. Tongues fade in, rise and fade
// out; none are born while the fighter is hidden or frozen, nor (head flames) while his head is
// hidden.
#include "platform/os/OSTypes.h"

inline constexpr u32 VEZHRAK_HEAD_FLAMES_ID = 0xA014;
inline constexpr u32 TORCH_LIMB_FLAMES_ID = 0xA015;

// The limb segments: set k's segment s runs from torch_start_bone_id[10k + s] to
// torch_end_bone_id[10k + s] with radius torch_radius_table[s].
inline constexpr s32 TORCH_SEGMENTS = 10;
extern const s32 torch_start_bone_id[2 * TORCH_SEGMENTS];
extern const s32 torch_end_bone_id[2 * TORCH_SEGMENTS];
extern const f32 torch_radius_table[TORCH_SEGMENTS];

// On the active fighter (his set-up hook).
void start_torch_flaming_limbs();
void start_vezhrak_head_flames();
f32 pfx_torch_flaming_limbs();
f32 pfx_vezhrak_head_flames();
