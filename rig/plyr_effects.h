#pragma once
// Effects on a fighter's object and skeleton: head tracking toward the opponent, the
// reflection copy that follows the skeleton (mirrored across the floor by mirror_guy, declared
// with the fighter record), and fighter 10's energy aura.
#include "kernel/qx_proc.h"

struct qxobj;
struct qxpdata_plyr;
struct bone_map;
struct ani_texture_control;

inline constexpr s32 PRIORITY_HEADTRACKING = 18;
inline constexpr s32 PRIORITY_REFLECTION = 36;
inline constexpr s32 HEAD_BONE = 16;
inline constexpr s32 HEAD_PARENT_BONE = 13;
inline constexpr s32 CHEST_BONE = 9;
inline constexpr u32 OID_AURA = 0x500D;
inline constexpr u32 PID_AURA = 0x5025;
inline constexpr u32 PID_AURA_TEXTURES = 0x5026;

struct qxpdata_headtracking {
    qxhdr header;
    qxobj* obj;
    qxpdata_plyr* record;
    f32 pitch; // last applied
    f32 yaw;
    f32 weight; // 0 animation only, 1 tracking only
};
extern qxpdata_headtracking* pdata_headtracking;

struct qxpdata_reflection {
    qxhdr header;
    qxitem obj;
    qxitem copy;
    qxpdata_plyr* record;
    const bone_map* map;
};

inline constexpr s32 AURA_MAX_TEXTURES = 7;
struct aura_texture {
    f32 frame;
    f32 rate;
    f32 wait;
};
struct qxpdata_aura_textures {
    qxhdr header;
    qxitem aura;
    f32 last_frame;
    s32 count;
    ani_texture_control* control[AURA_MAX_TEXTURES];
    aura_texture tex[AURA_MAX_TEXTURES];
};

extern const s32* const okthor_energy_bones;
extern const bone_map okthorenergy_bones_map;

qxproc* create_qxproc_headtracking(u32 pid, qxobj* obj, qxpdata_plyr* record);
void trackhead_prewake(qxproc* proc);
void trackhead_postsleep(qxproc* proc);
f32 p_plyr_head_tracking();

qxproc* create_shadow_proc(u32 pid, qxpdata_plyr* record, qxobj* obj, qxobj* copy,
                           const bone_map* map);
f32 p_shadow_obj();

void start_okthor_energy(qxobj* obj);
f32 p_okthor_energy();
f32 p_okthor_energy_ani();
