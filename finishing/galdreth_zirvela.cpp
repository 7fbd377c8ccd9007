// Fighter 11's finishing move: the victim frozen inside a growing ice figure and shattered. A
// copy of his model stays frozen in place while his own body breaks out of it.
#include "effects/yzu_ice.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_copy.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <iterator>

using namespace galdreth_moves;

// Bones whose pose freeze_copy() takes over from the victim.
const s32 zirvela_bones_to_freeze[10] = {0, 1, 2, 3, 4, 5, 7, 8, 10, 11};
// Each of these is also in the list of bones to freeze, so the squash is applied to a bone that
// has just been given the victim's pose.
const s32 zirvela_bones_to_shrink[5] = {3, 4, 5, 7, 8};
const f32 zirvela_shrink_table_poke_values[1] = {0.8f};
// Animation frames at which the ice figure's stage rises by one: from 0 it is 1 at frame 25 and 8
// at frame 201. They must stay in rising order, since the runtime waits for them one after
// another.
const f32 zirvela_iceman_frames[8] = {25.0f, 58.0f, 94.0f, 136.0f, 179.0f, 186.0f, 193.0f, 201.0f};

namespace {

// The pieces thrown at the thaw: heart, flesh chunks 1 and 2, the rib.
constexpr f32 kPieceFloors[4] = {0.1f, 0.08f, 0.11f, 0.13f};
constexpr f32 kCopySink = 0.1f;
constexpr f32 kShadowDrop = 1000.0f;

// Looked up again after each wait and tested for null, instead of keeping a pointer to the figure
// across a sleep.
iceman_data* iceman_of(const qxitem* h) {
    return reinterpret_cast<iceman_data*>(qxitem_get(h));
}

// The frozen copy sunk into the ice: by 0.1 and by the height of the victim's spine above the
// figure's top piece, and its lower body squashed.
void freeze_copy(const victim_copy* c, const iceman_data* ice) {
    copy_takes_victim_pose(c, zirvela_bones_to_freeze, s32(std::size(zirvela_bones_to_freeze)));
    qxobj* o = copy_obj(c);
    if (!o) return;
    f32 sink = kCopySink;
    // With the spine bone at height 1.3 and the top piece at 0.9 the copy sinks 0.1 + 0.4 = 0.5.
    // Without a figure or its top piece it sinks only the fixed 0.1.
    if (ice && ice->pieces[ICEMAN_PIECES - 1]) sink += bone_world_pos(him(), 3).y - ice->pieces[ICEMAN_PIECES - 1]->pos.y;
    o->pos.y -= sink;
    if (o->frame) {
        // The frame's matrix is lowered by the same amount as the object's position so that the
        // two agree, and RwFrameUpdateObjects then tells the frame that its matrix was changed by
        // hand.
        RwFrameGetMatrix(o->frame)->pos.y -= sink;
        RwFrameUpdateObjects(o->frame);
    }
    for (s32 b : zirvela_bones_to_shrink) {
        // The copy may have no bones, or fewer than the table expects.
        if (!o->bones || b >= o->num_bones) continue;
        o->bones[b].vis_flags |= BONE_SCALED;
        o->bones[b].scale.y = zirvela_shrink_table_poke_values[0];
    }
}

} // namespace

void zirvela_galdreth_runtime() {
    position_players_and_run_camera_script(1);
    victim_copy copy = {};
    // In the excluded arena the copy stays zeroed, and the later calls on it still run.
    if (current_bgnd != ZIRVELA_NO_COPY_ARENA) make_victim_copy(&copy);
    qxobj* v = him();

    set_ani_speed(0.5f);
    snd_req(216);
    start_qxpfx_attract_to_plyr(YZU_ICE_MAGIC_ZIRVELA, plyr_obj && (plyr_obj->state_flags & QXOBJ_MIRRORED) ? 24 : 25);
    ani_to_end();
    // An early way out still ends the copy's animation.
    if (!set_own_anim(34, 0)) return end_copy_anim(&copy);
    set_ani_speed(1.0f);
    // Plays the animation three times: the first pass starts from the newly set animation, the
    // other two rewind it to frame 0.
    for (s32 i = 0; i < 3; ++i) {
        if (i && plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
        ani_to_end();
    }

    if (!set_own_anim(35, 3)) return end_copy_anim(&copy);
    victim_to_anim(38, 3, 0.1f);
    restart_victim_anim();
    // The copy gets the same animation as the victim, so the two match until the freeze.
    copy_follows_victim(&copy, 38, 3, 0.0f);
    ani_to_frame_x(20.0f);
    snd_req(214);
    qxitem beam = {}, ice = {};
    if (pfx* b = start_zirvela_freeze_icebeam()) qxitem_set(&beam, &b->header);
    if (iceman_data* m = start_zirvela_freeze_galdreth_iceman()) {
        qxitem_set(&ice, &m->header);
        m->stage = 0;
    }
    for (f32 f : zirvela_iceman_frames) {
        ani_to_frame_x(f);
        if (iceman_data* m = iceman_of(&ice)) ++m->stage;
    }
    // The beam is told to stop emitting, not destroyed.
    if (pfx* b = reinterpret_cast<pfx*>(qxitem_get(&beam))) b->user[BEAM_EMITTING].i = 0;
    {
        // The swap makes freeze_player act on the victim. It closes before the next wait, which
        // counts the fighter's own animation.
        galdreth_swap s;
        freeze_player();
    }
    ani_to_end();

    if (!set_own_anim(36, 3)) return end_copy_anim(&copy);
    set_ani_speed(0.75f);
    ani_to_frame_x(15.0f);
    // The pose is taken while the victim is still frozen, before his own body starts the next
    // animation.
    freeze_copy(&copy, iceman_of(&ice));

    end_galdreth();
    set_victim_anim(39, 3);
    snd_req(215);
    set_ani_speed(0.25f);
    set_ani_weight(0.2f);
    set_victim_anim_rate(0.5f);
    set_grounded(v, false);
    hide_bone(v, 1);
    hide_bone(v, 2);
    if (iceman_data* m = iceman_of(&ice))
        if (icebody_data* body = start_zirvela_freeze_galdreth_icebody(m)) body->shatter = 1;
    shake_camera(3, 0.03f);

    const qxpdata_anim* h = galdreth_his_anim();
    // Waits 22 frames scaled by the victim's animation rate, counted from the fighter's current
    // frame: a rate of 0.5 gives 11 frames. Without a victim animation the wait is zero.
    if (plyr_anim_pdata) ani_to_frame_x(plyr_anim_pdata->cur.frame + 22.0f * (h ? h->cur.rate : 0.0f));
    pan_vol_pitch_snd_req(215, 0.0f, 0.9f, 0.9f);
    {
        galdreth_swap s;
        unfreeze_player();
    }
    // The thaw, the pieces and the vanishing share one tick.
    const RwV3d chest = bone_world_pos(v, 9);
    qxobj* pieces[4] = {heartchunk, fleshchunk01, fleshchunk02, bloodyrib01};
    for (s32 i = 0; i < 4; ++i)
        if (pieces[i]) qz_create_flesh_path(pieces[i], &chest, 0, 1, nullptr, 1, nullptr, nullptr, -0.004f, 0.7f, kPieceFloors[i]);
    qxitem floor = {};
    if (qxobj* f = start_zirvela_freeze_galdreth_icebody_floor()) qxitem_set(&floor, &f->header);
    if (v) hide_obj(v);
    if (qxpdata_plyr* r = his_record(); r && r->drop_shadow) {
        // The shadow is an object of its own, so it is moved far below the floor in addition to
        // hiding the body.
        r->drop_shadow->pos.y -= kShadowDrop;
        r->drop_shadow->motion_flags |= QXOBJ_POS_DIRTY;
    }

    ani_to_end();
    qxproc_sleep(60.0f);
    if (qxhdr* f = qxitem_get(&floor)) destroy_qxobj(reinterpret_cast<qxobj*>(f));
    end_copy_anim(&copy);
    // The figure is not destroyed here; its stage is set to the piece count as the last step.
    if (iceman_data* m = iceman_of(&ice)) m->stage = ICEMAN_PIECES;
}
