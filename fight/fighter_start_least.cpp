#include "fight/fighter_start_least.h"

#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/pwrbar.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"

void load_fstyle_signs(s32, s32) {}
void kill_fstyle_signs_for_plyr(s32) {}

f32 p_joy_start() {
    // A takeover request hands the fighter to the computer opponent.
    if (plyr_pdata && plyr_pdata->drone_takeover) {
        plyr_pdata->drone_takeover = 0;
        jump_sleep(drone_start, 0.0f);
        return 0.0f;
    }
    // A decided round sends the fighter on to its victory, fall or dizziness.
    end_of_round_check();
    return 1.0f;
}
