/*
 * Shoots a hook on a rope from a fighter's hand to a point, holds it there and pulls it back.
 * fire_pullhook makes the hook, its process and the rope; the process runs p_pullhook, then
 * p_pullhook_hit, then idles until retract_pullhook sends it to p_pullhook_retract, which removes
 * everything at the hand. On the way out the hook flies by its own velocity and the process only
 * times it. The stages read globals that pullhook_prewake fills before each run and
 * pullhook_postsleep clears. A hook is found again through its thrower's process list.
 */
#include "finishing/pullhook.h"

#include "assets/section.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "rig/bone_hierarchy.h"

qxpdata_pullhook* pullhook_pdata = nullptr;
qxobj* pullhook_obj = nullptr;

namespace {

constexpr u32 kHookLightMask = 4;
constexpr vz_rope_look kHookRope = {ART_PULLHOOK_ROPE, 0.09f, 0.5f, 0.955f, 0.94f, 3};

qxobj* obj_of(const qxitem* i) {
    return reinterpret_cast<qxobj*>(qxitem_get(i));
}

// jump_sleep leaves for the next stage by itself; the return only satisfies the signature.
f32 go(qxproc_code stage, f32 ticks) {
    jump_sleep(stage, ticks);
    return ticks;
}

void place(qxobj* o, const RwV3d& at) {
    o->pos = at;
    o->motion_flags |= QXOBJ_POS_DIRTY;
}

// The hook and its rope gone; the process ends with the result.
f32 remove_hook(qxpdata_pullhook* h) {
    if (qxhdr* o = qxitem_get(&h->rope_end.obj)) qxhdr_destroy(o);
    if (qxhdr* r = qxitem_get(&h->rope_end.rope)) qxhdr_destroy(r);
    return -1.0f;
}

} // namespace

void set_pullhook_target(qxpdata_plyr* r, s32 hand_bone, RwV3d* target, f32 distance) {
    if (!r || !target) return;
    // A record that is not player one's is treated as player two's.
    qxobj* me = r == p1_pdata ? p1_obj : p2_obj;
    qxobj* him = r == p1_pdata ? p2_obj : p1_obj;
    if (!me || !him) return;
    RwV3d u;
    // The direction runs from body to body, but the distance is laid off from the hand. With the
    // hand at x 1, the opponent straight along x and a distance of 2, the target is x 3 at height
    // 0.
    uv_v3_to_v3(&u, &me->pos, &him->pos);
    get_bone_world_pos(me, hand_bone, target);
    *target = {target->x + u.x * distance, 0.0f, target->z + u.z * distance};
}

pfx* fire_pullhook(qxpdata_plyr* r, s32 hand_bone, const RwV3d* target, f32 ticks) {
    qxobj* fighter = r ? obj_of(&r->obj) : nullptr;
    // No flight time would ask for an endless speed.
    if (!fighter || !target || !(ticks > 0.0f)) return nullptr;
    // Called only for its walk, which drops ended processes from the list; the result is not
    // needed.
    scan_pullhook_proc_list(r, hand_bone, nullptr);
    qxobj* hook = load_model_from_slot(ART_PULLHOOK, OID_PULLHOOK,
                                       get_section_slot_for_player_art(ART_PULLHOOK, r->player_number));
    if (!hook) return nullptr;
    RwV3d at;
    get_bone_world_pos(fighter, hand_bone, &at);
    place(hook, at);
    // Distance over time: a target 3 units away in 20 ticks gives 0.15 units a tick.
    hook->vel = {(target->x - at.x) / ticks, (target->y - at.y) / ticks, (target->z - at.z) / ticks};
    hook->motion_flags |= QXOBJ_ANG_DIRTY | QXOBJ_VELOCITY;
    hook->ang.y = fighter->ang.y;
    hook->light_mask = kHookLightMask;
    insert_fgnd_qxobj(hook);

    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_PULLHOOK, PRIORITY_PULLHOOK, p_pullhook,
                                              sizeof(qxpdata_pullhook), &data);
    if (!p || !data) {
        qxhdr_destroy(&hook->header);
        return nullptr;
    }
    zero_pdata_payload(sizeof(qxpdata_pullhook), data);
    p->flags |= QXPROC_GAME_SPEED;
    p->prewake = pullhook_prewake;
    p->postsleep = pullhook_postsleep;
    qxpdata_pullhook* h = reinterpret_cast<qxpdata_pullhook*>(data);
    h->rope_end.victim.pdata = r->his_pdata;
    h->rope_end.victim.obj = r->his_obj;
    h->rope_end.owner_pdata = r;
    qxitem_set(&h->rope_end.obj, &hook->header);
    h->hook_bone = hand_bone;
    h->hook_ticks = ticks;
    h->target = *target;
    // The record must be complete by now, because the rope takes its texture from the owner stored
    // in it. If the insertion or the rope fails, both hook and process are destroyed.
    pfx* rope = qx_insert(&p->header, &r->proc_list) ? make_vz_rope(&h->rope_end, hook, hand_bone, kHookRope)
                                                      : nullptr;
    if (!rope) {
        qxhdr_destroy(&hook->header);
        qxhdr_destroy(&p->header);
        return nullptr;
    }
    return rope;
}

qxproc* scan_pullhook_proc_list(qxpdata_plyr* r, s32 hand_bone, qxpdata_pullhook** out) {
    if (!r) return nullptr;
    // The walk releases the nodes of processes that have ended, destroying nothing.
    for (qxptr* n = first_qxptr(&r->proc_list); n; n = next_qxptr(n)) {
        qxhdr* o = n->object;
        const qxvtbl* t = reinterpret_cast<const qxvtbl*>(o->vtbl);
        // The list can hold other kinds of objects, so the cast to a process comes after this
        // test.
        if (!t->proc_test(o)) continue;
        qxproc* p = reinterpret_cast<qxproc*>(o);
        if (p->pid != PID_PULLHOOK) continue;
        qxpdata_pullhook* h = reinterpret_cast<qxpdata_pullhook*>(pdata_of_proc(p));
        if (!h) continue;
        // Written before the hand is compared, so after a null return out may name the other
        // hand's hook. Use it only when a process is returned, as retract_pullhook does.
        if (out) *out = h;
        if (h->hook_bone == hand_bone) return p;
    }
    return nullptr;
}

qxproc* retract_pullhook(qxpdata_plyr* r, s32 hand_bone, f32 ticks) {
    qxpdata_pullhook* h = nullptr;
    qxproc* p = scan_pullhook_proc_list(r, hand_bone, &h);
    if (!p) return nullptr;
    // The same field now holds the time of the way back, and the elapsed time restarts. The way
    // back is measured from the target, so the hook should have arrived before this is called.
    h->hook_ticks = ticks;
    h->hook_elapsed = 0.0f;
    xfer_proc(p, p_pullhook_retract);
    return p;
}

f32 p_pullhook() {
    // Sleeps for the whole flight while the velocity carries the hook.
    return go(p_pullhook_hit, pullhook_pdata->hook_ticks);
}

f32 p_pullhook_hit() {
    qxpdata_pullhook* h = pullhook_pdata;
    qxobj* hook = pullhook_obj;
    hook->vel = {0.0f, 0.0f, 0.0f};
    // Placed exactly on the target, whatever small difference the flight in steps has left.
    place(hook, h->target);
    if (pfx* rope = reinterpret_cast<pfx*>(qxitem_get(&h->rope_end.rope))) {
        // The rope's swing now shrinks to 0.6 of itself at each step: 0.5, 0.3, 0.18.
        rope->user[ROPE_DECAY].f = 0.6f;
        rope->user[ROPE_SHAPE_GROWTH].f = 0.005f;
    }
    return go(p_idle, 0.0f);
}

f32 p_pullhook_retract() {
    qxpdata_pullhook* h = pullhook_pdata;
    h->hook_elapsed += game_speed;
    // Tested before the division below, so a time of zero removes the hook at once and never
    // divides by zero.
    if (h->hook_elapsed >= h->hook_ticks) return remove_hook(h);
    // Without its fighter the hook has no hand to come back to.
    qxobj* owner = h->rope_end.owner_pdata ? obj_of(&h->rope_end.owner_pdata->obj) : nullptr;
    if (!owner) return remove_hook(h);
    RwV3d hand;
    get_bone_world_pos(owner, h->hook_bone, &hand);
    // The share of the way done: 10 of 40 ticks puts the hook a quarter of the way from target to
    // hand. The hand is read again each tick, so the hook ends at the hand even if the fighter
    // moves.
    const f32 k = h->hook_elapsed / h->hook_ticks;
    const RwV3d& t = h->target;
    pullhook_obj->vel = {0.0f, 0.0f, 0.0f};
    place(pullhook_obj, {t.x + (hand.x - t.x) * k, t.y + (hand.y - t.y) * k, t.z + (hand.z - t.z) * k});
    return 1.0f;
}

void pullhook_prewake(qxproc* p) {
    if (!p || p->pid != PID_PULLHOOK) qxproc_die();
    pullhook_pdata = reinterpret_cast<qxpdata_pullhook*>(apdata);
    if (!pullhook_pdata) qxproc_die();
    pullhook_obj = obj_of(&pullhook_pdata->rope_end.obj);
    // If the hook was destroyed elsewhere, its process ends here, so the stages can use
    // pullhook_obj without a test.
    if (!pullhook_obj) qxproc_die();
    his_pdata = pullhook_pdata->rope_end.victim.pdata;
    his_obj = pullhook_pdata->rope_end.victim.obj;
}

void pullhook_postsleep(qxproc*) {
    pullhook_pdata = nullptr;
    pullhook_obj = nullptr;
    his_pdata = nullptr;
    his_obj = nullptr;
}
