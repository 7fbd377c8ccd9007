#include "fight/attack_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/plyr.h"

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
#undef LEAST_MOVE
