/*
 * Picks the loaded profile that the quest runs on, then puts up a plain named screen.
 */
#include "frontend/journey_progress_least.h"

#include "frontend/modeselect.h"
#include "frontend/screen_least.h"
#include "persist/plyrprofile_zavrit.h"
#include "kernel/main.h"
#include "persist/plyrprofile.h"

void check_load_journey_profile() {
    if (p1_profile_status != 1 && p2_profile_status != 1) gamelogic_jump(6, p_player_zavrit_check);
    // Player 1 wins when both are loaded; his side is 0, player 2's is 1.
    const s32 side = p1_profile_status == 1 ? 0 : 1;
    journey_data.quest_side = journey_data.quest_port = side;
    journey_data.quest_profile = side == 0 ? &p1_profile : &p2_profile;
}

f32 p_init_journey_mode() {
    check_load_journey_profile();
    run_least_screen("OSTVARIN", GAME_STATE_QUEST_INTRO);
}
