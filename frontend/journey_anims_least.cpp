/*
 * Gives the winner its stance and keeps the loser's process asleep forever.
 */
#include "frontend/journey_anims_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

const qxa_hdr* journey_get_winner_animation_script(s32) {
    return my_stance();
}

f32 j_journey_run_loser_animation_script() {
    for (;;) qxproc_sleep(60.0f);
}
