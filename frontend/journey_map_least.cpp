#include "frontend/journey_map_least.h"

#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "render/image.h"
#include "rig/plyr.h"

namespace {

// A briefing may ask to be shown again (answer 2); one that shows nothing answers 0 and the
// trial goes on. The bound keeps a script that always answers 2 from holding the mode forever.
constexpr s32 kMaxBriefings = 16;

} // namespace

void init_journey_mode() {
    journey_load_trial_script();
    for (u32* s : {&p1_state, &p2_state}) {
        if (*s == 4) *s = 0;
        if (*s == 2) *s = 3;
    }
}

void journey_set_opponent() {
    journey_state& j = journey_data;
    j.trial_result = 0;
    const bool quest_left = j.quest_side == 0;
    s32& opponent = quest_left ? p2_char : p1_char;
    u32& state = quest_left ? p2_state : p1_state;
    u32& flags = quest_left ? p2_select_flags : p1_select_flags;
    const u32 quest_flags = quest_left ? p1_select_flags : p2_select_flags;
    opponent = j.fight_opponent == JOURNEY_NO_FIGHTER ? j.quest_fighter : j.fight_opponent;
    state = j.opponent_level == JOURNEY_PASSIVE_LEVEL ? 4 : 0;
    if (opponent == j.quest_fighter)
        flags = (flags & ~0x80u) | (~quest_flags & 0x80u);
    else if (opponent == 3 && j.quest_fighter == 20)
        flags |= 0x80u;
    else
        flags &= ~0x80u;
}

f32 p_journey_mode_map() {
    for (s32 shown = 0; shown < kMaxBriefings; ++shown) {
        journey_data.window_answer = 0;
        journey_run_setup_script(0);
        if (journey_data.window_answer != 2) break;
        qxproc_sleep(1.0f);
    }
    journey_set_opponent();
    fade_to_black(8);
    gamelogic_jump(6, p_gamelogic);
    return -1.0f;
}
