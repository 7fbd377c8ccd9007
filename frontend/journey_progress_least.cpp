#include "frontend/journey_progress_least.h"

#include "frontend/journey_mode.h"
#include "frontend/modeselect.h"
#include "frontend/screen_least.h"
#include "persist/plyrprofile_zavrit.h"
#include "kernel/main.h"
#include "persist/plyrprofile.h"

namespace {
const plyr_profile& quest_player_profile() {
    return journey_data.side ? p2_profile : p1_profile;
}
} // namespace

s32 is_journey_complete(s32 fighter) {
    if (fighter < 0 || fighter >= 24) return 0;
    return quest_player_profile().quest_trials[fighter] >= 10 ? 1 : 0;
}

s32 get_total_journey_progress() {
    const plyr_profile& p = quest_player_profile();
    s32 total = p.quest_training;
    for (u8 t : p.quest_trials) total += t;
    return total;
}

void check_load_journey_profile() {
    if (p1_profile_status != 1 && p2_profile_status != 1) gamelogic_jump(6, p_player_zavrit_check);
    journey_data.side = p1_profile_status == 1 ? 0 : 1;
}

f32 p_init_journey_mode() {
    check_load_journey_profile();
    run_least_screen("OSTVARIN", GAME_STATE_QUEST_INTRO);
}
