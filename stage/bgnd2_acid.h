#pragma once
// The acid bath: four statues that vomit acid on the fighters who step onto the spots before
// them, the stream's shared state that the stream and splash effects read and clear, and the
// bath's ambience.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"

struct buddah_row {
    RwV3d emitter; // where the stream leaves the statue's mouth
    RwV3d point_a; // the two trigger spots before the statue
    RwV3d point_b;
    f32 angle; // the turn of every splat of this statue's pool, radians
    s32 live; // 1 while this statue's stream runs
};
inline constexpr s32 NUM_BUDDAHS = 4;
extern buddah_row buddah_positions[NUM_BUDDAHS];
// 1 while a stream runs; 1 from a stream's start until its splash has died out.
extern s32 b_buddah_barfing;
extern s32 b_buddah_splatting;
// The stream effect while it lives.
extern qxitem buddah_barf_item;
extern const s32 ab_sobj_offset_list[12];

inline constexpr f32 BUDDAH_TRIGGER_RADIUS = 1.5f;
inline constexpr f32 BUDDAH_WARNING_RADIUS = 3.0f;
inline constexpr f32 BUDDAH_BURN = 0.005f;
inline constexpr f32 BUDDAH_STREAM_TICKS = 180.0f;

f32 p_belly_scroll_uv();
f32 p_buddah_vomit_ctrl();
f32 p_acidbath_sounds_pre();
f32 p_acidbath_sounds();
