#pragma once
// Where the fighter shadows find their fields of a fighter record: the shadow raster, its blur
// scratch, its texture and the shadow-box object, and the weapons with their reflections.
//
// The least form until the fighter record carries these fields: a side table of two fighters
// keyed by the record. With the record's own fields the body of plyr_shadow_parts_of becomes
// `out->shadow_raster = &record->shadow_raster; ...` and plyr_shadow_parts_release does nothing.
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

// Fills out with the record's fields; 0 for no record (or, in the least form, a third record).
s32 plyr_shadow_parts_of(qxpdata_plyr* record, plyr_shadow_parts* out);
// Forgets the record's fields (the record is gone).
void plyr_shadow_parts_release(qxpdata_plyr* record);
