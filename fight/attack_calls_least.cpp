#include "fight/attack_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/plyr.h"

f32 which_way_is_towards() {
    if (!plyr_pdata || plyr_pdata->computer_controlled) return 0.0f;
    return am_i_on_the_left() ? -1.0f : 1.0f;
}

namespace {
s32 held(s32 sw) {
    return plyr_pdata ? check_switch(s32(plyr_pdata->pad), sw) : 0;
}
} // namespace

s32 my_joypad_state_5() {
    if (!plyr_pdata || plyr_pdata->computer_controlled) return 0;
    const f32 e = which_way_is_towards();
    if (held(12)) return 1;
    if (held(14)) return plyr_pdata->state == ST_CROUCHING ? 0 : 2;
    if (held(13)) return e < 0.0f ? 3 : 4;
    if (held(15)) return e > 0.0f ? 3 : 4;
    return 0;
}

s32 is_pad_towards() {
    if (!plyr_pdata || plyr_pdata->computer_controlled) return 0;
    return held(which_way_is_towards() < 0.0f ? 13 : 15);
}

void weapon_trail_on() {}

namespace {
f32 end_at_once() {
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
} // namespace

#define LEAST_MOVE(name)                                                                           \
    f32 name() {                                                                                   \
        return end_at_once();                                                                      \
    }
LEAST_MOVE(j_flying_punch)
LEAST_MOVE(throw_spear)
LEAST_MOVE(hexmor_fire_gun)
LEAST_MOVE(blind_esp_push)
LEAST_MOVE(blind_esp_throw)
LEAST_MOVE(pelskor_spin)
LEAST_MOVE(pelskor_slice_and_dice)
LEAST_MOVE(dorvek_stomp)
LEAST_MOVE(super_slide)
LEAST_MOVE(the_whip_switch)
LEAST_MOVE(throw_iceball)
LEAST_MOVE(volkrash_shaker)
LEAST_MOVE(vrego_ball)
LEAST_MOVE(vrego_eye_laser2)
LEAST_MOVE(uzgrath_bad_breath)
#undef LEAST_MOVE
