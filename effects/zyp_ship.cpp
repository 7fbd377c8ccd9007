/*
 * Rocks the ship arena from one step counter that runs round the shared sine table. The process
 * builds the table and runs set_up, then makes one pass a tick: creak, rock sea and sky by the
 * same angles, sway the props and swing the sails. Parts are looked up through their handles on
 * each pass, so one that has gone is skipped. set_up has to come first, because pass relies on the
 * phases and resting yaws it stores.
 */
#include "effects/zyp_ship.h"

#include "effects/zyp_arena.h"
#include "effects/zyp_sine.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

const u32 ship_ids[SHIP_PARTS] = {1,  2,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 18, 19, 20, 25, 26, 27};
const f32 ship_sail_yaws[SHIP_SAILS] = {0.35f, 0.0f, 0.0f};
const s32 creak_sounds[3] = {1368, 1369, 1370};
ship_part subobject_array[SHIP_PARTS] = {};
f32 pause_ticks = 0.0f;

namespace {

// Gives null both for a handle that yields nothing and for an object of another type, so callers
// need one test.
qxobj* obj_of(const qxitem& h) {
    qxhdr* o = qxitem_get(&h);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

qxsobj* sobj_of(const qxitem& h) {
    return reinterpret_cast<qxsobj*>(qxitem_get(&h));
}

// Keeping the low ten bits wraps a negative sum to the top of the table.
f32 sine(s32 i) {
    return soul_sine[i & (SOUL_SINE_STEPS - 1)];
}

bool set_up(qxpdata_ship_motion* d) {
    qxobj* sea = d ? obj_of(d->sea) : nullptr;
    qxobj* sky = d ? obj_of(d->sky) : nullptr;
    if (!sea || !sky || !bgnd_obj) return false;
    sea->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS;
    sky->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS;
    for (s32 k = 0; k < SHIP_PARTS; ++k) {
        qxsobj* s = obj_find_sobj_by_id(bgnd_obj, ship_ids[k]);
        if (!s) return false;
        ship_part& part = subobject_array[k];
        qxitem_set(&part.sobj, &s->header);
        if (k < SHIP_PROPS) {
            s->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS;
            part.phase = signrand(100);
            part.base_yaw = 0.0f;
        } else {
            s->motion_flags |= QXOBJ_ANG_ALWAYS;
            part.phase = signrand(50);
            // The resting yaw is read once, here, because pass overwrites ang.y; a later reading
            // would include the swing.
            part.base_yaw = ship_sail_yaws[k - SHIP_PROPS] + s->ang.y;
        }
    }
    return true;
}

void creak() {
    if (pause_ticks <= 0.0f) {
        pan_snd_req(creak_sounds[randu0(3)], sfrand(2.0f));
        pause_ticks = 30.0f + static_cast<f32>(randu0(300));
    } else {
        pause_ticks -= game_speed;
    }
}

void rock(qxobj* o, s32 t, s32 c) {
    o->ang.z = 0.1f * sine(t);
    o->ang.x = 0.05f * sine(c);
}

void splash_if_rolled(const qxobj* sea) {
    // The roll is 0.1 * sine(t), so this goes on only while the sine is at least 0.8, about steps
    // 152 to 360 of 1024. The countdown kept in the splash effect then blocks repeats; here it is
    // only tested and reset, not lowered.
    if (sea->ang.z < 0.08f) return;
    qxhdr* h = qxitem_get(&ship_splash_pfx);
    if (!h || h->vtbl != &vtbl_pfx) return;
    f32& countdown = reinterpret_cast<pfx*>(h)->user[SHIP_SPLASH_TIME_WORD].f;
    if (countdown > 0.0f) return;
    const RwV3d side = {55.0f, 0.0f, 0.0f};
    const f32 pan = get_pan_value(&side);
    countdown = 40.0f;
    pan_snd_req(SHIP_SPLASH_SOUND, pan);
}

void pass(const qxpdata_ship_motion* d, s32 t) {
    creak();
    // A quarter turn ahead of t, so it yields the cosine: the pitch is greatest as the roll passes
    // zero.
    s32 c = t + 256;
    if (c >= SOUL_SINE_STEPS) c -= SOUL_SINE_STEPS;
    if (qxobj* sea = obj_of(d->sea)) {
        rock(sea, t, c);
        splash_if_rolled(sea);
    }
    if (qxobj* sky = obj_of(d->sky)) rock(sky, t, c);
    for (s32 k = 0; k < SHIP_PROPS; ++k) {
        qxsobj* s = sobj_of(subobject_array[k].sobj);
        if (!s) continue;
        const s32 phase = subobject_array[k].phase;
        s->ang.z = 0.2f * sine(t + phase);
        s->ang.x = 0.1f * sine(c + phase);
    }
    for (s32 k = SHIP_PROPS; k < SHIP_PARTS; ++k) {
        qxsobj* s = sobj_of(subobject_array[k].sobj);
        if (!s) continue;
        s->ang.y = subobject_array[k].base_yaw - 0.05f * sine(t + subobject_array[k].phase);
    }
}

} // namespace

f32 p_ship_motion_ctrl() {
    build_sine_table();
    if (!set_up(reinterpret_cast<qxpdata_ship_motion*>(apdata))) return -1.0f;
    s32 t = 0;
    for (;;) {
        // The data record goes only with the process, but read it afresh after every sleep.
        const auto* d = reinterpret_cast<const qxpdata_ship_motion*>(apdata);
        if (!d) return -1.0f;
        pass(d, t);
        // At game speed 1 this is 3 steps a tick, so a full roll takes about 341 ticks.
        t += f32_to_s32(3.0f * game_speed);
        if (t >= SOUL_SINE_STEPS) t -= SOUL_SINE_STEPS;
        qxproc_sleep(1.0f);
    }
}
