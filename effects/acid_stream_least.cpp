/*
 * Keeps one smoke process per player, held in that player's item, with the status in the process's
 * data. Starting creates the process; updating and reading look it up afresh through the item.
 * Both therefore tolerate a smoke that is absent.
 */
#include "effects/acid_stream_least.h"

#include "effects/blood.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "rig/plyr.h"
#include "stage/bgnd2_acid.h"

namespace {

// The header must stay first, since smoke_of casts the process's first data header straight to
// this type.
struct acid_smoke_data {
    qxhdr header;
    s32 status;
};

qxitem* smoke_item_of(const qxobj* fighter) {
    if (fighter && fighter == p1_obj) return &p1_acid_smoke_item;
    if (fighter && fighter == p2_obj) return &p2_acid_smoke_item;
    return nullptr;
}

acid_smoke_data* smoke_of(const qxobj* fighter) {
    qxitem* item = smoke_item_of(fighter);
    auto* p = item ? reinterpret_cast<qxproc*>(qxitem_get(item)) : nullptr;
    return p ? reinterpret_cast<acid_smoke_data*>(first_qxhdr(&p->data_list)) : nullptr;
}

f32 p_buddah_acid_smoke() {
    return 1.0f;
}

} // namespace

void start_buddah_acid_smoke(qxobj* fighter) {
    qxitem* item = smoke_item_of(fighter);
    if (!item || qxitem_get(item)) return;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(0x2046, 39, p_buddah_acid_smoke,
                                              sizeof(acid_smoke_data), &data);
    // Storing the process here is what lets later calls find the smoke and refuse a second one.
    if (p) qxitem_set(item, &p->header);
}

void update_buddah_acid_smoke_status(qxobj* fighter, s32 status) {
    if (acid_smoke_data* d = smoke_of(fighter)) d->status = status;
}

s32 buddah_acid_smoke_status(const qxobj* fighter) {
    const acid_smoke_data* d = smoke_of(fighter);
    return d ? d->status : -1;
}
