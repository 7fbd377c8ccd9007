/*
 * Runs a stream of growing wave models that travel away from the fighter's hand. The start routine
 * loads one model, takes the path and a fixed set of axes from the fighter once, lays nine waves
 * along that path and keeps a tenth slot hidden. The process routine then grows the waves tick by
 * tick, hides those that reach the vanish size and gives a free slot to each new wave. All state
 * sits in the process's own record, and the stream ends when the last active wave vanishes after
 * the release.
 */
#include "effects/zol_fan.h"

#include "assets/section.h"
#include "effects/zol.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

namespace {

constexpr s32 kPriority = 28;
constexpr u32 kWavePart = 1;
constexpr s32 kPlaced = 9;
constexpr f32 kSpeed = 0.035f;
constexpr f32 kVanish = 2.0f;
constexpr u8 kWaveMotion = QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;

qxobj* model_of(fan_wave_rec* d) {
    qxhdr* h = qxitem_get(&d->model);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

RwV3d cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
RwV3d scaled(const RwV3d& v, f32 k) {
    return {v.x * k, v.y * k, v.z * k};
}

// The frame rows are the basis rows times the scale: right by z, up by y, at by x.
void set_rows(const fan_wave_rec* d, qxsobj* s) {
    // The unscaled axes stay in the record and the rows are rebuilt from them, so growth does not
    // compound: at scale 1.5 a row is 1.5 long however many ticks that took.
    if (!s->frame) return;
    RwMatrix* m = RwFrameGetMatrix(s->frame);
    m->right = scaled(d->right, s->scale.z);
    m->up = scaled(d->up, s->scale.y);
    m->at = scaled(d->at, s->scale.x);
}

// t is the age in ticks the wave is to start with: 0 puts it at the hand, while 24 puts it 24 x
// 0.035 = 0.84 units out at scale 1.48.
void place(fan_wave_rec* d, s32 k, f32 t) {
    qxsobj* s = d->waves[k];
    s->motion_flags |= kWaveMotion;
    d->active[k] = 1;
    s->pos = {d->start.x + d->velocity.x * t, d->start.y + d->velocity.y * t,
              d->start.z + d->velocity.z * t};
    s->vel = d->velocity;
    const f32 sc = d->initial_scale + d->growth * t;
    s->scale = {sc, sc, sc};
    set_rows(d, s);
    d->ages[k] = 0.0f;
    update_qxsobj(s);
}

// The fighter's body animation, through the record's animation process.
const qxpdata_anim* body_anim(const qxpdata_plyr* r) {
    qxproc* p = r ? reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim)) : nullptr;
    const qxhdr* h = p ? first_qxhdr(&p->data_list) : nullptr;
    return reinterpret_cast<const qxpdata_anim*>(h);
}

} // namespace

void start_seluvra_fan_waves() {
    qxobj* me = plyr_obj;
    if (!me) return;
    qxhdr* h = nullptr;
    qxproc* proc = create_qxproc_generic_nostack(SELUVRA_FAN_WAVES_ID, kPriority,
                                                 pfx_seluvra_fan_waves, sizeof(fan_wave_rec), &h);
    if (!proc || !h) return;
    // The placing loop only increments count and marks the waves it gets, so both count and active
    // rely on starting at zero.
    zero_pdata_payload(sizeof(fan_wave_rec), h);
    auto* d = reinterpret_cast<fan_wave_rec*>(h);
    qxobj* model = load_model_for_plyr(SELUVRA_FAN_WAVE_MODEL, SELUVRA_FAN_WAVES_ID,
                                       get_player_number(me));
    if (model) obj_create_sobjs(model);
    qxsobj* first = model ? obj_find_sobj_by_id(model, kWavePart) : nullptr;
    if (!first) {
        // No model (or no wave part in it): nothing is shown or played.
        if (model) destroy_qxobj(model);
        qxhdr_destroy(&proc->header);
        return;
    }
    d->start = zol_bone_pos(me, am_i_flipped() ? 27 : 26);
    const RwMatrix* fm = me->frame ? RwFrameGetMatrix(me->frame) : nullptr;
    const RwV3d forward = fm ? zol_unit({fm->at.x, 0.0f, fm->at.z}) : RwV3d{0.0f, 0.0f, 0.0f};
    d->velocity = scaled(forward, kSpeed);
    const RwV3d back = {-d->velocity.x, 0.0f, -d->velocity.z};
    const RwV3d upv = {0.0f, 1.0f, 0.0f};
    // With velocity along +z, back is -z, which makes right +x and up +y; the lengths carry the
    // speed until zol_unit removes it.
    const RwV3d right = cross(back, upv);
    d->up = zol_unit(cross(right, back));
    d->right = zol_unit(right);
    d->at = zol_unit(back);

    model->motion_flags = u8((model->motion_flags & ~QXOBJ_ANG_DIRTY) | QXOBJ_POS_ALWAYS);
    d->fighter = plyr_pdata;
    qxitem_set(&d->model, &model->header);
    d->spawn_timer = 0.0f;
    d->released = 0;
    d->initial_scale = 1.0f;
    d->growth = 0.02f;
    d->spawn_interval = 8.0f;
    d->release_frame = 12.0f;
    d->sound = snd_req(SELUVRA_FAN_WAVE_SOUND);

    for (s32 k = 0; k < kPlaced; ++k) {
        d->waves[k] = k == 0 ? first : clone_sobj(first);
        if (!d->waves[k]) continue;
        // The gap matches spawn_interval, as if the stream had already been running. At game speed
        // 1 wave 6 starts at scale 1.96, while waves 7 and 8, at 2.12 and 2.28, are past the
        // vanish size and free their slots on the first tick.
        place(d, k, 8.0f * f32(k) * game_speed);
        ++d->count;
    }
    if ((d->waves[kPlaced] = clone_sobj(first))) {
        hide_sobj(d->waves[kPlaced]);
        d->active[kPlaced] = 0;
        d->ages[kPlaced] = 0.0f;
    }
    insert_fgnd_qxobj(model);
    update_qxobj(model);
}

f32 pfx_seluvra_fan_waves() {
    auto* d = reinterpret_cast<fan_wave_rec*>(apdata);
    qxobj* model = model_of(d);
    if (!model) { // taken down with its screen
        snd_stop(d->sound);
        return -1.0f;
    }
    if (!d->released) {
        const qxpdata_anim* a = body_anim(d->fighter);
        if (a && a->cur.frame >= d->release_frame) d->released = 1;
    }
    const f32 step = d->growth * game_speed;
    s32 handled = 0;
    // Taken before the loop because vanishing waves lower d->count; testing the live value would
    // end the pass before the last active waves were reached.
    const s32 count = d->count;
    for (s32 k = 0; k < FAN_WAVE_SLOTS && handled < count; ++k) {
        qxsobj* s = d->waves[k];
        if (!d->active[k] || !s) continue;
        ++handled;
        d->ages[k] += game_speed;
        const f32 sc = s->scale.x + step;
        s->scale = {sc, sc, sc};
        set_rows(d, s);
        if (s->scale.x >= kVanish) {
            hide_sobj(s);
            d->active[k] = 0;
            --d->count;
            if (d->released && d->count == 0) {
                snd_stop(d->sound);
                destroy_qxobj(model);
                return -1.0f;
            }
        }
    }
    d->spawn_timer += game_speed;
    // A new wave needs 1.0 / 0.02 = 50 ticks to vanish, so with a birth every 8 ticks about six
    // are out at once, well within the slots. A reused slot still holds its old place and size
    // until place() resets them.
    if (!d->released && d->spawn_timer >= d->spawn_interval && d->count < FAN_WAVE_SLOTS) {
        for (s32 k = 0; k < FAN_WAVE_SLOTS; ++k) {
            if (d->active[k] || !d->waves[k]) continue;
            unhide_sobj(d->waves[k]);
            place(d, k, 0.0f);
            ++d->count;
            d->spawn_timer = 0.0f;
            break;
        }
    }
    return 1.0f;
}
