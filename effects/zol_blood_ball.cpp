#include "effects/zol_blood_ball.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/utils.h"

#include <algorithm>

namespace {

constexpr s32 kTrailRow = 14;
constexpr s32 kBurstRow = 15;
constexpr zol_flipbook kTrailBook = {64, 16, 16, 16, 1.0f};
constexpr zol_flipbook kBurstBook = {64, 16, 16, 16, 4.0f};
constexpr f32 kLife = 300.0f;
constexpr f32 kStartDelay = 5.0f;

void dress(pfx* e, qxpdata_plyr* thrower, const zol_flipbook& fb) {
    zol_texture(e, get_shared_art_section_for_plyr_pdata(thrower), BLOOD_BALL_ART, &fb);
}

} // namespace

// ---- trail ----

void start_vamp_f_blood_ball_trail(qxobj* ball, qxpdata_plyr* thrower) {
    pfx* e = zol_create(BLOOD_BALL_TRAIL_ID, pfx_vamp_f_blood_ball_trail_proc, kTrailRow);
    if (!e) return;
    dress(e, thrower, kTrailBook);
    if (ball) zol_bind_to_obj(e, ball);
    user_float<0>(e) = kLife;
    user_float<1>(e) = 0.0f;
    user_float<2>(e) = kStartDelay;
    set_user_rec(e, thrower);
    set_user_obj(e, ball);
}

f32 pfx_vamp_f_blood_ball_trail_proc() {
    constexpr zol_drip_trail kBlood = {1.5f, 1, 0.1f, {255, 255, 255, 255}, 0.09f, zol_land_blood_drop};
    return zol_run_drip_trail(kBlood, user_obj(apfx));
}

// ---- impact burst ----

void start_vamp_f_blood_ball_explode(qxobj* ball, qxobj* victim, qxpdata_plyr* thrower) {
    pfx* e = zol_create(BLOOD_BALL_BURST_ID, pfx_vamp_f_blood_ball_explode, kBurstRow);
    if (!e) return;
    dress(e, thrower, kBurstBook);
    user_float<0>(e) = kLife;
    set_user_rec(e, thrower);
    set_user_obj(e, ball);
    zol_place_own_obj(e, zol_strike_point(victim, ball));
}

f32 pfx_vamp_f_blood_ball_explode() {
    constexpr zol_splash kBlood = {ZOL_ROOM_START, {255, 255, 255, 255}, zol_land_blood_drop};
    return zol_run_splash(kBlood);
}
