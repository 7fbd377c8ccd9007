#include "fight/joy_calls_least.h"

#include "assets/qx_fileinfo.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fighter_start_least.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "sound/voice_least.h"
#include "stage/cam.h"

least_reaction_record least_reactions = {};

namespace {

constexpr u32 kSharedAniStagger = 20;

bool held(s32 sw) {
    const qxpdata_plyr* r = plyr_pdata;
    return r && !r->computer_controlled && check_switch(s32(r->pad), sw);
}

void clear_motion(qxobj* o) {
    o->vel = {0.0f, 0.0f, 0.0f};
    o->gravity = 0.0f;
}

// The stand-in reaction: the hit fighter staggers and goes back to his loop.
f32 least_stagger() {
    init_ground_move();
    set_my_state(ST_HIT_REACTION);
    blend_to_ani(static_cast<const qxa_hdr*>(shared_ani[kSharedAniStagger]), ANIM_MODE_HOLD, 0.2f);
    ani_to_end();
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

} // namespace

f32 which_way_is_towards() {
    if (!camera_obj || !plyr_obj || !his_obj) return 0.0f;
    const RwV3d& c = camera_obj->pos;
    const RwV3d& m = plyr_obj->pos;
    const RwV3d& h = his_obj->pos;
    return (h.x - c.x) * (m.z - c.z) - (m.x - c.x) * (h.z - c.z);
}

s32 my_pad_position() {
    const bool down = held(SW_LDN);
    if (held(SW_LLT)) return down ? 5 : 1;
    if (held(SW_LRT)) return down ? 5 : 2;
    if (held(SW_LUP)) return 3;
    if (down) return 4;
    return 0;
}

void avoid_double_ani() {
    if (plyr_anim_pdata && plyr_anim_pdata->posed_tick == exec_tick_ctr) qxproc_sleep(1.0f);
}

void head_tracking_on() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r || !plyr_obj) return;
    if (r->fighter_id == 5 || (r->fighter_id == 20 && r->active_style_slot == 0))
        plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    else
        plyr_obj->placement_flags |= QXOBJ_HEAD_TRACKING;
}

void stop_me() {
    if (qxpdata_plyr* r = plyr_pdata) {
        auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->companion_proc));
        if (proc && proc != aproc) proc->header.vtbl->destroy(&proc->header);
    }
    if (plyr_obj) clear_motion(plyr_obj);
}

void set_jump_towards_velocities() {
    qxobj* o = plyr_obj;
    if (!o) return;
    RwV3d u = {0.0f, 0.0f, 0.0f};
    uv_to_opponent(&u);
    o->vel.x = 0.03f * u.x;
    o->vel.z = 0.03f * u.z;
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    o->vel.y = 0.11f;
    o->gravity = -0.007f;
}

void player_feet_land_chores() {
    snd_req(0x571);
    if (plyr_pdata) random_voice(plyr_pdata, 12);
}

f32 aniproc_land() {
    qxpdata_anim* p = anim_pdata;
    while (p && p->cur.frame <= p->user[ANIM_WORD_LAND_FRAME].f) {
        const f32 before = p->cur.frame;
        advance_anim(p);
        pose_anim(p, 1);
        if (p->cur.frame <= before) break;
        qxproc_sleep(1.0f);
        p = anim_pdata;
    }
    if (p) {
        anim_set_hiframe(p, p->user[ANIM_WORD_LAND_HI_FRAME].f);
        auto* r = reinterpret_cast<qxpdata_plyr*>(qxitem_get(&p->plyr));
        if (r && r->style_anims)
            transition_to_anim_script(p, static_cast<const qxa_hdr*>(r->style_anims->anims[0]),
                                      ANIM_MODE_LOOP, 0.1f);
        if (r) r->saved_anim.anim = nullptr;
    }
    jump_sleep(p_animate, 0.0f);
    return 0.0f;
}

s32 collision_2(s32 region, f32 size, f32 extend) {
    set_plyr_attack_region(region, size, extend);
    return collide_plyr_vs_plyr();
}

void set_collision_made_flag() {
    if (plyr_pdata) plyr_pdata->contact_result = is_he_blocking() ? 2 : 1;
}

void air_collision_pause(s32 ticks, f32 frame, f32 gravity) {
    qxobj* o = plyr_obj;
    if (plyr_pdata && plyr_pdata->contact_result != 0 && o) {
        o->placement_flags &= u8(~QXOBJ_GROUNDING);
        stop_me();
        qxpdata_anim* p = plyr_anim_pdata;
        if (ticks != 0 && p && p->cur.frame < frame) {
            const f32 saved = p->cur.rate;
            p->cur.rate = (frame - p->cur.frame) / f32(ticks);
            ani_to_frame_x(frame);
            if ((p = plyr_anim_pdata)) p->cur.rate = saved;
        } else {
            qxproc_sleep(f32(ticks));
        }
    }
    if ((o = plyr_obj)) {
        o->motion_flags |= QXOBJ_GRAVITY;
        o->gravity = gravity;
    }
}

void wait_to_land() {
    if (plyr_obj) plyr_obj->placement_flags |= QXOBJ_GROUNDING;
    // A flight that never comes down would hold the fighter for good: give up after 10 s.
    for (s32 i = 0; i < 600 && plyr_obj && (plyr_obj->motion_flags & QXOBJ_GRAVITY); ++i)
        qxproc_sleep(1.0f);
    stop_me();
    if (plyr_obj) plyr_obj->placement_flags |= QXOBJ_GROUND_PULL;
}

s32 reaction_xfer_him(u32 reaction, s32, f32 damage) {
    qxpdata_plyr* him = his_pdata;
    if (!him) return 0;
    least_reactions = {least_reactions.count + 1, reaction, damage};
    const bool blocked = is_he_blocking() != 0;
    (him == p1_pdata ? damage_p1 : damage_p2)(blocked ? damage * 0.1f : damage);
    if (blocked) return 0;
    him->previous_state = him->state;
    him->state = ST_HIT_REACTION;
    if (qxproc* proc = him == p1_pdata ? p1_proc : p2_proc) xfer_proc(proc, least_stagger);
    return 1;
}

void update_my_last_switch() {}

void whoosh_fx(u32) {
    snd_req(0x56E);
}

void switch_player_xfer(qxproc_code routine, s32 button) {
    if (!switch_pdata) return;
    const u32 player = reinterpret_cast<qxpdata_switch*>(switch_pdata)->player;
    qxpdata_plyr* r = player == 0 ? p1_pdata : p2_pdata;
    qxproc* proc = player == 0 ? p1_proc : p2_proc;
    if (!r || !proc) return;
    if (r->state == ST_JUMP_TOWARD) {
        if (button == 1 || button == 2) r->state = ST_JUMP_TOWARD_ATTACK_12;
        if (button == 3 || button == 4) r->state = ST_JUMP_TOWARD_ATTACK_34;
        return;
    }
    const u32 ps = player == 0 ? p1_state : p2_state;
    if (ps != 3 && ps != 4) return;
    if ((r->state & STATE_BUSY) && r->state != ST_FINISH_WINDOW) return;
    if (r->state & STATE_BLOCKING) return;
    if (until_tick_holds(r->attacks_disabled_until)) return;
    if ((player == 0 ? p1_life : p2_life) == 0.0f) return;
    xfer_proc(proc, routine);
}
