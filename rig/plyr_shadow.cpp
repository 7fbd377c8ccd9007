#include "rig/plyr_shadow.h"

namespace {

struct fields {
    RwRaster* shadow_raster;
    RwRaster* blur_scratch;
    RwTexture* shadow_texture;
    qxobj* shadow_box;
    qxitem weapon[3];
    qxitem weapon_reflection[3];
};

struct entry {
    qxpdata_plyr* record;
    fields f;
};
entry g_entries[2] = {};

entry* find(qxpdata_plyr* record) {
    for (entry& e : g_entries)
        if (e.record == record) return &e;
    for (entry& e : g_entries)
        if (!e.record) {
            e = {};
            e.record = record;
            return &e;
        }
    return nullptr;
}

} // namespace

s32 plyr_shadow_parts_of(qxpdata_plyr* record, plyr_shadow_parts* out) {
    entry* e = record ? find(record) : nullptr;
    if (!e) return 0;
    out->shadow_raster = &e->f.shadow_raster;
    out->blur_scratch = &e->f.blur_scratch;
    out->shadow_texture = &e->f.shadow_texture;
    out->shadow_box = &e->f.shadow_box;
    for (int i = 0; i < 3; ++i) {
        out->weapon[i] = &e->f.weapon[i];
        out->weapon_reflection[i] = &e->f.weapon_reflection[i];
    }
    return 1;
}

void plyr_shadow_parts_release(qxpdata_plyr* record) {
    for (entry& e : g_entries)
        if (e.record == record) e = {};
}
