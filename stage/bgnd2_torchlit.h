#pragma once
// The torch-lit arenas (the academy, the fortress, the palace and the lair) and the staggered
// flames they share with the sea temple's outer scenery.
#include "platform/os/OSTypes.h"
#include "rig/morph.h"

struct qxobj;

struct bgnd_flame_row {
    u32 part_id;
    u32 art; // animated-texture block
    const char* texture;
};

// Draw settings of a flame part, applied before or after its texture is replaced.
struct bgnd_flame_style {
    u8 motion_flags;
    u8 render_flags;
    bool after; // set after the texture is replaced
};

// Row i of n gets frame trunc(frame count / n) x i and rate base_rate + 0.05 i, so that the
// flames of one arena never flicker in step. A row whose part is missing is skipped; a row
// whose texture cannot be replaced keeps its draw settings and gets no frame or rate.
void start_staggered_flames(qxobj* obj, const bgnd_flame_row* rows, s32 n, f32 base_rate,
                            const bgnd_flame_style& style);

extern const bgnd_flame_row cv_bgnd_data[4];
extern const bgnd_flame_row vf_bgnd_data[8];
extern const bgnd_flame_row hp_bgnd_data[6];
struct lair_torch_row {
    s32 start_frame;
    const char* texture;
};
extern const lair_torch_row torch_info[11];
extern const u32 holmvar_transl_data[12];

extern const morph_script canvass_banner_script;
extern const morph_script seabeast_water_script;
extern const morph_script fortress_banner_script;
extern const morph_script holmvar_banner_script;
