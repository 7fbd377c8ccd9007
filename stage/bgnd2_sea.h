#pragma once
// The two arenas on the water: the ship and the sea temple with its rowing oarsmen.
#include "platform/kit3d/rwcore.h"
#include "rig/morph.h"
#include "stage/bgnd2_torchlit.h"

struct oarsman_row {
    RwV3d pos;
    RwV3d ang;
    RwV3d scale;
};
extern const oarsman_row oarsman_data_table[4];
extern const s32 oarsman_bones[18];
extern const bgnd_flame_row sb_outer_bgnd_data[3];
inline constexpr u32 OARSMAN_ANIM = 33;

extern const morph_script ship_water_script;
extern const morph_script seabeast_banner1_script;
extern const morph_script seabeast_banner2_script;
extern const morph_script seabeast_ribbon_script;
