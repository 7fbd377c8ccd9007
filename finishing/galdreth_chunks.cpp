/*
 * Runs two kinds of small process over an existing object: one throws it along a bouncing path
 * until it rests, the other keeps it pinned to a carrier's bone. The start functions fill a zeroed
 * payload and link the object by a weak handle. Before a step the pre-wake hook turns that handle
 * into the two globals which both step functions read, and the post-sleep hook clears them. A step
 * returns 1 while its work goes on and -1 when it is over.
 */
#include "finishing/galdreth_chunks.h"

#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bones.h"

#include <cmath>

qz_fleshchunk_pdata* pdata_fleshchunk = nullptr;
qxobj* fleshchunk_obj = nullptr;

namespace {

qz_fleshchunk_pdata* start(qxproc_code code) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_QZ_FLESHCHUNK, PRIORITY_QZ_FLESHCHUNK, code,
                                              sizeof(qz_fleshchunk_pdata), &data);
    if (!p || !data) return nullptr;
    // Fields a start function leaves alone, such as the carrier of a thrown piece or
    // callback_count, read as zero from here on.
    zero_pdata_payload(sizeof(qz_fleshchunk_pdata), data);
    p->prewake = qz_fleshchunk_prewake;
    p->postsleep = qz_fleshchunk_postsleep;
    return reinterpret_cast<qz_fleshchunk_pdata*>(data);
}

} // namespace

qz_fleshchunk_pdata* qz_create_flesh_path(qxobj* obj, const RwV3d* start_pos, s32 flip, s32 random_velocity,
                                          const RwV3d* velocity, s32 random_spin, const f32* spin,
                                          qz_bounce_callback callback, f32 gravity, f32 restitution,
                                          f32 floor_height) {
    if (!obj) return nullptr;
    qz_fleshchunk_pdata* d = start(p_qz_bounce_path);
    if (!d) return nullptr;
    d->bounce_count = 0;
    d->restitution = restitution;
    d->floor_height = floor_height;
    d->gravity = gravity;
    d->callback = callback;
    d->bone = 0;
    if (random_velocity) {
        d->base_velocity.x = sfrand(0.03f);
        d->base_velocity.y = sfrand_ab(0.06f, 0.08f);
        d->base_velocity.z = sfrand(0.03f);
    } else {
        d->base_velocity = velocity ? *velocity : RwV3d{0.0f, 0.0f, 0.0f};
    }
    qxitem_set(&d->object, &obj->header);
    // start_pos must point to a position; velocity and spin may be null and then count as zero.
    obj->pos = *start_pos;
    if (random_spin) {
        obj->spin.x = sfrand(0.04f);
        obj->spin.y = sfrand(0.02f);
    } else {
        obj->spin.x = spin ? spin[0] : 0.0f;
        obj->spin.y = spin ? spin[1] : 0.0f;
    }
    obj->spin.z = 0.0f;
    // The flip touches the first throw but not base_velocity, from which the rebounds are
    // computed. A base y of 0.04 flipped starts downward at -0.04, and with restitution 0.7 the
    // first bounce still rises at 0.028.
    obj->vel = {d->base_velocity.x, flip ? -d->base_velocity.y : d->base_velocity.y, d->base_velocity.z};
    obj->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    return d;
}

f32 p_qz_bounce_path() {
    qz_fleshchunk_pdata* d = pdata_fleshchunk;
    qxobj* o = fleshchunk_obj;
    // The test for a rising piece matters just after a bounce: it may still be at or under the
    // floor, and without the test it would bounce again on the next step.
    if (o->pos.y > d->floor_height || o->vel.y > 0.0f) {
        o->vel.y += d->gravity;
        return 1.0f;
    }
    d->bounce_count += 1;
    // A rebound is the first velocity times restitution to the power of the bounce count, whatever
    // the speed of impact. A base y of 0.04 with 0.7 gives 0.028, 0.0196, 0.0137 and then 0.0096,
    // which is under QZ_REST_SPEED, so the fourth bounce ends the path.
    const f32 k = std::pow(d->restitution, f32(d->bounce_count));
    o->vel = {d->base_velocity.x * k, d->base_velocity.y * k, d->base_velocity.z * k};
    // The callback runs after the new velocity is stored, so it sees the rebound and the count
    // that includes this bounce.
    const s32 asked = d->callback ? d->callback(d) : 0;
    if (!asked && o->vel.y >= QZ_REST_SPEED) return 1.0f;
    o->motion_flags &= u8(~(QXOBJ_VELOCITY | QXOBJ_SPIN));
    o->vel.y = QZ_REST_SPEED;
    o->pos.y = d->floor_height;
    o->placement_flags |= QXOBJ_GROUNDING;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    return -1.0f;
}

qz_fleshchunk_pdata* qz_start_plyr_attach(qxobj* prop, qxobj* carrier, s32 bone, const RwV3d* offset) {
    if (!prop || !carrier) return nullptr;
    qz_fleshchunk_pdata* d = start(p_qz_plyr_attach);
    if (!d) return nullptr;
    qxitem_set(&d->object, &prop->header);
    qxitem_set(&d->carrier, &carrier->header);
    d->bone = bone;
    d->base_velocity = offset ? *offset : RwV3d{0.0f, 0.0f, 0.0f};
    prop->motion_flags |= QXOBJ_POS_ALWAYS;
    return d;
}

f32 p_qz_plyr_attach() {
    qz_fleshchunk_pdata* d = pdata_fleshchunk;
    qxobj* prop = fleshchunk_obj;
    qxobj* carrier = reinterpret_cast<qxobj*>(qxitem_get(&d->carrier));
    if (!carrier || !carrier->frame || !prop->frame) return -1.0f;
    const RwMatrix* m = nullptr;
    // A negative index selects the carrier's frame. An index past his bones leaves m null, which
    // ends the carry.
    if (d->bone < 0)
        m = RwFrameGetMatrix(carrier->frame);
    else if (carrier->bones && d->bone < carrier->num_bones)
        m = &carrier->bones[d->bone].world;
    if (!m) return -1.0f;
    RwMatrix* out = RwFrameGetMatrix(prop->frame);
    const RwMatrix carry = *m;
    if (prop->motion_flags & QXOBJ_ANG_ALWAYS) {
        RwMatrix own = {};
        YXZ_angles_to_RwMatrix(&prop->ang, &own);
        mat_x_mat(out, &own, &carry);
    } else {
        *out = carry;
    }
    if (prop->motion_flags & QXOBJ_SCALE) mat_scaled_by_v3(out, out, &prop->scale);
    out->flags = 3;
    // The offset goes through the carrier's matrix, not the prop's finished one, so the prop's own
    // angles and scale do not shift the point where it hangs.
    v3_x_mat_add_v3(&prop->pos, &d->base_velocity, &carry, &carry.pos);
    out->pos = prop->pos;
    RwFrameUpdateObjects(prop->frame);
    return 1.0f;
}

void qz_fleshchunk_prewake(qxproc* proc) {
    qxhdr* data = proc ? pdata_of_proc(proc) : nullptr;
    qz_fleshchunk_pdata* d = reinterpret_cast<qz_fleshchunk_pdata*>(data);
    qxobj* o = d ? reinterpret_cast<qxobj*>(qxitem_get(&d->object)) : nullptr;
    // The step functions use both globals without a check and rely on this test: a process whose
    // object has gone must end here.
    if (!proc || proc->pid != PID_QZ_FLESHCHUNK || !o) qxproc_die();
    pdata_fleshchunk = d;
    fleshchunk_obj = o;
}

void qz_fleshchunk_postsleep(qxproc*) {
    pdata_fleshchunk = nullptr;
    fleshchunk_obj = nullptr;
}
