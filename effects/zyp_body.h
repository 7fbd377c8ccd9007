#pragma once
// Body effects of the finishing moves: bones grown or shrunk over time, fighter 20's jump arc
// over his victim with its hop, and the charring that blackens a victim under a light of his
// own. Coroutine processes at priority 27 with small data records; no particles.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"
#include "render/light.h"

struct qxobj;
struct qxpdata_plyr;
struct RpLight;

inline constexpr u32 PID_BONE_STRETCHER = 0x810C;
inline constexpr u32 PID_DRUNKEN_JUMP_ARC = 0x810B;
inline constexpr u32 PID_CHARRED_LIGHT_P1 = 0x2039;
inline constexpr u32 PID_CHARRED_LIGHT_P2 = 0x203A;
inline constexpr s32 PRIORITY_BODY_FX = 27;
inline constexpr f32 BONE_STRETCH_FLOOR = 0.001f;
inline constexpr f32 DRUNKEN_HOP_GRAVITY = 0.006f;
inline constexpr u32 ART_CHARRED_SKIN = 0x80B10017u;
inline constexpr u32 CHARRED_STEPS = 10;

// One entry of a stretch list; a list ends at the first negative bone.
struct bone_stretch {
    s32 bone;
    RwV3d growth; // per tick
};

struct bone_stretcher_pdata {
    qxhdr header;
    qxitem obj; // qxobj
    s32 ticks;
    const bone_stretch* list; // the caller's, read while the stretch runs
};

struct drunken_jump_arc_pdata {
    qxhdr header;
    qxitem obj; // qxobj
    RwV3d start;
    RwV3d end; // the opponent's x and z, y 0.2
    s32 arc_ticks;
    s32 hop_ticks;
};

struct charred_light_pdata {
    qxhdr header;
    qxitem* light;  // the fighter's freeze light handle
    qxobj* obj;
    qxpdata_plyr* record;
    s32 step;
    f32 ticks; // of the whole darkening
};

extern RwRGBAReal charred_color_array[CHARRED_STEPS];
extern const light_def plyr_charred_light;
extern RpLight* charred_light_ptr;

qxproc* start_bone_stretcher(qxobj* obj, const bone_stretch* list, s32 ticks);
f32 p_bone_stretcher();
drunken_jump_arc_pdata* start_drunken_jump_arc(s32 arc_ticks, s32 hop_ticks);
f32 p_drunken_jump_arc();
// The arc's point after t of A ticks (y from the start's height), for the arc's own steps.
RwV3d drunken_jump_arc_point(const drunken_jump_arc_pdata* d, f32 t);
void char_player(f32 ticks);
void fill_charred_color_array();
f32 p_charred_light_pointer();
f32 p_charred_light();
// The step timer both players' charring lights share, back to 0 (at program start).
void reset_charred_light_timer();
