/*
 * Gives the moves a small set of hit services: a region test against the opponent, the contact
 * result, a pause in the air and the opponent's reaction. A move calls collision_2, records the
 * contact with set_collision_made_flag, and air_collision_pause then reads that result.
 */
#include "fight/joy_calls_least.h"

#include "assets/qx_fileinfo.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fighter_start_least.h"
#include "fight/forces.h"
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
#include "stage/cam.h"

least_reaction_record least_reactions = {};

namespace {

constexpr u32 kSharedAniStagger = 20;

// The stand-in reaction: the hit fighter staggers and goes back to his loop.
f32 least_stagger() {
    // Runs in the hit fighter's process, where reaction_xfer_him sends it.
    init_ground_move();
    set_my_state(ST_HIT_REACTION);
    blend_to_ani(static_cast<const qxa_hdr*>(shared_ani[kSharedAniStagger]), ANIM_MODE_HOLD, 0.2f);
    ani_to_end();
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

} // namespace

s32 collision_2(s32 region, f32 size, f32 extend) {
    set_plyr_attack_region(region, size, extend);
    return collide_plyr_vs_plyr();
}

void set_collision_made_flag() {
    // 2 stands for a blocked contact, 1 for a clean one.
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
            // Spreads the remaining frames over the pause: from frame 8 to 12 in 5 ticks gives a
            // rate of 0.8.
            p->cur.rate = (frame - p->cur.frame) / f32(ticks);
            ani_to_frame_x(frame);
            // The pointer is read again because the animation data may have changed during the
            // wait.
            if ((p = plyr_anim_pdata)) p->cur.rate = saved;
        } else {
            qxproc_sleep(f32(ticks));
        }
    }
    // Gravity is set even when there was no contact.
    if ((o = plyr_obj)) {
        o->motion_flags |= QXOBJ_GRAVITY;
        o->gravity = gravity;
    }
}

s32 reaction_xfer_him(u32 reaction, s32, f32 damage) {
    qxpdata_plyr* him = his_pdata;
    if (!him) return 0;
    least_reactions = {least_reactions.count + 1, reaction, damage};
    // A blocked hit costs a tenth of the damage and returns 0, leaving the opponent's process and
    // state alone.
    const bool blocked = is_he_blocking() != 0;
    (him == p1_pdata ? damage_p1 : damage_p2)(blocked ? damage * 0.1f : damage);
    if (blocked) return 0;
    him->previous_state = him->state;
    him->state = ST_HIT_REACTION;
    if (qxproc* proc = him == p1_pdata ? p1_proc : p2_proc) xfer_proc(proc, least_stagger);
    return 1;
}

void whoosh_fx(u32) {
    snd_req(0x56E);
}
