/*
 * Two fighter records live in a fixed pool, and a set of globals names the fighter that the
 * running code acts for. pw_plyr fills those globals from apdata and ps_plyr clears them again;
 * player_create installs the pair as the wake and sleep hooks of a fighter's processes. Code that
 * acts for a different fighter opens a become section, which stacks the current apdata, and closes
 * it with exit_plyr_proc. The throw hold, plyr_spawn_anim and set_attack_type read the globals, so
 * they act on whichever fighter is active when called.
 */
#include "rig/plyr.h"

#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/qx_anim.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

cmo_pool reactions_pool = {};
qxitem apdata_save = {};

const qxvtbl vtbl_qxpdata_plyr = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                  vdestroy_qxpdata_plyr};
qxpdata_plyr _qxpdata_plyrs[2];
qxpdata_plyr* free_qxpdata_plyrs = nullptr;

qxpdata_plyr* plyr_pdata = nullptr;
qxobj* plyr_obj = nullptr;
qxproc* plyr_anim_proc = nullptr;
qxpdata_anim* plyr_anim_pdata = nullptr;
qxproc* plyr_lefthand_anim_proc = nullptr;
qxproc* plyr_righthand_anim_proc = nullptr;
qxpdata_plyr* his_pdata = nullptr;
qxobj* his_obj = nullptr;

qxpdata_plyr* p1_pdata = nullptr;
qxpdata_plyr* p2_pdata = nullptr;
qxproc* p1_proc = nullptr;
qxproc* p2_proc = nullptr;
qxobj* p1_obj = nullptr;
qxobj* p2_obj = nullptr;
qxobj* p1_shadow_obj = nullptr;
qxobj* p2_shadow_obj = nullptr;
s32 p1_char = PLYR_NO_FIGHTER;
s32 p2_char = PLYR_NO_FIGHTER;

namespace {

// Placement flags of a fighter object that the hold takes away and gives back.
constexpr u8 PLACE_REPEL = 0x10;
constexpr u8 PLACE_FACE_OPPONENT = 0x08;
constexpr u8 PLACE_HELD_OFF = 0x20;

// The data each become replaced, innermost last; apdata_save mirrors the innermost.
constexpr s32 kSaveDepth = 8;
// Each become raises the depth, even past the eight slots, so exits stay paired with becomes. Data
// beyond the last slot is not kept: a ninth become raises the depth to 9 without a store, and its
// exit sets apdata to null.
qxhdr* g_saved[kSaveDepth];
s32 g_saved_depth = 0;

// The vtable address is the type test: apdata can hold another kind of record, and the cast is
// made only for a fighter's.
qxpdata_plyr* as_plyr(qxhdr* h) {
    return h && h->vtbl == &vtbl_qxpdata_plyr ? reinterpret_cast<qxpdata_plyr*>(h) : nullptr;
}

qxproc* proc_of(const qxitem* item) {
    return reinterpret_cast<qxproc*>(qxitem_get(item));
}

// The data of an animation process whose reference holds, or 0.
qxpdata_anim* player_of(const qxitem* item) {
    qxproc* p = proc_of(item);
    return p ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&p->data_list)) : nullptr;
}

// Toggles only when the wanted side differs: flip 2 on an unmirrored object switches it, flip 2 on
// a mirrored one returns, and flip 0 matches neither test. The animation flags are turned by XOR
// along with the object, so they must have agreed with it beforehand.
void mirror_to(qxobj* obj, qxpdata_anim* body, s32 flip) {
    const bool mirrored = (obj->state_flags & QXOBJ_MIRRORED) != 0;
    if (!((flip == 2 && !mirrored) || (flip == 1 && mirrored))) return;
    obj->state_flags ^= QXOBJ_MIRRORED;
    if (body) {
        body->cur.flags ^= ANIM_MIRRORED;
        body->prev.flags ^= ANIM_MIRRORED;
    }
}

void push_saved() {
    if (g_saved_depth < kSaveDepth) g_saved[g_saved_depth] = apdata;
    ++g_saved_depth;
    qxitem_set(&apdata_save, apdata);
}

void become(qxpdata_plyr* record) {
    push_saved();
    apdata = record ? &record->header : nullptr;
    pw_plyr(aproc);
}

} // namespace

void init_qxpdata_plyrs() {
    // The zeroing also ends the free list, since the second record's next_free stays null.
    std::memset(static_cast<void*>(_qxpdata_plyrs), 0, sizeof(_qxpdata_plyrs));
    _qxpdata_plyrs[0].next_free = &_qxpdata_plyrs[1];
    free_qxpdata_plyrs = &_qxpdata_plyrs[0];
    g_saved_depth = 0;
}

qxpdata_plyr* get_qxpdata_plyr() {
    qxpdata_plyr* r = free_qxpdata_plyrs;
    if (!r) return nullptr;
    free_qxpdata_plyrs = r->next_free;
    std::memset(static_cast<void*>(r), 0, sizeof(qxpdata_plyr));
    r->header.vtbl = &vtbl_qxpdata_plyr;
    r->header.instance = new_instance_number();
    r->fighter_id = PLYR_NO_FIGHTER;
    alloc_cmo_pool(&r->script_pool, PLYR_SCRIPT_POOL_SIZE);
    init_cmdscript(&r->interpreter);
    r->active_style_slot = -1;
    r->damage_multiplier = 1.0f;
    r->charge_multiplier = 1.0f;
    advance_active_moveset(r);
    return r;
}

void vdestroy_qxpdata_plyr(qxhdr* record) {
    destroy_qxpdata_plyr(reinterpret_cast<qxpdata_plyr*>(record));
}

void destroy_qxpdata_plyr(qxpdata_plyr* r) {
    if (!r->header.instance) return; // already back in the pool
    if (r->destroy_hook) r->destroy_hook(r);
    // These objects go with the record. The opponent in held_obj is left out because a hold does
    // not own him.
    for (qxitem* item : {&r->obj, &r->weapon1, &r->weapon2, &r->aux_weapon, &r->weapon1_reflection,
                         &r->weapon2_reflection, &r->aux_weapon_reflection}) {
        if (qxhdr* o = qxitem_get(item)) qxhdr_destroy(o);
        qxitem_clear(item);
    }
    destroy_cmo_pool(&r->script_pool);
    discard_list(&r->projectiles);
    destroy_qxptrs(r->proc_list);
    r->proc_list = nullptr;
    free_plyr_bld_data(&r->blood);
    // A zero instance marks the record as free and turns a second destroy into a no-op; inserting
    // it twice would make the free list loop.
    r->header.instance = 0;
    r->next_free = free_qxpdata_plyrs;
    free_qxpdata_plyrs = r;
}

void pw_plyr(qxproc*) {
    qxpdata_plyr* r = as_plyr(apdata);
    plyr_pdata = r;
    if (!r) {
        plyr_obj = nullptr;
        plyr_anim_proc = nullptr;
        plyr_anim_pdata = nullptr;
        return;
    }
    plyr_obj = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
    plyr_anim_proc = proc_of(&r->body_anim);
    if (plyr_anim_proc)
        plyr_anim_pdata = reinterpret_cast<qxpdata_anim*>(first_qxhdr(&plyr_anim_proc->data_list));
    plyr_lefthand_anim_proc = proc_of(&r->lefthand_anim);
    plyr_righthand_anim_proc = proc_of(&r->righthand_anim);
    // The opponent and the script interpreter join the context only once player_create has set
    // both objects, which it does near its end.
    if (p1_obj && p2_obj) {
        his_obj = r->his_obj;
        his_pdata = r->his_pdata;
        active_cmdscript = &r->interpreter;
    }
}

void ps_plyr(qxproc*) {
    // A body player that is gone leaves the saved state as it was.
    if (qxpdata_plyr* r = as_plyr(apdata))
        if (qxpdata_anim* body = player_of(&r->body_anim))
            r->saved_anim = {body->cur.anim, body->cur.flags, body->cur.lo_frame,
                             body->cur.hi_frame};
    plyr_pdata = nullptr;
    plyr_obj = nullptr;
    plyr_anim_proc = nullptr;
    plyr_anim_pdata = nullptr;
    his_obj = nullptr;
    his_pdata = nullptr;
    active_cmdscript = nullptr;
}

void become_plyr1_proc() {
    become(p1_pdata);
}

void become_plyr2_proc() {
    become(p2_pdata);
}

void swap_active_plyr_proc() {
    qxpdata_plyr* r = as_plyr(apdata);
    // Nothing is pushed here, so a swap needs no exit of its own. A second swap leads back when
    // the two records name each other, and an enclosing exit_plyr_proc restores the stacked data
    // in either case.
    apdata = r && r->his_pdata ? &r->his_pdata->header : nullptr;
    pw_plyr(aproc);
}

void exit_plyr_proc() {
    ps_plyr(aproc);
    if (g_saved_depth <= 0) {
        apdata = nullptr;
        qxitem_clear(&apdata_save);
        return;
    }
    --g_saved_depth;
    // With two sections open the depth is 2: the inner exit drops it to 1, takes apdata from slot
    // 1 and mirrors slot 0 in apdata_save. The outer exit takes slot 0 and returns with the
    // context globals still cleared by ps_plyr.
    apdata = g_saved_depth < kSaveDepth ? g_saved[g_saved_depth] : nullptr;
    if (g_saved_depth == 0) {
        qxitem_clear(&apdata_save);
        return;
    }
    qxitem_set(&apdata_save, g_saved_depth <= kSaveDepth ? g_saved[g_saved_depth - 1] : nullptr);
    // Back inside an outer section: its fighter is the active one again.
    pw_plyr(aproc);
}

bone_matcher* plyr_grab_other_flip_states(s32 my_flip, s32 his_flip) {
    qxpdata_plyr* r = plyr_pdata;
    qxobj* me = r ? reinterpret_cast<qxobj*>(qxitem_get(&r->obj)) : nullptr;
    if (!me) return nullptr;
    mirror_to(me, player_of(&r->body_anim), my_flip);
    // A hold already in place is kept: a repeated call changes only this fighter's flip and
    // ignores his_flip.
    if (qxitem_get(&r->held_obj) || qxitem_get(&r->hold_matcher))
        return reinterpret_cast<bone_matcher*>(qxitem_get(&r->hold_matcher));
    qxobj* him = r->his_obj;
    if (!him || !him->header.instance) return nullptr;
    if (his_flip != 0 && r->his_pdata)
        if (qxpdata_anim* body = player_of(&r->his_pdata->body_anim))
            mirror_to(him, body, his_flip);
    him->placement_flags &= u8(~(QXOBJ_GROUNDING | PLACE_REPEL | QXOBJ_HEAD_TRACKING |
                                 PLACE_HELD_OFF | PLACE_FACE_OPPONENT));
    me->placement_flags &= u8(~(PLACE_REPEL | PLACE_FACE_OPPONENT));
    // Recorded before the matcher is started, so release_other_player can give his flags back even
    // when no matcher could be made.
    qxitem_set(&r->held_obj, &him->header);
    bone_matcher* m = start_bone_matcher(me, 0, him, 0, 5.0f);
    if (!m) return nullptr;
    m->offset_a = m->offset_b = {0.0f, 0.0f, 0.0f};
    m->flags |= BM_KEEP_ROT_B | BM_ANGLES_FACING | BM_SHARE_ENDS;
    m->share = 0.75f;
    qxitem_set(&r->hold_matcher, &m->header);
    return m;
}

void release_other_player() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    if (qxobj* me = reinterpret_cast<qxobj*>(qxitem_get(&r->obj)))
        me->placement_flags |= PLACE_REPEL | PLACE_FACE_OPPONENT;
    // The flags are switched on outright, not restored from a saved copy. An opponent destroyed
    // during the hold no longer resolves here and is skipped.
    if (qxobj* him = reinterpret_cast<qxobj*>(qxitem_get(&r->held_obj)))
        him->placement_flags |= QXOBJ_GROUNDING | PLACE_REPEL | QXOBJ_HEAD_TRACKING |
                                PLACE_HELD_OFF | PLACE_FACE_OPPONENT;
    qxitem_clear(&r->held_obj);
    if (qxhdr* m = qxitem_get(&r->hold_matcher)) {
        qxitem_clear(&r->hold_matcher);
        qxhdr_destroy(m);
    }
}

void plyr_spawn_anim(std::uintptr_t value, qxproc_code routine) {
    qxpdata_anim* p = nullptr;
    if (!create_qxproc_anim2(PID_ANIM, routine, &p) || !p) return;
    if (plyr_obj) qxitem_set(&p->obj, &plyr_obj->header);
    if (plyr_pdata) qxitem_set(&p->plyr, &plyr_pdata->header);
    // The routine finds its caller's value where a pose animation would be.
    p->pose_b = reinterpret_cast<const qxa_hdr*>(value);
}

void set_attack_type(u32 type) {
    if (plyr_pdata) plyr_pdata->attack_type = type;
}
