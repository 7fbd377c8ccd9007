/*
 * Plays keyframed morph scripts on RenderWare atomics by driving each atomic's interpolator. A
 * single process owns the list of playing records; when run, it adds each record's rate to its
 * frame and poses it. Posing first brings the frame into the script's range, then finds the
 * surrounding keys through the shared key_seek, then writes targets and position to the
 * interpolator. start_morph_proc has to run before obj_start_morph, which otherwise returns null.
 */
#include "rig/morph.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/pose.h"

qxproc* morph_proc = nullptr;

namespace {

// Lets the generic key search, which steps over raw bytes by a stride, read the frame of a morph
// key.
u16 morph_key_frame(const u8* key) {
    return reinterpret_cast<const morph_key*>(key)->frame;
}

// Without the dirty flags the interpolator's new values would not reach the instanced geometry or
// the bounding sphere.
void mark(morph_pdata* r) {
    RpInterpolator* in = r->interpolator;
    in->flags |= rpINTERPOLATORDIRTYINSTANCE | rpINTERPOLATORDIRTYSPHERE;
    if (!(in->flags & rpINTERPOLATORNOFRAMEDIRTY))
        if (RwFrame* f = RpAtomicGetFrame(r->atomic)) RwFrameUpdateObjects(f);
}

// Rate and callback are left alone, so a script set on a record whose rate has dropped to zero
// holds at frame 0 until the caller sets a rate.
void start_script(morph_pdata* r, const morph_script* script, u32 flags) {
    r->flags = flags;
    r->script = script;
    r->keys = script->keys;
    r->key_count = script->key_count;
    r->cursor = script->keys;
    r->frame = r->lo_frame = 0.0f;
    // keys holds key_count + 1 entries, the extra one marking the end: with its frame at 31,
    // hi_frame is 30.
    r->hi_frame = static_cast<f32>(script->keys[script->key_count].frame) - 1.0f;
}

} // namespace

qxproc* start_morph_proc() {
    morph_proc = create_qxproc_generic_nostack(PID_MORPH, PRIORITY_MORPH, p_morph, 0, nullptr);
    return morph_proc;
}

f32 p_morph() {
    if (!morph_proc) return 1.0f;
    for (qxptr* n = first_qxptr(&morph_proc->data_list); n; n = next_qxptr(n))
        do_morph(reinterpret_cast<morph_pdata*>(n->object));
    return 1.0f;
}

void do_morph(morph_pdata* r) {
    r->frame += r->rate;
    pose_morph(r);
}

morph_pdata* obj_start_morph(qxobj* obj, u32 id, const morph_script* script, u32 flags) {
    RpAtomic* atomic = nullptr;
    // An id of 0 picks the object's first existing atomic instead of creating a sub-object.
    if (id != 0) {
        if (qxsobj* s = obj_create_sobj_by_id(obj, id)) atomic = s->atomic;
    } else {
        atomic = obj_get_1st_atomic(obj);
    }
    // Without an atomic there is nothing to play; no record is left behind.
    if (!atomic || !script || !morph_proc) return nullptr;
    morph_pdata* r = reinterpret_cast<morph_pdata*>(get_qxpdata_generic(sizeof(morph_pdata)));
    if (!r) return nullptr;
    r->callback = nullptr;
    r->atomic = atomic;
    r->interpolator = RpAtomicGetInterpolator(atomic);
    r->rate = 1.0f;
    start_script(r, script, flags);
    // The first pose shows frame 0 at once; callback is still null, so none fires here.
    pose_morph(r);
    if (!qx_insert(&r->header, &morph_proc->data_list)) {
        qxhdr_destroy(&r->header);
        return nullptr;
    }
    qx_insert(&r->header, &obj->owned_list);
    return r;
}

s32 morph_set_script(morph_pdata* r, const morph_script* script, u32 flags) {
    start_script(r, script, flags);
    return pose_morph(r);
}

// Returns 0 if a limit was handled or mode 4 is set, else 1. The callback gets the address of the
// frame after any correction, so what it writes there is what gets posed.
s32 set_morph_frameno(morph_pdata* r) {
    f32& f = r->frame;
    const f32 l = r->lo_frame, h = r->hi_frame;
    const u32 mode = r->flags & 7;
    bool called = false;
    if (f < l) {
        if (mode == 0) {
            f += h - l;
        } else if (mode == 2) {
            // Mode 2 bounces by reflecting the overshoot: with a top of 30, frame 30.5 becomes
            // 29.5 and the rate turns negative.
            f = 2.0f * l - f;
            if (r->rate < 0.0f) r->rate = -r->rate;
        } else if (mode == 3) {
            f = l;
        }
        called = true;
    } else if ((mode == 0 || mode == 1) && f >= h + 1.0f) {
        // The span includes the stretch up to the end key: with limits 0 and 30, frame 31.25 wraps
        // to 0.25.
        f -= h + 1.0f - l;
        called = true;
    } else if (mode == 2 && f > h) {
        f = 2.0f * h - f;
        if (r->rate > 0.0f) r->rate = -r->rate;
        called = true;
    } else if (mode == 3 && f > h) {
        f = h;
        r->rate = 0.0f;
        called = true;
    } else if (mode == 4) {
        called = true;
    }
    if (!called) return 1;
    if (r->callback) r->callback(r, &r->frame);
    return 0;
}

const morph_key* morph_find_frame(morph_pdata* r, const morph_key* cursor) {
    // key_seek is shared by searches, so its results must be read before another one runs.
    key_seek.frame = r->frame;
    key_seek.first = reinterpret_cast<const u8*>(r->keys);
    key_seek.last = reinterpret_cast<const u8*>(r->keys + r->key_count);
    key_seek.stride = sizeof(morph_key);
    key_seek.frame_of = morph_key_frame;
    return reinterpret_cast<const morph_key*>(find_frame(reinterpret_cast<const u8*>(cursor)));
}

s32 pose_morph(morph_pdata* r) {
    const s32 result = set_morph_frameno(r);
    if (r->cursor < r->keys || r->cursor > r->keys + r->key_count) r->cursor = r->keys;
    r->cursor = morph_find_frame(r, r->cursor);
    const morph_key* before = reinterpret_cast<const morph_key*>(key_seek.before);
    const morph_key* after = reinterpret_cast<const morph_key*>(key_seek.after);
    const f32 f = r->frame;
    u32 start, end;
    f32 position;
    if (key_seek.frame_after == f) {
        start = after->start_target;
        end = after->end_target;
        position = after->position;
    } else if (key_seek.frame_before == f) {
        start = before->start_target;
        end = before->end_target;
        position = before->position;
    } else {
        const f32 fa = key_seek.frame_after, fb = key_seek.frame_before;
        // t is the weight of the earlier key: between frames 10 and 20, frame 12 gives 0.8.
        const f32 t = fa == fb ? 0.0f : (fa - f) / (fa - fb);
        start = after->start_target;
        end = after->end_target;
        // Positions blend only towards a common end target; otherwise the new pair starts from 0.
        // With t 0.8 and positions 0.2 then 0.8, the result is 0.32 for a shared target and 0.16
        // for a changed one.
        const f32 p = before->end_target == after->end_target ? before->position : 0.0f;
        position = after->position * (1.0f - t) + p * t;
    }
    RpInterpolator* in = r->interpolator;
    in->position = position;
    mark(r);
    if (in->startMorphTarget != static_cast<RwInt16>(start)) {
        in->startMorphTarget = static_cast<RwInt16>(start);
        mark(r);
    }
    if (in->endMorphTarget != static_cast<RwInt16>(end)) {
        in->endMorphTarget = static_cast<RwInt16>(end);
        mark(r);
    }
    return result;
}
