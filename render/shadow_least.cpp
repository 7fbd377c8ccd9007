/*
 * Holds one model object per fighter record, linked only through record->shadow_box, from
 * init_shadow until TearDownShadow.
 */
#include "render/shadow_least.h"

#include "assets/section.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"

namespace {
constexpr u32 kShadowBoxArt = 0x10007;
constexpr u32 kShadowBoxOid = 0x6003;
} // namespace

s32 init_shadow_system() {
    return 1;
}

void init_shadow(qxpdata_plyr* record, qxobj*) {
    if (!record) return;
    qxobj* box = load_model_transl(kShadowBoxArt, kShadowBoxOid);
    if (!box) return;
    box->pos.y = 0.005f;
    box->scale.y = 1.0f;
    record->shadow_box = box;
}

void TearDownShadow(qxpdata_plyr* record) {
    if (!record) return;
    // An object without an instance is not destroyed here, but the pointer is cleared either way.
    if (qxobj* box = record->shadow_box)
        if (box->header.instance) qxhdr_destroy(&box->header);
    record->shadow_box = nullptr;
}
