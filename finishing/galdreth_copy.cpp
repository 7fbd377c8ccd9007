/*
 * Builds a second model of the victim, keeps it hidden, and later either animates it in step with
 * him or freezes it in his pose. The caller's victim_copy holds weak handles to the object and its
 * animation process, and the other functions go through those handles, so they do nothing once the
 * copy is gone. make_victim_copy must come first, since it is what fills the handles.
 */
#include "finishing/galdreth_copy.h"

#include "assets/section.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "rig/qx_anim.h"

using namespace galdreth_moves;

bool make_victim_copy(victim_copy* c) {
    // Both handles are emptied before anything can fail, so after a false return the other
    // functions find no copy.
    qxitem_clear(&c->obj);
    qxitem_clear(&c->anim_proc);
    qxpdata_plyr* r = his_record();
    qxobj* v = him();
    // The unsigned cast lets one comparison refuse negative ids too: -1 becomes the largest u32.
    if (!r || !v || u32(r->fighter_id) >= NUM_FIGHTERS) return false;
    const s32 c2 = (r->select_flags & PLYR_SEL_COSTUME2) ? 1 : 0;
    const s32 var = (r->select_flags & PLYR_SEL_VARIANT) ? 1 : 0;
    qxobj* o = load_model_for_plyr(get_player_artid(r->fighter_id, var, c2), OID_VICTIM_COPY,
                                   v->oid == OID_PLYR1 ? 0 : 1);
    if (!o) return false;
    obj_create_sobjs(o);
    if (!build_bones_tbl(o, plyr_table[r->fighter_id].costume[c2].bone_list)) {
        destroy_qxobj(o);
        return false;
    }
    hide_obj(o);
    o->placement_flags |= QXOBJ_GROUNDING | QXOBJ_GROUND_PULL;
    // The copy keeps its own state bits except the mirrored one, which is taken from the victim so
    // that both face the same way round.
    o->state_flags = u8((o->state_flags & ~QXOBJ_MIRRORED) | (v->state_flags & QXOBJ_MIRRORED));
    o->light_mask = 4;
    o->pos = v->pos;
    o->ang = v->ang;
    insert_fgnd_qxobj(o);
    qxpdata_anim* p = nullptr;
    qxproc* proc = create_qxproc_anim(PID_ANIM, p_anim_idle, &p);
    if (!proc || !p) {
        destroy_qxobj(o);
        return false;
    }
    qxitem_set(&p->obj, &o->header);
    set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
    // The handles are set last, when nothing more can fail; the failure paths above have destroyed
    // the object by themselves.
    qxitem_set(&c->obj, &o->header);
    qxitem_set(&c->anim_proc, &proc->header);
    return true;
}

qxobj* copy_obj(const victim_copy* c) {
    return reinterpret_cast<qxobj*>(qxitem_get(&c->obj));
}

qxpdata_anim* copy_anim(const victim_copy* c) {
    qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&c->anim_proc));
    return p ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&p->data_list)) : nullptr;
}

void copy_follows_victim(const victim_copy* c, u32 k, u32 flags, f32 blend) {
    qxpdata_anim* p = copy_anim(c);
    const qxa_hdr* a = special_anim(k);
    if (!p || !a || !copy_obj(c)) return;
    if (blend > 0.0f)
        transition_to_anim_script(p, a, flags, blend);
    else
        set_anim_script(p, a, flags);
    // Rate and frame are copied after the script is set, so the copy joins the victim at his
    // present frame instead of playing from the script's own start.
    if (const qxpdata_anim* h = galdreth_his_anim()) {
        p->cur.rate = h->cur.rate;
        p->cur.frame = h->cur.frame;
    }
    xfer_proc(reinterpret_cast<qxproc*>(qxitem_get(&c->anim_proc)), p_animate);
}

void copy_takes_victim_pose(const victim_copy* c, const s32* bones, s32 count) {
    qxobj* o = copy_obj(c);
    qxobj* v = him();
    if (!o || !v) return;
    unhide_obj(o);
    hide_bone(o, 3);
    for (s32 i = 0; i < count; ++i) {
        const s32 b = bones[i];
        // A listed bone missing from either skeleton is skipped. The test has no lower bound, so
        // the list must hold no negative index.
        if (!o->bones || !v->bones || b >= o->num_bones || b >= v->num_bones) continue;
        qxbone& mine = o->bones[b];
        const qxbone& his = v->bones[b];
        if (mine.objmat && his.objmat) *mine.objmat = *his.objmat;
        mine.world = his.world;
        mine.flags |= BONE_KEEP_MATRIX;
    }
    o->pos = v->pos;
    o->ang = v->ang;
    if (o->frame && v->frame) {
        *RwFrameGetMatrix(o->frame) = *RwFrameGetMatrix(v->frame);
        RwFrameUpdateObjects(o->frame);
    }
    xfer_proc(reinterpret_cast<qxproc*>(qxitem_get(&c->anim_proc)), p_anim_idle);
}

void end_copy_anim(victim_copy* c) {
    // The player goes before the process because copy_anim finds it through the process's data
    // list.
    if (qxpdata_anim* p = copy_anim(c)) qxhdr_destroy(&p->header);
    end_side_process(&c->anim_proc);
}
