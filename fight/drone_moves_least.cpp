/*
 * Plays simple versions of the block, steps, dash and jumps. Each move prepares the fighter, sets
 * his state and plays one animation; the ground moves then blend to the stance. The block and the
 * dash go on to j_exit, while the steps and jumps return to their caller.
 */
#include "fight/drone_moves_least.h"

#include "assets/qx_fileinfo.h"
#include "fight/constrain.h"
#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

namespace {
void play_to_end(const qxa_hdr* anim, f32 rate) {
    // Without an animation or a player for it the move is skipped, and the caller goes straight on
    // to its stance blend.
    if (!anim || !plyr_anim_pdata) return;
    blend_to_ani(anim, ANIM_MODE_HOLD, 0.2f);
    set_ani_speed(rate);
    ani_to_end();
}

// A jump: up from the standing height along dir (1 toward the opponent, -1 away), back down,
// grounded.
void least_jump(f32 dir) {
    qxobj* o = plyr_obj;
    if (!o) return;
    rotate_towards_him(0.2f);
    init_air_move_no_aniproc();
    set_my_state(dir > 0.0f ? ST_JUMP_TOWARD : ST_JUMP_AWAY);
    RwV3d t;
    uv_to_opponent(&t);
    // dir turns the vector to the opponent round: with 1 the fighter drifts toward him, with -1
    // away.
    o->vel.x = 0.03f * dir * t.x;
    o->vel.z = 0.03f * dir * t.z;
    o->motion_flags |= QXOBJ_VELOCITY;
    blend_to_ani_nosleep(shared_anim(114), ANIM_MODE_HOLD, 0.1f);
    launch_me_up(0.07f, -0.0035f);
    set_ani_speed(0.45f);
    const f32 floor_height = o->pos.y;
    // Down again once falling within a hair of the height it left (grounding may hold it there).
    while (o->vel.y >= 0.0f || o->pos.y > floor_height + 0.02f) {
        // The jump steps its own animation each tick, as it was begun without an animation
        // process.
        if (plyr_anim_pdata) {
            advance_anim(plyr_anim_pdata);
            pose_anim(plyr_anim_pdata, 1);
        }
        qxproc_sleep(1.0f);
    }
    end_air_move();
    init_ground_move();
    set_my_state(0);
}
} // namespace

f32 x_block() {
    init_ground_move_no_aniproc();
    set_my_state(ST_BLOCK);
    play_to_end(my_style_anim(9), 1.0f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

void step_forward() {
    init_ground_move_no_aniproc();
    rotate_towards_him(0.2f);
    set_my_state(ST_STEP_FORWARD);
    play_to_end(my_style_anim(1), 1.0f);
    blend_to_stance(0.1f);
}

void step_backward() {
    init_ground_move_no_aniproc();
    rotate_towards_him(0.2f);
    set_my_state(ST_STEP_BACK);
    play_to_end(my_style_anim(2), 1.0f);
    blend_to_stance(0.1f);
}

f32 joy_dash_back() {
    init_ground_move_no_aniproc();
    set_my_state(ST_DASH_BACK);
    snd_req(0x19C);
    // The same animation as the backward step, played half as fast again.
    play_to_end(my_style_anim(2), 1.5f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

void jump_towards_opponent() {
    least_jump(1.0f);
}

void jump_away_opponent() {
    least_jump(-1.0f);
}

void vyk_call(s32) {}
void dodge_3d_scan() {}
