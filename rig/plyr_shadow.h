#pragma once
// What the fighter shadows keep in and read of a fighter record: the shadow raster, its blur
// scratch, its texture and the shadow-box object, and the weapons with their reflections. The
// least form until the fighter record carries these fields: a side table of two fighters keyed
// by the record.
#include "kernel/qx_struct.h"

struct qxobj;
struct qxpdata_plyr;
struct RwRaster;
struct RwTexture;

struct plyr_shadow_parts {
    RwRaster* shadow_raster;
    RwRaster* blur_scratch;
    RwTexture* shadow_texture;
    qxobj* shadow_box;
    // Weapon 1, weapon 2 and the auxiliary weapon, each with its floor reflection.
    qxitem weapon[3];
    qxitem weapon_reflection[3];
};

// The record's parts (cleared when first asked for); 0 for no record or when both are in use.
plyr_shadow_parts* plyr_shadow_parts_of(qxpdata_plyr* record);
// Forgets the record's parts (the record is gone).
void plyr_shadow_parts_release(qxpdata_plyr* record);
