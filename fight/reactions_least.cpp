#include "fight/reactions_least.h"

#include "assets/qx_fileinfo.h"
#include "fight/move_primitives.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "opponent/ai_hit_fx.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

namespace {

enum least_ending : u8 { STAND, FALL };

struct least_reaction {
    u32 shared_anim; // the shared animation the reaction starts with
    least_ending ending;
};

const qxa_hdr* shared(u32 n) {
    return n < SHARED_ANI_ENTRIES ? static_cast<const qxa_hdr*>(shared_ani[n]) : nullptr;
}

f32 play(const least_reaction& r) {
    face_opponent_now();
    if (r.ending == FALL) {
        got_hit_fx(0, 2, 1, 3, 0, 0, 0.05f);
        init_ground_move();
        blend_to_ani(shared(r.shared_anim), ANIM_MODE_HOLD, 0.2f);
        ani_to_end();
        got_hit_fx(4, 9, 1, 0, 0, 0, 0.0f);
        return continue_at(j_getup_back_6);
    }
    got_hit_fx(2, 4, 0, 0, 0, 0, 0.025f);
    blend_to_ani(shared(r.shared_anim), ANIM_MODE_HOLD, 0.33f);
    ani_to_blend_frame(10.0f);
    return continue_at(p_blend_to_stance_in_10);
}

// The guard's blocked hit, then back to the stance.
constexpr u32 kSharedBlockedHit = 168;
f32 block(s32 kind, s32 shake) {
    blocked_fx(kind, shake, 0, 0);
    init_ground_move();
    blend_to_ani(shared(kSharedBlockedHit), ANIM_MODE_HOLD, 0.2f);
    ani_to_blend_frame(4.0f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

constexpr u32 kSharedCounterCatch = 178;
constexpr u32 kSharedCaughtFirst = 186;
constexpr u32 kSoundReversal = 455;

} // namespace

#define LEAST_REACTION(name, anim, ending)                                                         \
    f32 name() { return play({anim, ending}); }

LEAST_REACTION(r_gut3_onbutt, 35, FALL)
LEAST_REACTION(r_gut3_onfeet, 37, STAND)
LEAST_REACTION(r_gut3_onfeet_hard, 37, STAND)
LEAST_REACTION(r_gut1a_comboslow, 23, STAND)
LEAST_REACTION(r_chest2_comboend, 1, STAND)
LEAST_REACTION(r_chest2_stumble, 1, STAND)
LEAST_REACTION(r_chest2_separate, 1, STAND)
LEAST_REACTION(r_chest2_stumble_shake, 1, STAND)
LEAST_REACTION(r_face1a, 41, STAND)
LEAST_REACTION(r_face1_combo, 42, STAND)
LEAST_REACTION(r_face1_comboslow, 42, STAND)
LEAST_REACTION(r_face2a, 0, STAND)
LEAST_REACTION(r_face2_spin, 87, STAND)
LEAST_REACTION(r_face2_crack, 0, STAND)
LEAST_REACTION(r_face3_onback, 79, FALL)
LEAST_REACTION(r_feet1a, 70, STAND)
LEAST_REACTION(r_feet3_swept_out, 75, FALL)
LEAST_REACTION(r_feet3_sweptin_rev, 74, FALL)
LEAST_REACTION(r_feet3_sweptout_rev, 74, FALL)
LEAST_REACTION(r_feet3_swept_in, 73, FALL)
LEAST_REACTION(r_head3_onback, 88, FALL)
LEAST_REACTION(r_head3_onbutt, 88, FALL)
LEAST_REACTION(r_chin3a, 81, FALL)
LEAST_REACTION(r_chin3b, 81, FALL)
LEAST_REACTION(r_sidehead3_spin, 80, STAND)
LEAST_REACTION(r_sidehead3_dive, 84, FALL)
LEAST_REACTION(r_sidehead3_dive_opposite, 84, FALL)
LEAST_REACTION(r_volkrash_iceball, 0, STAND)
LEAST_REACTION(r_iceball_reversal, 0, STAND)
LEAST_REACTION(r_vezhrak_spear_1, 1, STAND)
LEAST_REACTION(r_vezhrak_spear_2, 1, STAND)
LEAST_REACTION(r_throw, 157, FALL)
LEAST_REACTION(r_esp1_A, 0, STAND)
LEAST_REACTION(r_esp1_B, 79, FALL)
LEAST_REACTION(r_esp1_C, 79, FALL)
LEAST_REACTION(r_hexmor_piston_lo, 23, STAND)
LEAST_REACTION(r_hexmor_piston_hi, 0, STAND)
LEAST_REACTION(r_summon_flames, 0, STAND)
LEAST_REACTION(r_hulvoth_slam, 79, FALL)
LEAST_REACTION(r_vrego_eye_laser, 0, STAND)
LEAST_REACTION(r_dorvek_stomp, 0, STAND)
LEAST_REACTION(r_judo_throw1, 79, FALL)
LEAST_REACTION(r_okthar_shocker_fall, 79, FALL)
LEAST_REACTION(r_uzgrath_breath, 0, STAND)
LEAST_REACTION(r_pelskor_blade, 0, STAND)
LEAST_REACTION(r_post_surf_throw, 128, STAND)
LEAST_REACTION(r_fan_lift, 0, STAND)
LEAST_REACTION(r_uzgrath_separate, 1, STAND)
LEAST_REACTION(r_soul_steal, 0, STAND)
LEAST_REACTION(r_enough_air_already, 51, FALL)
#undef LEAST_REACTION

// The hit in the air counts itself once more, on top of the dispatch's count.
f32 r_hit_airborn1() {
    if (plyr_pdata) ++plyr_pdata->combo_air_hits;
    return play({85, FALL});
}

f32 r_null() {
    qxproc_sleep(8.0f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

f32 r_block_hit_p1() {
    return block(10, 0);
}
f32 r_block_hit_p3() {
    return block(10, 0);
}
f32 r_block_hit_p5() {
    return block(11, 5);
}
f32 r_block_hit_by_uzgrath() {
    return block(11, 5);
}
f32 r_block_hit_projectile() {
    return block(5, 0);
}

f32 r_counter_catch_med() {
    snd_req(kSoundReversal);
    blend_to_ani(shared(kSharedCounterCatch), ANIM_MODE_LOOP, 0.1f);
    set_ani_speed(1.0f);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    set_my_state(ST_CAUGHT_WITH_COUNTER);
    qxproc_sleep(20.0f);
    set_my_state(ST_HOLDING_CAUGHT);
    qxproc_sleep(70.0f);
    reaction_xfer_him(151, 2, 0.0f);
    if (plyr_pdata) {
        plyr_pdata->exit_float_1 = 20.0f;
        plyr_pdata->exit_param_1 = 0;
    }
    return continue_at(j_blend_to_stance_in_x);
}

f32 j_counter_caught() {
    init_ground_move_no_aniproc();
    shake_hit_voice(2, 6, 7, 0.02f);
    disable_blocking();
    const s32 region = plyr_pdata ? plyr_pdata->exit_param_1 : 0;
    if (region >= 6 && region <= 9)
        blend_to_ani(shared(kSharedCaughtFirst + u32(region - 6)), ANIM_MODE_LOOP, 0.1f);
    set_ani_speed(1.0f);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    qxproc_sleep(22.0f);
    while (his_pdata && his_pdata->state == ST_HOLDING_CAUGHT)
        qxproc_sleep(1.0f);
    qxproc_sleep(15.0f);
    return continue_at(r_counter_caught_abort);
}

f32 r_counter_caught_abort() {
    if (qxpdata_plyr* r = plyr_pdata) r->block_disabled = r->block_locked = 0;
    blend_to_fstance(0.05f);
    return continue_at(j_exit);
}

s32 remap_reaction(s32 n) {
    return n;
}

void plyr_normal_size() {}
