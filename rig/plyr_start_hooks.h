#pragma once
// The costumes' start hooks: what each fighter brings beyond its model when it starts (a weapon
// at rest, a bone-attached object, lights, animated textures, its effects' set-ups), run once
// with the active fighter context set to the new fighter. The hooks themselves are declared by
// rig/plyr_hooks.h from the fighter table.
#include "kernel/qx_struct.h"
#include "render/light.h"

struct qxobj;
struct RpLight;

// Fighter 22's lights: the normal pair and the variant's pair.
extern const light_def torchguy_ambient_light;
extern const light_def torchguy_direct_light;
extern const light_def ap_torchguy_ambient_light;
extern const light_def ap_torchguy_direct_light;
extern const light_def* const torchguy_lights[];
extern const light_def* const ap_torchguy_lights[];

extern f32 brownian_motion_speed;
extern f32 brownian_motion_range;

inline constexpr u32 PID_TORCH_FLICKER = 0x9011;
inline constexpr s32 PRIORITY_TORCH_FLICKER = 27;
inline constexpr u32 OID_HEART = 0x5007;
inline constexpr u32 OID_EYE = 0x5006;
inline constexpr u32 ART_HEART = 0x80A50005;
inline constexpr u32 ART_EYE = 0x80E80005;
inline constexpr u32 TORCH_TEXTURE_SECTION = 0x80E9;

struct qxpdata_torch_flicker {
    qxhdr header;
    RpLight* light;
    u32 variant;
    f32 phase; // radians, kept in [0, 2pi]
};
f32 p_torchguylight_proc();

// The one-bone tag list of the bone-attached objects.
extern const s32 null_bones[];
void start_vostik_heart();
void start_vrego_eye();

// Routines of an extra animation player: pose the animation plyr_spawn_anim left in the player
// for 11 ticks.
f32 p_animate_weapon_rest();
f32 p_animate_weapon_rest_lp();
