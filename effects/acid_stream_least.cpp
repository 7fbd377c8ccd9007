#include "effects/acid_stream_least.h"

#include "effects/blood.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "rig/plyr.h"
#include "stage/bgnd2_acid.h"

qxitem buddah_splat_item = {};

f32 pfx_buddah_barf_proc() {
    pfx* e = apfx;
    if (!e) return -1.0f;
    const s32 row = e->user[BARF_ROW_WORD].i;
    if (!e->user[BARF_SPLASH_MADE_WORD].i) {
        pfx* splat = nullptr;
        create_pfx(OID_BUDDAH_SPLAT, PID_BUDDAH_SPLAT, pfx_buddah_splat_proc, &splat, &pfx_table[7]);
        if (splat) {
            splat->sort_bias = -50.0f;
            splat->user[PFX_USER_FLOAT].f = BUDDAH_SPLAT_FADE_TICKS;
            qxitem_set(&buddah_splat_item, &splat->header);
        }
        e->user[BARF_SPLASH_MADE_WORD].i = 1;
    }
    // The stream's first run is in the tick it was made: it flows for its whole time after it.
    f32& left = e->user[BARF_TIME_WORD].f;
    if (left > 0.0f) {
        left -= game_speed;
        return 1.0f;
    }
    b_buddah_barfing = 0;
    if (row >= 0 && row < NUM_BUDDAHS) buddah_positions[row].live = 0;
    return -1.0f;
}

f32 pfx_buddah_splat_proc() {
    pfx* e = apfx;
    if (!e) return -1.0f;
    f32& left = e->user[PFX_USER_FLOAT].f;
    if (b_buddah_barfing) {
        left = BUDDAH_SPLAT_FADE_TICKS;
        return 1.0f;
    }
    left -= game_speed;
    if (left > 0.0f) return 1.0f;
    b_buddah_splatting = 0;
    return -1.0f;
}

namespace {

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
    if (p) qxitem_set(item, &p->header);
}

void update_buddah_acid_smoke_status(qxobj* fighter, s32 status) {
    if (acid_smoke_data* d = smoke_of(fighter)) d->status = status;
}

s32 buddah_acid_smoke_status(const qxobj* fighter) {
    const acid_smoke_data* d = smoke_of(fighter);
    return d ? d->status : -1;
}
