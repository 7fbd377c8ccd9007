#pragma once
// Where the fighter shadows find their fields of a fighter record: the shadow raster, its blur
// scratch, its texture and the shadow-box object, and the weapons with their reflections.
#include "kernel/qx_struct.h"

struct qxobj;
struct qxpdata_plyr;
struct RwRaster;
struct RwTexture;

// Pointers to the record's fields.
struct plyr_shadow_parts {
    RwRaster** shadow_raster;
    RwRaster** blur_scratch;
    RwTexture** shadow_texture;
    qxobj** shadow_box;
    // Weapon 1, weapon 2 and the auxiliary weapon, each with its floor reflection.
    qxitem* weapon[3];
    qxitem* weapon_reflection[3];
};

// Fills out with the record's fields; 0 for no record.
s32 plyr_shadow_parts_of(qxpdata_plyr* record, plyr_shadow_parts* out);
