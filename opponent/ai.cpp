/*
 * Plays computer-controlled fighters through two cooperating processes: a watcher that decides
 * once a tick, and the fighter's main process that carries out the chosen routine. They share one
 * DroneAI record per player, found through plyr_obj. The watcher refreshes the record, tests
 * urgent reactions, and, when no routine is running, goes on to outside requests, openings and the
 * function of the current AI state. A decision reaches the main process through
 * AI_XFER_PLAYER_PROC, which marks a routine as running. drone_entry clears that mark, serves
 * requests left in the record and lets the watcher choose again.
 */
#include "opponent/ai.h"

#include "fight/constrain.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/vyk.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/qx_cmdscript.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "kernel/game_ticks.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai_attack.h"
#include "opponent/ai_defence.h"
#include "opponent/ai_local.h"
#include "persist/settings.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/cam.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"

#include <cmath>

DroneAI g_DroneAI1;
DroneAI g_DroneAI2;
u32 g_game_number = 0;
DroneOverrideInfo g_DroneOverrideInfo = {1.0f, 0};

namespace {
using namespace drone_local;
constexpr u32 MODE_OF_PLAY_QUEST = 2;
constexpr u32 PENDING_TIMED_REACTION = 0x0201;
constexpr u32 STATE_COUNTERED = 0x4000; // the whole word: an attack caught by a counter
constexpr u32 STATE_PRE_ATTACK = 0x1219;
constexpr u32 SEC_SPECIAL_MOVE = 0x0100;
constexpr u32 WALL_CONTACTS_TO_ESCAPE = 25;
// Squared, so the bomb counts as near within about 1.22 units.
constexpr f32 BOMB_NEAR_SQ = 1.5f;
// Cosine of about 31 degrees: the widest angle between the obstacle and the opponent, seen from
// this fighter, that still counts as in line.
constexpr f32 OBSTACLE_IN_LINE_DOT = 0.86f;

f32 xz_distance_sq_to(f32 x, f32 z) {
    // With no current object the distance reads as 0, which a caller testing for nearness takes as
    // very near.
    if (!plyr_obj) return 0.0f;
    const f32 dx = x - plyr_obj->pos.x;
    const f32 dz = z - plyr_obj->pos.z;
    return dx * dx + dz * dz;
}
} // namespace

void setDroneOverrideSwitch(s32 on, const DroneOverrideInfo* override) {
    // Every call first goes back to the defaults, so any value of on other than 1, or a null
    // override, cancels an earlier one. The override is copied by assignment.
    g_DroneOverrideInfo = {1.0f, 0};
    if (on == 1 && override) g_DroneOverrideInfo = *override;
}

namespace {
DroneAI* drone_rec_of_obj(const qxobj* obj) {
    // A null object falls to the first player's record, so the result is never null.
    return (obj && get_player_number(obj) != 0) ? &g_DroneAI2 : &g_DroneAI1;
}
} // namespace

DroneAI* drone_rec() {
    return drone_rec_of_obj(plyr_obj);
}

DroneAI* drone_rec_of(const qxpdata_plyr* r) {
    // The pointer test comes first: p1_pdata gets the first record whatever its player_number
    // holds. A null record also gets the first.
    if (r == p1_pdata) return &g_DroneAI1;
    return (r && r->player_number != 0) ? &g_DroneAI2 : &g_DroneAI1;
}

// ---- The record.

void drone_ai_initialize(DroneAI* rec) {
    // The two skill marks describe the opponent and must outlive the wipe below, so they are saved
    // and put back. A caller that wants them gone clears them first, as drone_start does.
    const u32 skilled = rec->skilled;
    const u32 very_skilled = rec->very_skilled;
    const u32 now = exec_tick_ctr;
    *rec = DroneAI{};
    rec->skilled = skilled;
    rec->very_skilled = very_skilled;
    rec->change_tick = now;
    rec->level = 4;
    rec->rung = drone_rung();
    // The lowest three rungs open gently: passive, level 0, and no new state for at least 120
    // ticks. On higher rungs change_tick is already due, so the evade or attack drawn here can be
    // replaced at the first state check.
    if (rec->rung < 3) {
        rec->ai_state = AI_PASSIVE;
        rec->change_tick = now + 120 + randu0(60);
        rec->level = 0;
    } else {
        rec->ai_state = randu0(100) < 50 ? AI_EVADE : AI_ATTACK;
    }
    rec->style_tick = now + 180 + randu0(120);
    // Starting the level clock at now keeps the opening level in place for 60 ticks, until
    // drone_ai_watcher_calculate_data works out a new one.
    rec->level_tick = now;
    // 1 means that no jump is waiting for its flying kick; drone_ai_perform_jump_attack sets it to
    // 0.
    rec->jump_kick_done = 1;
    rec->may_act = 1;
    if (attract_demo()) rec->level = 7;
    rec->block_fresh = 1;
    rec->boss_start = 1;
    rec->push_count = 4;
}

void drone_ai_reset_all() {
    drone_ai_initialize(drone_rec_of_obj(p1_obj));
    drone_ai_initialize(drone_rec_of_obj(p2_obj));
}

// Tells whether the fighter can take a new order: the joystick lock has run out, no move holds it
// and no busy bit is set. Both processes ask this, the watcher before it decides and drone_entry
// before it goes idle. No current record counts as not free.
s32 drone_fighter_free() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return 0;
    return r->joy_disabled_until <= game_tick_ctr && r->move_locked == 0 &&
           (r->state & STATE_BUSY) == 0;
}

qxproc* get_player_proc(const qxobj* obj) {
    return (obj && get_player_number(obj) != 0) ? p2_proc : p1_proc;
}

qxproc_code drone_handoffs[DRONE_TRACE_MAX];
u32 drone_handoff_count = 0;

void drone_clear_handoff_trace() {
    drone_handoff_count = 0;
}

void AI_XFER_PLAYER_PROC(qxproc_code routine) {
    qxproc* main = get_player_proc(plyr_obj);
    // The trace only records. Once it is full, later routines are left out of it but are still
    // handed over.
    if (drone_handoff_count < DRONE_TRACE_MAX) drone_handoffs[drone_handoff_count++] = routine;
    if (main) xfer_proc(main, routine);
    // Set for every hand-over, j_exit included. It holds the watcher back from ordinary choices
    // until the main process comes through drone_entry, which clears it.
    drone_rec()->routine_running = 1;
}

void drone_ai_hit() {
    drone_rec()->blocks_in_a_row = 0;
}

// ---- Main-process routines.

f32 drone_start() {
    if (round_number > 1) {
        init_ground_move();
        back_to_normal();
        if (p1_obj && p2_obj) rotate_towards_him(0.2f);
    }
    ++g_game_number;
    DroneAI* rec = drone_rec();
    // Cleared before the call because drone_ai_initialize carries both marks over.
    rec->skilled = 0;
    rec->very_skilled = 0;
    drone_ai_initialize(rec);
    if (plyr_pdata) plyr_pdata->computer_controlled = 1;
    while (!fight_on) qxproc_sleep(1.0f);
    // The main process stays in the wait above until the fight is on, so drone_entry's first pass
    // never precedes the start of the fight.
    jump_sleep(drone_entry, 0.0f);
    return 0.0f;
}

// The hub the main process returns to between routines. It drops the marks of the finished move,
// serves at most one of the attack and combo requests, then a taunt, and at last reopens the
// watcher's choices. If the fighter is not free it returns 1 and runs again a tick later;
// otherwise it goes on to drone_loop.
f32 drone_entry() {
    init_ground_move();
    back_to_normal();
    end_of_round_check();
    DroneAI* rec = drone_rec();
    rec->special_now = 0;
    rec->combo_attacking = 0;
    rec->super_combo = 0;
    if (rec->block_counted == 1) rec->blocking = 0;
    if (rec->attack_request) {
        // The request is cleared before it is served, so it is tried once. At level 0 it is
        // dropped without an attack. A combo request set at the same time stays for a later pass
        // because of the else.
        rec->attack_request = 0;
        if (rec->level > 0) drone_ai_check_attack(rec, 1, 1);
    } else if (rec->combo_request) {
        rec->combo_request = 0;
        // A combo asked for out of reach is dropped, since its request is already cleared.
        if (rec->dist_sq < DRONE_NEAR_SQ) {
            jump_sleep(drone_ai_perform_combo_attack, 0.0f);
            return 0.0f;
        }
    }
    if (rec->taunt_request) {
        rec->taunt_request = 0;
        return drone_ai_perform_taunt();
    }
    rec->may_act = 1;
    // From here the watcher may hand over a routine again. Clearing this any earlier would let it
    // replace a request that is still being served.
    rec->routine_running = 0;
    if (drone_fighter_free() && fight_on && disable_controllers != 1) {
        jump_sleep(drone_loop, 0.0f);
        return 0.0f;
    }
    return 1.0f;
}

// The idle state between routines. It only turns the fighter towards the opponent; the way out is
// either the end of the round or the watcher replacing the routine through xfer_proc.
f32 drone_loop() {
    end_of_round_check();
    if (f_round_over) {
        jump_sleep(drone_entry, 0.0f);
        return 0.0f;
    }
    if (drone_fighter_free()) rotate_towards_him(0.2f);
    return 1.0f;
}

namespace {
// The block counter's follow-up: a combo by level and by the hits the block absorbed, else an
// attack.
bool counter_wants_combo(s32 level, s32 h) {
    if (level <= 1) return false;
    // The second draw is a fresh chance after the first fails. At level 3 with h = 5 the combo
    // chance is 40 percent plus 15 percent of the other 60, 49 in all; with h from 2 to 4 only the
    // 15 remains, and with h of 1 or less there is none.
    if (level <= 3) return (randu0(100) < 40 && h > 4) || (randu0(100) < 15 && h > 1);
    if (level <= 5) return (randu0(100) < 70 && h > 3) || (randu0(100) < 35 && h > 1);
    // From level 6 the hits alone can settle it: more than 5 is certain, 4 or 5 gives 90 percent,
    // 2 or 3 gives 55.
    if (h > 5) return true;
    if (h >= 4) return randu0(100) < 90;
    return randu0(100) < 55 && h > 1;
}
} // namespace

f32 drone_blocking_done() {
    set_my_state(0);
    blend_to_stance(0.1f);
    DroneAI* rec = drone_rec();
    rec->blocking = 0;
    // The counter is not started here. It is left as a request, and drone_entry serves it on the
    // pass that follows, where a combo also has to pass the distance test.
    if (drone_ai_should_counter_attack_after_block(rec)) {
        const s32 h = plyr_pdata ? plyr_pdata->blocked_in_a_row : 0;
        if (counter_wants_combo(rec->level, h))
            rec->combo_request = 1;
        else
            rec->attack_request = 1;
    }
    jump_sleep(drone_entry, 0.0f);
    return 0.0f;
}

// ---- Difficulty levels and tactics tables.

const s32 g_likelihoodOfAttacking[] = {7, 14, 36, 44, 50, 62, 70, 79, 88};
const s32 g_likelihoodOfComboAttacking[] = {0, 0, 0, 1, 2, 3, 5, 12, 20};
const s32 g_likelihoodOfSpecialAttacking[] = {3, 4, 4, 5, 6, 7, 7, 8, 8};
const s32 g_likelihoodForSuperCombo[] = {0, 0, 0, 0, 1, 1, 5, 10, 20};
const s32 g_likelihoodForComboBreakout[] = {0, 0, 0, 10, 20, 30, 40, 50, 60};
// Starting percentages by level for handicap_calc_likelihood_of_blocking, which then adds state,
// boss, setting and rung terms.
const s32 g_likelihoodOfBlocking[] = {1, 2, 7, 12, 16, 16, 20, 28, 32};
// The same for the in-reaction twin: at level 4 it starts from 55 where the table above gives 16.
const s32 g_likelihoodOfBlockingInReaction[] = {15, 20, 25, 35, 55, 60, 65, 80, 90};
const s32 g_uzgrathBlockAdjuster[] = {5, 5, 5, 5, 5, 5, 10, 10, 15};
const s32 g_maximumNumBlocksInARow[] = {2, 2, 3, 3, 3, 3, 4, 4, 5};
const s32 g_minTimeInBlock[] = {14, 13, 13, 12, 11, 10, 7, 6, 5};
const s32 g_blockFakeOutPercentage[] = {75, 75, 65, 60, 60, 45, 35, 25, 15};
const s32 g_likelihoodOfBlockCounter[] = {5, 10, 30, 40, 65, 65, 75, 90, 90};
const s32 g_likelihoodForSuperDefense[] = {5, 5, 10, 10, 13, 13, 13, 15, 17};
const s32 g_likelihoodForSuperMoveBlocking[] = {30, 40, 60, 70, 70, 70, 80, 85, 85};
const s32 g_likelihoodOfEvadeAttacking[] = {50, 50, 100, 150, 150, 150, 175, 225, 300};
const s32 g_likelihoodOfRolling[] = {60, 60, 60, 60, 60, 70, 80, 90, 100};
const s32 g_likelihoodToThrow[] = {15, 15, 20, 25, 28, 33, 38, 40, 45};
const s32 g_likelihoodToAggressiveThrow[] = {10, 10, 15, 20, 25, 30, 40, 50, 60};
const s32 g_minBlockHeldTime[] = {300, 300, 240, 180, 120, 120, 60, 50, 40};
const s32 g_minBlockHiHeldTime[] = {300, 300, 240, 180, 120, 120, 60, 50, 40};
const s32 g_likelihoodOfReactAttack[] = {1, 2, 5, 8, 10, 12, 15, 20, 25};
const s32 g_likelihoodOfNotFacingAttacking[] = {0, 15, 30, 40, 60, 60, 75, 75, 80};
const u16 g_likelihoodOfInAirAttack[] = {5, 10, 20, 40, 50, 60, 70, 80, 95};
// Ticks a special move waits before it starts, base plus a draw from the table below. Level 0
// waits 8 + randu0(6), level 5 waits 3 + randu0(3). The base rises again to 4 from level 6.
const u16 g_baseSpecialMoveWait[] = {8, 7, 6, 5, 4, 3, 4, 4, 4};
const u16 g_randSpecialMoveWait[] = {6, 5, 4, 4, 3, 3, 3, 2, 2};
// Percent chance that a boss in clear lead turns passive when a phase runs out: 90 at level 0, 10
// at level 8.
const u16 g_likelihoodOfPassiveSwitch[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};
const f32 g_uzgrathDamageScale[] = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
const s32 g_blockCounterAdjustor[] = {0, -40, -25, 15, 0, -15, 5, 0, 0};

// The rung drives most difficulty sums. Outside quest play it stays within 0 to 7; a quest's
// opponent level is passed on without a limit, which is why the sum in
// handicap_get_current_difficulty is capped.
u32 drone_rung() {
    if (mode_of_play == MODE_OF_PLAY_QUEST) return u32(journey_data.opponent_level);
    if (attract_demo()) return 6;
    return curr_ladder_pos < 0 ? 0u : (curr_ladder_pos > 7 ? 7u : u32(curr_ladder_pos));
}

u32 drone_setting() {
    const s32 d = game_settings.difficulty;
    return d < 0 ? 0u : (d > 4 ? 4u : u32(d));
}

namespace {
s32 level_of(s16 s) {
    // Ten points make a level: 47 gives 4, 95 is held at 8, and anything negative gives 0.
    const s32 l = s < 0 ? 0 : s / 10;
    return l > 8 ? 8 : l;
}

s32 opponent_wins_in_a_row() {
    const qxpdata_plyr* him = his_record();
    if (!him) return 0;
    return him == p1_pdata ? p1_wins_in_a_row : p2_wins_in_a_row;
}
} // namespace

// Builds a score from rung and setting, shifts it by how the match is going, and turns it into a
// level from 0 to 8. Example: rung 3 on medium starts at 5 * 7 = 35, loses 10 for the setting and
// 10 for round 1, and 15 gives level 1. The one-in-ten bonus would make it 25 and level 2. Losses
// in a row are taken off last, on the level and not on the score.
s32 handicap_get_current_difficulty(DroneAI* rec) {
    const u32 r = randu0(100);
    const u32 rung = rec->rung;
    const u32 setting = rec->setting;
    s16 s = s16(5 * (s32(rung) + 4));
    // Reached from rung 15 up, so it matters only for an unlimited quest rung.
    if (s > 90) s = 90;
    if (rung > 5) s += 10;
    switch (setting) {
    case CPU_NOVICE: s -= 25; break;
    case CPU_EASY: s -= 20; break;
    case CPU_MEDIUM:
        if (rung < 5) s -= 10;
        break;
    case CPU_HARD: s += 20; break;
    default: s += 50; break;
    }
    // Quest play stops here: rounds, life, win streaks and losses do not move its level.
    if (mode_of_play == MODE_OF_PLAY_QUEST) return level_of(s);
    if (rec->round == 1)
        s -= 10;
    else if (rec->round == 2) {
        if (rec->fighter == DRONE_BOSS_FIGHTER && rec->wins == 1) s -= 10;
    } else if (rec->round == 3 && rung > 2)
        s += 10;
    // A fighter far behind on life gets stronger, by 5 points for each step of the setting plus 5.
    // One far ahead is weakened and held to 40 points.
    if (rec->life_lead < -0.45f)
        s += s16(5 * s32(setting) + 5);
    else if (rec->life_lead > 0.45f) {
        s -= 10;
        if (s > 40) s = 40;
    }
    if (r < 10) s += 10;
    // Comes after the reductions above, so on hard and max the score that goes into the bonuses
    // below is at least 40.
    if (setting >= CPU_HARD && s < 40) s = 40;
    if (rec->skilled && s < 70) s += 10;
    const s32 streak = opponent_wins_in_a_row();
    if (streak >= 5)
        s += 20;
    else if (streak == 4)
        s += 15;
    else if (streak == 3)
        s += 10;
    s32 level = level_of(s);
    // The caps for novice and easy come before the relief for losses, which then counts down from
    // the capped level.
    if (setting == CPU_NOVICE && level > 4) level = 4;
    if (setting == CPU_EASY && level > 5) level = 5;
    const u32 l = rec->losses_in_a_row;
    // Relief by losses in a row, larger for higher levels and absent on max. Level 7 after 4
    // losses becomes 4; level 4 after 3 losses becomes 2; levels 1 and 2 drop to 0 from the second
    // loss. The steps cannot take a level below 0.
    if (setting != CPU_MAX && level != 0) {
        if (level >= 6) {
            level -= l > 5 ? 4 : l > 3 ? 3 : l > 1 ? 2 : 0;
        } else if (level >= 3) {
            if (l > 4)
                level = 1;
            else
                level -= l > 2 ? 2 : l > 0 ? 1 : 0;
        } else if (l > 1) {
            level = 0;
        }
    }
    // The level is written to the record here, but the caller stores the returned value over it
    // and then sets 7 again.
    if (attract_demo()) {
        rec->level = 7;
        rec->rung = 5;
    }
    return level;
}

namespace {
s32 jitter(s32 p, u32 spread) {
    // An even chance of adding or taking away a draw, with the result held at 0 or more.
    if (randu0(2) == 0)
        p += randu0(spread);
    else
        p -= randu0(spread);
    return p < 0 ? 0 : p;
}

u32 times_block_multiplier(s32 p) {
    const f32 v = f32(p) * g_DroneOverrideInfo.block_multiplier;
    // Testing for zero or less first matters: converting a negative float to an unsigned integer
    // is undefined.
    return v <= 0.0f ? 0u : u32(v);
}

bool opponent_pre_attack() {
    const qxpdata_plyr* him = his_record();
    // Compares the whole state word, so a state that merely shares some of these bits does not
    // match.
    return him && him->state == STATE_PRE_ATTACK;
}

s32 low_rung_bonus(const DroneAI* rec) {
    // On rung 2 this adds 15 from hard up and 6 below it.
    return (rec->setting >= CPU_HARD ? 5 : 2) * (s32(rec->rung) + 1);
}

} // namespace

// Adds up a blocking percentage; the order of the steps decides the result. Example: level 4 while
// defending gives 16 + 20 = 36, moved by the jitter, and 8 more on max. A pre-attacking opponent
// at rung 3 or above then replaces all of that with 90. The override multiplier applies to the
// final figure, which is not limited to 100.
u32 handicap_calc_likelihood_of_blocking(DroneAI* rec) {
    const s32 lv = level_index(rec);
    s32 p = g_likelihoodOfBlocking[lv];
    if (rec->ai_state == AI_ATTACK) p -= 5;
    if (rec->ai_state == AI_DEFEND) p += lv < 2 ? 5 : 20;
    if (rec->ai_state == AI_EVADE) p += 10;
    if (rec->fighter == DRONE_BOSS_FIGHTER) {
        if (rec->boss_passive) {
            p -= 15;
            if (p < 0) p = 0;
        } else {
            p += g_uzgrathBlockAdjuster[lv];
        }
    }
    p = jitter(p, 5);
    // Wipes what was added so far, but not what follows: a beginner's rung still ends at 2 on hard
    // or 8 on max, before any pre-attack bonus.
    if (rec->rung == 0 && lv < 3) p = 0;
    if (rec->setting == CPU_HARD) p += 2;
    if (rec->setting == CPU_MAX) p += 8;
    // One chain, first match wins, as the in-reaction twin reads.
    if (attract_demo())
        p += 15;
    else if (opponent_pre_attack()) {
        if (rec->setting == CPU_NOVICE)
            p += 1;
        else if (rec->rung < 3)
            p += low_rung_bonus(rec);
        else if (lv < 4)
            p += 25;
        else
            p = 90;
    }
    return times_block_multiplier(p);
}

// Takes the same steps as its twin with a higher base and smaller state terms. It has no boss or
// setting terms of its own, and the lowest rung is set to 5 instead of 0. Against a pre-attack a
// novice is fixed at 2, which can be lower than the sum so far.
u32 handicap_calc_likelihood_of_blocking_in_reaction(DroneAI* rec) {
    const s32 lv = level_index(rec);
    s32 p = g_likelihoodOfBlockingInReaction[lv];
    if (rec->ai_state == AI_ATTACK) p -= 2;
    if (rec->ai_state == AI_DEFEND) p += 6;
    if (rec->ai_state == AI_EVADE) p += 3;
    p = jitter(p, 3);
    if (rec->rung == 0 && lv < 3) p = 5;
    if (attract_demo())
        p += 15;
    else if (opponent_pre_attack()) {
        if (rec->setting == CPU_NOVICE)
            p = 2;
        else if (rec->rung < 3)
            p += low_rung_bonus(rec);
        else if (lv < 4)
            p += 35;
        else
            p += 55;
    }
    return times_block_multiplier(p);
}

// Draws a grade from 0 to 3, or -1 for none. One draw r is compared with rising bounds, so each
// bound less the one before it is that grade's percentage. A fighter in a combo of its own takes a
// separate path without the general 5 percent refusal. The computer-controlled test comes before
// the breakout check, so a human's fighter never reaches it.
s32 handicap_get_simplified_difficulty_level() {
    const u32 r = randu0(100);
    s32 b = 0;
    DroneAI* rec = drone_rec();
    const qxpdata_plyr* me = plyr_pdata;
    if (!me || !me->computer_controlled) return -1;
    if (drone_ai_check_combo_breakout(rec)) return -1;
    if (rec->my_life == 0.0f || rec->super_combo || rec->level == 0) return -1;
    if (rec->rung == 0 && rec->level < 5) return -1;
    if (rec->combo_attacking) {
        if (rec->setting == CPU_HARD) return r < 40 ? 2 : 3;
        if (rec->setting == CPU_MAX) return r < 25 ? 2 : 3;
        if (rec->level >= 4) return r < 10 ? 1 : r < 60 ? 2 : 3;
        return 0;
    }
    if (randu0(100) < 5) return -1;
    if (rec->setting == CPU_MAX) return r < 75 ? 3 : 2;
    // Each skill mark adds 5 to b, which pulls the low bounds down. At level 2 with b = 0, grades
    // 0, 1, 2 get 30, 25 and 10 percent; with b = 10 they get 20, 25 and 20. The chance of -1
    // stays at 35.
    if (rec->rung > 1) {
        if (rec->skilled) b = 5;
        if (rec->very_skilled) b += 5;
    }
    const s32 rr = s32(r);
    if (rec->level <= 2) {
        if (rr < 30 - b) return 0;
        if (rr < 55 - b) return 1;
        if (rr < 65) return 2;
        return -1;
    }
    if (rec->level <= 5) {
        if (rr < 15 - b) return 0;
        if (rr < 45 - 2 * b) return 1;
        if (rr < 70 - b) return 2;
        if (rr < 80) return 3;
        return -1;
    }
    if (rec->level <= 7) {
        if (rr < 5) return 1;
        if (rr < 50) return 2;
        if (rr < 95) return 3;
        return -1;
    }
    if (rr >= 75) return 2;
    if (rr >= 5) return 3;
    return -1;
}

f32 drone_ai_get_uzgrath_damage_scale(const qxpdata_plyr* r) {
    // Anything but the live record of a computer-controlled player keeps full damage.
    if (!r || (r != p1_pdata && r != p2_pdata) || !r->computer_controlled) return 1.0f;
    return g_uzgrathDamageScale[level_index(drone_rec_of(r))];
}

// ---- The watcher chain.

void drone_ai_watcher_calculate_data(DroneAI* rec) {
    // Refreshes the record for the tests of this tick. The order matters: the skill test uses the
    // new round and setting, and the level is worked out only after rung, life and losses are in
    // place.
    const u32 now = exec_tick_ctr;
    rec->round = u32(round_number);
    if (plyr_obj && get_player_number(plyr_obj) == 1) {
        // life_lead is own life less the opponent's, so it is positive when this fighter is ahead.
        rec->life_lead = p2_life - p1_life;
        rec->wins = u32(p2_wins);
        rec->his_life = p1_life;
        rec->my_life = p2_life;
    } else {
        rec->life_lead = p1_life - p2_life;
        rec->wins = u32(p1_wins);
        rec->his_life = p2_life;
        rec->my_life = p1_life;
    }
    rec->rung = drone_rung();
    rec->fighter = plyr_pdata ? u32(plyr_pdata->fighter_id) : 0;
    rec->setting = drone_setting();
    rec->losses_in_a_row = g_GameLossesInARow < 0 ? 0 : u32(g_GameLossesInARow);
    const qxpdata_plyr* him = his_record();
    rec->his_combo_presses = him && him->press_count > 0 ? u32(him->press_count) : 0;
    // The marks are only ever set here, so skill once shown counts until drone_start clears it. In
    // round 2 it takes more than 18 presses, or more than 2 style switches.
    if (rec->setting > CPU_MEDIUM && him) {
        if (rec->his_combo_presses > 8 * rec->round + 2 || him->style_switch_count > 2)
            rec->skilled = 1;
        if (him->style_switch_count > 3) rec->very_skilled = 1;
    }
    rec->dist_sq = xz_distance_between_players();
    // 0 near, 1 middle, 2 far.
    rec->band = rec->dist_sq > DRONE_MIDDLE_SQ ? 2 : rec->dist_sq > DRONE_NEAR_SQ ? 1 : 0;
    // The level is held for 60 ticks between sums, so its random bonus is not drawn every tick.
    // The unsigned difference stays right when the counter wraps.
    if (now - rec->level_tick > 60) {
        rec->level_tick = now;
        rec->level = handicap_get_current_difficulty(rec);
        if (attract_demo()) rec->level = 7;
    }
    // Counts up by 1 while he blocks and falls quickly once he stops: 30 goes to 25, 20 and then
    // straight to 0. A short gap in a long block therefore does not lose the whole count.
    if (him && (him->state & STATE_BLOCKING))
        ++rec->his_block_ticks;
    else
        rec->his_block_ticks = rec->his_block_ticks > 20 ? rec->his_block_ticks - 5 : 0;
    // Once after each initialize, the boss has its attacks held back for 30 ticks.
    if (rec->boss_start == 1 && rec->fighter == DRONE_BOSS_FIGHTER && plyr_pdata) {
        rec->boss_start = 0;
        plyr_pdata->attacks_disabled_until = game_ticks_from_now(30);
    }
}

// Picks the follow-up after a counter. On rung 7 and up, 80 percent are combos at once. Otherwise
// levels below 4 attack; levels 4 and 5 have two 20 percent draws for a plain attack, 36 in all;
// higher levels have one. The choice waits in the record for drone_entry, and j_exit ends the
// current routine.
s32 drone_ai_reversal_watcher(DroneAI* rec) {
    if (!plyr_pdata || plyr_pdata->state != STATE_COUNTERED) return 0;
    if (rec->rung > 6 && randu0(100) < 80)
        rec->combo_request = 1;
    else if (rec->level < 4)
        rec->attack_request = 1;
    else if (randu0(100) < 20)
        rec->attack_request = 1;
    else if (rec->level < 6 && randu0(100) < 20)
        rec->attack_request = 1;
    else
        rec->combo_request = 1;
    AI_XFER_PLAYER_PROC(j_exit);
    return 1;
}

// First half of answering a warning: it marks the breakout and, if a routine is running, ends it
// with j_exit. The request itself stays set, and drone_ai_check_external_requests serves it on a
// later tick, when the main process is free for the avoidance.
s32 drone_ai_check_external_request_breakouts(DroneAI* rec) {
    if (rec->danger_request && !rec->danger_breakout) {
        rec->danger_breakout = 1;
        if (rec->routine_running) {
            AI_XFER_PLAYER_PROC(j_exit);
            return 1;
        }
    } else if (rec->bomb_request && !rec->bomb_near) {
        // A bomb warning is remembered until the fighter is close, so it may come true many ticks
        // after it was given.
        if (xz_distance_sq_to(rec->bomb_pos[0], rec->bomb_pos[2]) < BOMB_NEAR_SQ) {
            rec->bomb_near = 1;
            if (rec->routine_running) {
                AI_XFER_PLAYER_PROC(j_exit);
                return 1;
            }
        }
    } else if (rec->bomb_near && !rec->routine_running && !rec->bomb_request) {
        // A request that broke a routine off is still set here: it is left for the avoidance
        // below instead of being dropped unserved.
        rec->bomb_near = 0;
    }
    return 0;
}

// Second half: a request is served only if its breakout mark is set too. The request is cleared
// before the hand-over, so one warning starts one avoidance.
s32 drone_ai_check_external_requests(DroneAI* rec) {
    if (rec->danger_request && rec->danger_breakout) {
        rec->danger_request = 0;
        AI_XFER_PLAYER_PROC(drone_ai_avoid_danger_area_now);
        return 1;
    }
    if (rec->bomb_request && rec->bomb_near) {
        rec->bomb_request = 0;
        AI_XFER_PLAYER_PROC(drone_ai_avoid_position_now);
        return 1;
    }
    return 0;
}

s32 drone_ai_notify_bgnd_vomit_collision(const qxobj* fighter) {
    DroneAI* rec = drone_rec_of_obj(fighter);
    // Below level 3 the first test fails and nothing is drawn. The caller gets the answer even
    // when an earlier request is still waiting.
    const s32 yes = rec->level > 2 && randu0(100) < 90;
    if (yes && !rec->danger_request) {
        rec->danger_from_arena = 1;
        rec->danger_request = 1;
    }
    return yes;
}

u32 drone_ai_notify_vomit_collision(const qxobj* fighter) {
    DroneAI* rec = drone_rec_of_obj(fighter);
    if (rec->danger_expected == 1 && !rec->danger_request) {
        // Gives the expectation 8 ticks; drone_ai_process_vomit_collision_counters runs them down
        // and then drops danger_expected. Until then the caller keeps getting the nonzero answer.
        rec->danger_ticks = 8;
        rec->danger_from_arena = 0;
        rec->danger_request = 1;
    }
    return rec->danger_expected;
}

void drone_ai_pelskor_bomb_about_to_explode(s32 player, const f32 pos[3]) {
    DroneAI* rec = player != 0 ? &g_DroneAI2 : &g_DroneAI1;
    // Kept even if the fighter is far away: the watcher compares the stored position with the
    // fighter's own each tick.
    rec->bomb_request = 1;
    for (int i = 0; i < 3; ++i) rec->bomb_pos[i] = pos[i];
}

void drone_ai_process_vomit_collision_counters(DroneAI* rec) {
    if (rec->danger_expected == 1 && rec->danger_ticks > 0) {
        if (--rec->danger_ticks == 0) rec->danger_expected = 0;
    }
}

// Detects a fighter stuck at a wall. wall_history holds one bit for each of the last 32 ticks and
// wall_count the number of set bits, so contact in 25 of 32 ticks starts the escape. Both must
// change together: a reset of one alone would leave the count wrong for good.
s32 drone_ai_handle_arena_collisions(DroneAI* rec) {
    if (rec->wall_state != 0) return 0;
    const s32 st = rec->ai_state;
    if (st != AI_PASSIVE && st != AI_ATTACK && st != AI_DEFEND && st != AI_BERSERK) {
        rec->wall_history = 0;
        rec->wall_count = 0;
        return 0;
    }
    const u32 fstate = plyr_pdata ? plyr_pdata->state : 0;
    const bool walking = (fstate & STATE_MOVING) != 0;
    const bool contact = plyr_obj && ((plyr_obj->extra_flags & FOBJ_WALL_CONTACT) ||
                                      (walking && (plyr_obj->placement_flags & FOBJ_WALL_CONTACT_WALKING)));
    // The bit about to be shifted out must leave the count before the shift loses it.
    if (rec->wall_history & 0x80000000u) --rec->wall_count;
    rec->wall_history <<= 1;
    if (contact) {
        ++rec->wall_count;
        rec->wall_history |= 1;
    }
    if (rec->wall_count >= WALL_CONTACTS_TO_ESCAPE) {
        rec->wall_history = 0;
        rec->wall_count = 0;
        // Asks for the escape. A walking fighter is stopped first; otherwise the watcher simply
        // goes on and reaches drone_ai_check_evade_arena once no routine is running.
        rec->wall_state = 1;
        if (walking) {
            AI_XFER_PLAYER_PROC(j_exit);
            return 1;
        }
    }
    return 0;
}

// Takes wall_state from 1 to 2 as the side step starts, and back to 0 on the next visit. The
// watcher comes here only with no routine running, so the contact count stays off for the whole
// side step.
s32 drone_ai_check_evade_arena(DroneAI* rec) {
    if (rec->wall_state == 1) {
        AI_XFER_PLAYER_PROC(side_step_to_center_with_jexit);
        rec->wall_state = 2;
        return 1;
    }
    if (rec->wall_state == 2) rec->wall_state = 0;
    return 0;
}

namespace {
bool breakable_arena(s32 arena) {
    return arena == 6 || arena == 9 || arena == 24;
}
} // namespace

// Looks for an obstacle near the fighter that stands between it and the opponent. In arenas with
// breakable parts it is attacked, elsewhere it is walked around. The first obstacle that qualifies
// decides.
s32 drone_ai_check_obstacles(DroneAI* rec) {
    const bgnd_data* row = bgnd_table_global;
    if (!row || !row->obstacles || !plyr_obj) return 0;
    const s32 arena = current_bgnd;
    const bool breakable = breakable_arena(arena);
    RwV3d to_him;
    uv_to_opponent(&to_him);
    // The table ends at part id 0, whatever its live flag says.
    for (const bgnd_obstacle* o = row->obstacles; o->part_id != 0; ++o) {
        if (breakable && bgnd_part_hidden(arena == 9 ? o->part_id + 5 : o->part_id)) continue;
        const f32 d = xz_distance_sq_to(o->x, o->z);
        // Zero distance is skipped because the next line divides by its root.
        if (d >= DRONE_NEAR_SQ || d <= 0.0f) continue;
        const f32 inv = 1.0f / std::sqrt(d);
        const f32 dot = (o->x - plyr_obj->pos.x) * inv * to_him.x + (o->z - plyr_obj->pos.z) * inv * to_him.z;
        // Direction alone is not enough: the opponent must also be farther off than the obstacle,
        // or it would lie behind him.
        if (dot > OBSTACLE_IN_LINE_DOT && rec->dist_sq > d) {
            if (breakable) {
                rec->obstacle_pos[0] = o->x;
                rec->obstacle_pos[2] = o->z;
                AI_XFER_PLAYER_PROC(drone_ai_attack_obstacle_now);
            } else {
                AI_XFER_PLAYER_PROC(side_step_to_center_with_jexit);
            }
            return 1;
        }
        // With the opponent at least the middle distance away, the boss also attacks nearby parts
        // that are not in line. The taunt is left as a request for drone_entry, after the attack.
        if (rec->fighter == DRONE_BOSS_FIGHTER && breakable && rec->dist_sq >= DRONE_MIDDLE_SQ) {
            rec->obstacle_pos[0] = o->x;
            rec->obstacle_pos[2] = o->z;
            AI_XFER_PLAYER_PROC(drone_ai_attack_obstacle_now);
            if (randu0(100) < 35) rec->taunt_request = 1;
            return 1;
        }
    }
    return 0;
}

// Adds the flying kick to a jump begun by drone_ai_perform_jump_attack. The watcher calls it
// before its running-routine test, because the jump is itself a running routine.
s32 drone_ai_process_background_states(DroneAI* rec) {
    if (rec->jump_kick_done != 0 || !am_i_airborn()) return 0;
    // Drawn again each tick, so from 1.5 to 2.5 units apart the kick starts with an even chance
    // per tick, and closer than 1.5 it starts at once.
    const f32 reach = randu0(100) < 50 ? 2.5f : 1.5f;
    if (rec->dist_sq >= reach * reach) return 0;
    rec->jump_kick_done = 1;
    AI_XFER_PLAYER_PROC(am_i_a_big_character() ? j_flying_kick : j_flying_kick2);
    return 1;
}

namespace {
using drone_check = s32 (*)(DroneAI*);

// Runs the checks in order; the first that acts clears may_act.
bool first_acts(DroneAI* rec, const drone_check* checks, u32 n) {
    for (u32 i = 0; i < n; ++i)
        if (checks[i](rec)) {
            // Closes these checks until may_act is set again, normally by drone_entry.
            rec->may_act = 0;
            return true;
        }
    return false;
}

s32 own_fighter_watcher(DroneAI* rec) {
    switch (rec->fighter) {
    case 0: return drone_ai_vezhrak_watcher(rec);
    case 20: return drone_ai_vomit_watcher(rec);
    case DRONE_BOSS_FIGHTER: return drone_ai_duck_watcher(rec);
    default: return 0;
    }
}
} // namespace

f32 drone_ai_watcher() {
    qxpdata_plyr* me = plyr_pdata;
    if (!me) return 1.0f;
    DroneAI* rec = drone_rec();
    // 1. A takeover hands the fighter to its human.
    if (me->drone_takeover) {
        // The request is cleared and the fighter marked as human before this process changes its
        // own routine; the main process is sent to j_exit, so no drone routine goes on under the
        // player.
        me->drone_takeover = 0;
        me->computer_controlled = 0;
        qxproc* main = get_player_proc(plyr_obj);
        if (main) xfer_proc(main, j_exit);
        jump_sleep(p_plyr_aux2, 0.0f);
        return 0.0f;
    }
    if (disable_controllers == 1) return 1.0f;
    const qxproc* main = get_player_proc(plyr_obj);
    if (main && main->code == p_idle) return 1.0f;
    drone_ai_watcher_calculate_data(rec);
    if (rec->my_life == 0.0f) return 1.0f;
    // This countdown stands before the free test on purpose of order: it keeps running while the
    // fighter is busy.
    if (rec->pending_code == PENDING_TIMED_REACTION && rec->pending_ticks > 0) {
        if (--rec->pending_ticks == 0) {
            set_my_secondary_state(rec->pending_state);
            rec->reaction_pending = 0;
        }
    }
    if (!drone_fighter_free()) return 1.0f;
    const qxpdata_plyr* him = his_record();
    // A block lasts no longer than the attack it answers, so both marks drop once he stops
    // attacking.
    if (!him || !(him->state & STATE_ATTACKING)) {
        rec->blocking = 0;
        rec->block_counted = 0;
    }
    drone_ai_process_vomit_collision_counters(rec);
    // The boss takes the ordinary path even against a special move. On that path any pending
    // reaction is dropped.
    if (him && (him->secondary_state & SEC_SPECIAL_MOVE) && rec->fighter != DRONE_BOSS_FIGHTER) {
        if (drone_ai_check_for_special_move_reaction(rec)) return 1.0f;
    } else {
        rec->reaction_pending = 0;
        if (drone_ai_check_for_normal_blocking(rec)) return 1.0f;
    }
    if (drone_ai_reversal_watcher(rec)) return 1.0f;
    if (drone_ai_check_external_request_breakouts(rec)) return 1.0f;
    if (drone_ai_handle_arena_collisions(rec)) return 1.0f;
    if (drone_ai_process_background_states(rec)) return 1.0f;
    // The dividing line: the checks above may interrupt a running routine, those below only start
    // one when the main process is free.
    if (rec->routine_running == 1) return 1.0f;
    if (drone_ai_check_external_requests(rec)) return 1.0f;
    // A danger warning not served above is out of date by now. The bomb request is left alone, as
    // it may still be far away.
    rec->danger_breakout = 0;
    rec->danger_request = 0;
    if (drone_ai_check_evade_arena(rec)) return 1.0f;
    if (drone_ai_check_obstacles(rec)) return 1.0f;
    if (rec->watcher_fn && rec->watcher_fn(rec) == 1) return 1.0f;
    if (rec->may_act) {
        if (drone_ai_dizzy_watcher(rec)) {
            rec->may_act = 0;
            return 1.0f;
        }
        if (!fight_on) return 1.0f;
        static const drone_check opportunities[] = {
            drone_ai_freeze_watcher, drone_ai_attacker_reacting_watcher,
            drone_ai_attacker_defenseless_watcher, drone_ai_attacker_not_facing_watcher,
            drone_ai_push_watcher};
        if (first_acts(rec, opportunities, 5)) return 1.0f;
        // The bleeding hurry: a fighter losing blood gives up a waiting state sooner.
        const s32 st = rec->ai_state;
        // Making the change due now lets drone_ai_check_next_AIState draw a new state further down
        // in this same tick.
        if (me->bleed_rate != 0.0f && rec->level > 3 &&
            (st == AI_PASSIVE || st == AI_DEFEND || st == AI_EVADE)) {
            if (((rec->life_lead <= 0.55f && rec->my_life < 0.65f) || rec->my_life < 0.25f) &&
                randu0(100) < 30)
                rec->change_tick = exec_tick_ctr;
        }
        static const drone_check late[] = {drone_ai_taunt_watcher, drone_ai_charge_up_watcher,
                                           drone_ai_opponent_inair_watcher, own_fighter_watcher,
                                           drone_ai_beating_the_snot_out_of_him_watcher};
        if (first_acts(rec, late, 5)) return 1.0f;
    }
    drone_ai_check_next_AIState(rec);
    drone_ai_process_state(rec);
    return 1.0f;
}

// ---- AI states and their selection.

const drone_state_fn g_DroneAIJumpTable[NUM_AI_STATES] = {
    drone_ai_passive,      drone_ai_attack,       drone_ai_defend,
    drone_ai_evade,        drone_ai_mass_attack,  drone_ai_berserk,
    drone_ai_dodge_attack, drone_ai_knockdown,    drone_ai_dodge_attack};

// Percentages in the order of the jump table, here for level 0: passive 45, attack 25, defend 30.
// The table below it serves levels 1 and 2.
const u8 g_likelihoodOfChangingStateFingEasyLevel[NUM_AI_STATES] = {45, 25, 30, 0, 0, 0, 0, 0, 0};
const u8 g_likelihoodOfChangingStateEasyLevel[NUM_AI_STATES] = {30, 35, 35, 0, 0, 0, 0, 0, 0};
// Levels 5 to 8 on the max setting, the same for all fighters: defend 10, berserk 40, dodge attack
// 30, knockdown 20.
const u8 g_likelihoodOfChangingStateMAXLevel[NUM_AI_STATES] = {0, 0, 10, 0, 0, 40, 30, 20, 0};

// Per fighter: levels 3..5, then 6..8. Fighter 4's second band sums to 110, so its berserk
// weight covers every draw from 85 up and its knockdown weight is never reached.
const u8 g_likelihoodOfChangingState[NUM_DRONE_FIGHTERS][2][NUM_AI_STATES] = {
    {{5, 30, 30, 25, 0, 0, 0, 10, 0}, {0, 50, 10, 20, 0, 0, 10, 10, 0}},
    {{10, 30, 35, 5, 0, 10, 0, 10, 0}, {0, 25, 25, 5, 0, 20, 5, 20, 0}},
    {{10, 40, 10, 30, 0, 10, 0, 0, 0}, {0, 30, 10, 10, 0, 30, 10, 10, 0}},
    {{5, 40, 30, 20, 0, 0, 0, 5, 0}, {0, 50, 15, 30, 0, 0, 0, 5, 0}},
    {{5, 40, 30, 20, 0, 0, 0, 5, 0}, {0, 35, 20, 30, 0, 20, 0, 5, 0}},
    {{10, 50, 35, 0, 0, 0, 0, 5, 0}, {0, 50, 25, 20, 0, 0, 0, 5, 0}},
    {{5, 40, 30, 20, 0, 0, 0, 5, 0}, {0, 60, 10, 25, 0, 0, 0, 5, 0}},
    {{10, 30, 40, 5, 0, 5, 0, 10, 0}, {0, 30, 40, 5, 0, 15, 0, 10, 0}},
    {{10, 40, 20, 0, 0, 20, 0, 10, 0}, {0, 40, 20, 0, 0, 30, 0, 10, 0}},
    {{5, 40, 30, 25, 0, 0, 0, 0, 0}, {0, 40, 5, 25, 0, 5, 25, 0, 0}},
    {{5, 40, 30, 25, 0, 0, 0, 0, 0}, {0, 40, 20, 25, 0, 0, 15, 0, 0}},
    {{5, 40, 30, 25, 0, 0, 0, 0, 0}, {0, 55, 20, 25, 0, 0, 0, 0, 0}},
    {{10, 20, 20, 30, 0, 0, 15, 5, 0}, {0, 20, 0, 20, 0, 10, 40, 10, 0}},
    {{5, 40, 25, 25, 0, 0, 0, 5, 0}, {0, 50, 15, 25, 0, 5, 0, 5, 0}},
    {{10, 40, 15, 25, 0, 0, 0, 10, 0}, {0, 30, 5, 20, 0, 0, 25, 20, 0}},
    {{5, 30, 40, 20, 0, 0, 5, 0, 0}, {0, 50, 20, 20, 0, 0, 10, 0, 0}},
    {{5, 35, 30, 25, 0, 0, 0, 5, 0}, {0, 45, 20, 30, 0, 0, 0, 5, 0}},
    {{5, 35, 30, 25, 0, 0, 0, 5, 0}, {0, 25, 20, 25, 0, 20, 0, 10, 0}},
    {{5, 35, 30, 25, 0, 0, 0, 5, 0}, {0, 45, 25, 25, 0, 0, 0, 5, 0}},
    {{5, 30, 30, 25, 0, 0, 0, 10, 0}, {0, 40, 15, 25, 0, 0, 0, 20, 0}},
    {{20, 60, 20, 0, 0, 0, 0, 0, 0}, {5, 50, 25, 0, 0, 20, 0, 0, 0}},
    {{5, 40, 40, 5, 0, 0, 0, 10, 0}, {0, 45, 30, 5, 0, 10, 0, 10, 0}},
    {{5, 40, 30, 25, 0, 0, 0, 0, 0}, {0, 40, 20, 20, 0, 0, 20, 0, 0}},
    {{5, 40, 30, 25, 0, 0, 0, 0, 0}, {0, 40, 20, 20, 0, 0, 20, 0, 0}},
};

namespace {
constexpr f32 DRONE_CLOSE_SQ = 2.322576f;  // 1.524 units
constexpr f32 DRONE_PUSH_SQ = 4.134185f;   // 2.0333 units
constexpr f32 HURRY_LIFE_LEAD = 0.05f;
constexpr f32 BOSS_LEADS_CLEARLY = 0.45f;
constexpr s32 MIN_STATE_HOLD = 60;

bool waiting_state(s32 st) {
    return st == AI_PASSIVE || st == AI_DEFEND || st == AI_EVADE;
}

// Seconds left on the round clock; a round without a clock never runs short.
bool clock_below(s32 seconds) {
    return !b_game_timer_off && game_time_sec < seconds;
}

// A tick that lies after now on the exec clock (which wraps).
bool after_now(u32 tick) {
    // The signed difference orders two ticks correctly across a wrap while they are less than half
    // the counter's range apart.
    return s32(tick - exec_tick_ctr) > 0;
}

const u8* state_weights(const DroneAI* rec) {
    const s32 lv = rec->level;
    if (lv <= 0) return g_likelihoodOfChangingStateFingEasyLevel;
    if (lv <= 2) return g_likelihoodOfChangingStateEasyLevel;
    // Max takes over from level 5, so level 5 reads the fighter's first band on the other settings
    // but not here. A fighter id past the table uses row 0.
    if (lv > 4 && rec->setting == CPU_MAX) return g_likelihoodOfChangingStateMAXLevel;
    const u32 f = rec->fighter < NUM_DRONE_FIGHTERS ? rec->fighter : 0;
    return g_likelihoodOfChangingState[f][lv > 5 ? 1 : 0];
}
} // namespace

// Adds the weights up until the sum passes the draw. With 45, 25, 30 the draws 0 to 44 give state
// 0, 45 to 69 state 1 and 70 to 99 state 2. A zero weight is never chosen, and a draw at or above
// the total gives -1.
s32 drone_ai_walk_weights(const u8* weights, s32 draw) {
    s32 sum = 0;
    for (u32 i = 0; i < NUM_AI_STATES; ++i) {
        sum += weights[i];
        if (sum > draw) return s32(i);
    }
    return -1;
}

void drone_ai_check_next_AIState(DroneAI* rec) {
    rec->ai_state = drone_ai_fetch_next_AIState(rec);
}

// Keeps the current state until its hold runs out, then draws the next one and how long to hold
// it.
s32 drone_ai_fetch_next_AIState(DroneAI* rec) {
    const u32 now = exec_tick_ctr;
    const s32 current = rec->ai_state;
    // In the last ten seconds, a fighter without a real lead stops waiting: its hold ends now and
    // a new state is drawn each time it is still in a waiting one.
    if (clock_below(10) && rec->life_lead < HURRY_LIFE_LEAD && waiting_state(current) && rec->level > 2)
        rec->change_tick = now;
    if (after_now(rec->change_tick)) return current;
    s32 next = drone_ai_walk_weights(state_weights(rec), randu0(100));
    if (next < 0) return current; // change_tick stays past: the draw repeats next tick
    // The hold starts at 120 ticks plus a drawn multiple of 60. Attacking states are held longer:
    // at level 6, even with every draw at zero, attack lasts 120 + 60 + 30 = 210 ticks.
    s32 h = 120 + 60 * s32(randu0(3));
    if (next == AI_PASSIVE && rec->level > 2) h -= randu0(60);
    if (next == AI_KNOCKDOWN) h += randu0(60) + 60;
    if (next == AI_ATTACK || next == AI_DODGE_ATTACK || next == AI_BERSERK) {
        h += randu0(60) + 60;
        if (rec->level > 5) h += 60 * s32(randu0(2)) + 30;
    }
    if (h < MIN_STATE_HOLD) h = MIN_STATE_HOLD;
    rec->change_tick = now + u32(h);
    // Both replacements come after the hold is set, so the attack put in keeps the hold drawn for
    // the state it replaces.
    if (clock_below(15) && next != AI_ATTACK && next != AI_BERSERK && next != AI_KNOCKDOWN &&
        next != AI_DODGE_ATTACK && rec->life_lead < HURRY_LIFE_LEAD && rec->level > 2)
        next = AI_ATTACK;
    if (attract_demo() && (next == AI_PASSIVE || next == AI_DEFEND)) next = AI_ATTACK;
    return next;
}

void drone_ai_process_state(DroneAI* rec) {
    // The state indexes the jump table below, so a value outside it restarts the record, which
    // gives a valid one.
    if (rec->ai_state < 0 || rec->ai_state >= s32(NUM_AI_STATES)) drone_ai_initialize(rec);
    if (attract_demo() && rec->ai_state == AI_PASSIVE) rec->ai_state = AI_ATTACK;
    // Whatever was drawn, the boss runs the mass attack, whose own active and passive phases take
    // the place of the states.
    if (rec->fighter == DRONE_BOSS_FIGHTER) rec->ai_state = AI_MASS_ATTACK;
    g_DroneAIJumpTable[rec->ai_state]();
}

s32 drone_ai_check_push(DroneAI* rec) {
    // The draw is last, so 8 percent applies to each tick in which a push is possible and in
    // reach.
    if (drone_ai_can_push(rec) && rec->dist_sq < DRONE_PUSH_SQ && randu0(100) < 8) {
        AI_XFER_PLAYER_PROC(drone_ai_perform_push);
        return 1;
    }
    return 0;
}

f32 drone_ai_passive() {
    drone_ai_check_for_passive_movement(drone_rec());
    return 0.0f;
}

f32 drone_ai_attack() {
    DroneAI* rec = drone_rec();
    // The order is the priority, and the first check that acts ends the tick. The attack gets a
    // second try below when style, throw and movement all decline.
    if (drone_ai_check_change_style(rec) || drone_ai_check_attack(rec, 0, 0) ||
        drone_ai_check_for_throw(rec) || drone_ai_check_for_aggressive_movement(rec))
        return 0.0f;
    drone_ai_check_attack(rec, 0, 0);
    return 0.0f;
}

f32 drone_ai_defend() {
    DroneAI* rec = drone_rec();
    // One draw picks either the attack or the push, never both; defensive movement fills in when
    // the picked one does nothing.
    const s32 acted = randu0(100) < 60 ? drone_ai_check_attack(rec, 0, 0) : drone_ai_check_push(rec);
    if (!acted) drone_ai_check_for_defend_movement(rec);
    return 0.0f;
}

f32 drone_ai_evade() {
    DroneAI* rec = drone_rec();
    if (drone_ai_check_for_evade_attack(rec) || drone_ai_check_for_evade_movement(rec)) return 0.0f;
    drone_ai_check_for_throw(rec);
    return 0.0f;
}

namespace {
s32 boss_phase_ticks() {
    return 120 + 15 * s32(randu0(5));
}

// The boss alternates active and passive phases; it turns passive only while it leads clearly.
void boss_phase_step(DroneAI* rec) {
    // Runs one tick off the phase and acts only when it is over. A fresh record has 0 ticks, so
    // the first call already chooses a phase.
    if (--rec->phase_ticks >= 0) return;
    if (rec->boss_passive) {
        // A passive phase is always followed by an active one of at least 180 ticks.
        rec->boss_passive = 0;
        rec->phase_ticks = 180 + 15 * s32(randu0(5));
        rec->may_act = 1;
        return;
    }
    if (rec->life_lead <= BOSS_LEADS_CLEARLY) {
        rec->phase_ticks = -1; // still run out: the test repeats next tick
        return;
    }
    const s32 lv = level_index(rec);
    if (randu0(100) < g_likelihoodOfPassiveSwitch[lv]) {
        rec->boss_passive = 1;
        rec->phase_ticks = boss_phase_ticks();
        // Shuts the watcher's openings for a passive boss.
        rec->may_act = 0;
    } else {
        rec->phase_ticks = boss_phase_ticks();
        rec->boss_passive = 0;
        rec->may_act = 1;
    }
}
} // namespace

f32 drone_ai_mass_attack() {
    DroneAI* rec = drone_rec();
    boss_phase_step(rec);
    if (rec->boss_passive) {
        drone_ai_check_for_uzgrath_passive_movement(rec);
        return 0.0f;
    }
    if (drone_ai_check_attack(rec, 0, 0) || drone_ai_should_evade_attack(rec) ||
        drone_ai_check_for_aggressive_throw(rec))
        return 0.0f;
    drone_ai_check_for_uzgrath_aggressive_movement(rec);
    return 0.0f;
}

f32 drone_ai_berserk() {
    DroneAI* rec = drone_rec();
    if (drone_ai_check_for_berserker_movement(rec) || drone_ai_check_for_throw(rec)) return 0.0f;
    // The push is considered on half of the ticks that get this far, and then still has its own 8
    // percent draw.
    if (randu0(100) < 50 && drone_ai_check_push(rec)) return 0.0f;
    drone_ai_check_attack(rec, 1, 0);
    return 0.0f;
}

f32 drone_ai_dodge_attack() {
    DroneAI* rec = drone_rec();
    if (drone_ai_check_change_style(rec)) return 0.0f;
    // One draw in eight looks for an attack; otherwise the tick goes to dodging.
    if (randu0(8) == 0 && drone_ai_check_attack(rec, 1, 0)) return 0.0f;
    drone_ai_check_for_dodge_movement(rec);
    return 0.0f;
}

// Closes in first, then narrows by distance: past the near limit nothing happens, between the
// close and near limits 90 percent of the ticks end here, and inside it goes on. Push and throw
// come before the knock-down, which is handed over without a further draw.
f32 drone_ai_knockdown() {
    DroneAI* rec = drone_rec();
    if (drone_ai_check_for_knockdown_movement(rec)) return 0.0f;
    if (rec->dist_sq > DRONE_NEAR_SQ) return 0.0f;
    if (rec->dist_sq > DRONE_CLOSE_SQ && randu0(100) < 90) return 0.0f;
    if (randu0(100) < 50 && drone_ai_check_push(rec)) return 0.0f;
    if (drone_ai_check_for_throw(rec)) return 0.0f;
    AI_XFER_PLAYER_PROC(drone_ai_perform_knockdown);
    return 0.0f;
}

// ---- Perform routines.

const drone_move_entry KatanaUpSlice = {0, 9};

const drone_move_entry* drone_style_move(u32 style, u32 index) {
    // A null result is allowed for: start_move_entry ignores it, and
    // drone_ai_perform_script_attack goes back to the stance.
    if (style >= NUM_FSTYLES || index >= NUM_FSTYLE_MOVES) return nullptr;
    return &fstyle_table[style].moves[index];
}

namespace {
constexpr u32 MOVE_STYLE_SCRIPT = 0;
constexpr u32 MOVE_NATIVE = 1;
constexpr u32 MOVE_OWN_SCRIPT = 2;
constexpr u32 MOVE_REACTIONS_SCRIPT = 3;

constexpr u32 CAT_LOW = 3;
constexpr u32 CAT_REVERSAL = 5;
constexpr u32 CAT_ESCAPE = 6;
constexpr u32 CAT_TAUNT = 7;
constexpr u32 CAT_CHARGE = 8;
constexpr u32 CAT_KNOCK_DOWN = 9;
constexpr u32 CAT_POP_UP = 10;

constexpr u32 STYLE_ANI_CROUCH = 20;
constexpr u32 MOVES_PUSH = 20;   // attack button 5, stick neutral
constexpr u32 MOVES_IMPALE = 23; // attack button 5, stick toward the opponent
constexpr s32 WEAPON_SLOT = 2;
constexpr u32 SPECIAL_RANGED_NEAR = 0x24;
constexpr u32 SPECIAL_RANGED_FAR = 0x28;
constexpr u32 SPECIAL_FAST_CATCH = 0x20F;
constexpr u32 OPPONENT_BUSY_BITS = 0x1500; // attacking, jump-attacking or ducking
constexpr u32 SEC_PROJECTILE_DUCKED = 0x0101;
constexpr u32 CHARGE_TICKS = 240;
constexpr s32 DUCK_WATCH_TICKS = 26;
constexpr f32 ROOM_BEHIND = 1.524f;
constexpr f32 FACING_DOT = -0.86f;
constexpr f32 ATTACK_RANGE_SQ = 1.486449f;  // 1.2192 units
constexpr f32 ATTACK_RANGE2_SQ = 3.344509f; // 1.8288 units

const u32 kPushStyles[] = {0, 1, 11, 30, 36, 37, 38, 42, 50, 58};

f32 exit_move() {
    return continue_at(j_exit);
}

const style_slot* active_slot() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return nullptr;
    return active_style_slot_of(r);
}

bool in_slot(s32 slot) {
    return plyr_pdata && plyr_pdata->active_style_slot == slot;
}

bool is_boss() {
    return plyr_pdata && plyr_pdata->fighter_id == s32(DRONE_BOSS_FIGHTER);
}

// The opponent's stick: 1 left, 2 right, 5 either with down, 3 up, 4 down, 0 nothing.
s32 his_stick(const qxpdata_plyr* him) {
    const s32 pad = s32(him->pad);
    const bool down = check_switch(pad, SW_LDN);
    // Left is tested before right and both before up, so a diagonal with up counts as left or
    // right.
    if (check_switch(pad, SW_LLT)) return down ? 5 : 1;
    if (check_switch(pad, SW_LRT)) return down ? 5 : 2;
    if (check_switch(pad, SW_LUP)) return 3;
    return down ? 4 : 0;
}

u32 mirror_chance(const DroneAI* rec) {
    switch (rec->setting) {
    case CPU_MEDIUM: return rec->rung > 3 ? 35 : 0;
    case CPU_HARD: return 60;
    case CPU_MAX: return 85;
    default: return 0;
    }
}

// Runs the entry by its kind; the script kinds and a native move never come back.
void start_move_entry(const drone_move_entry* e) {
    qxpdata_plyr* r = plyr_pdata;
    if (!e || !r) return;
    switch (e->kind) {
    case MOVE_STYLE_SCRIPT:
        if (const style_slot* s = active_slot()) cmdscript_execute_and_jump(&s->script, e->target);
        break;
    case MOVE_NATIVE:
        if (qxproc_code routine = move_routine(e->target)) continue_at(routine);
        break;
    case MOVE_OWN_SCRIPT: cmdscript_execute_and_jump(&r->own_script, e->target); break;
    case MOVE_REACTIONS_SCRIPT: cmdscript_execute_and_jump(&reactions_cmo, e->target); break;
    default: break;
    }
}

// The start of a chosen move: nothing in the air.
void start_grounded(const drone_move_entry* e) {
    // In the air the move is dropped, and the caller's exit_move ends the routine.
    if (am_i_airborn()) return;
    pre_attack_chores();
    start_move_entry(e);
}

// A random move of the category from the active style, or 0.
// Switches to the first slot with a move of the category; false when there is none or the
// switch failed.
bool switch_to_slot_with(DroneAI* rec, u32 category) {
    const s32 slot = drone_ai_fetch_fightstyle_num_with_attack(category);
    if (slot < 0) return false;
    drone_ai_force_change_style(rec, slot);
    // Asks the record instead of relying on the change having worked.
    return in_slot(slot);
}

// The reversal and the knock-down: a move of the category from a slot that has one.
f32 perform_category_from_any_slot(u32 category, bool reversal) {
    DroneAI* rec = drone_rec();
    // The distance and readiness test comes before the slot change, so a refused attack leaves the
    // style as it was.
    if (!drone_ai_prepare_for_attack(rec) || !switch_to_slot_with(rec, category)) return exit_move();
    if (reversal) vyk_call(42);
    start_grounded(random_style_move(category));
    rec->blocking = 0;
    return exit_move();
}
} // namespace

// Plays the move that another routine has stored in move_entry. A special move first waits by
// level; any other may first copy a human opponent's side step. A computer opponent is never
// copied, because human is false for it.
f32 drone_ai_perform_script_attack() {
    DroneAI* rec = drone_rec();
    qxpdata_plyr* me = plyr_pdata;
    const qxpdata_plyr* him = his_record();
    const bool human = him && !him->computer_controlled;
    const s32 stick = human ? his_stick(him) : 0;
    const drone_move_entry* e = rec->move_entry;
    if (!e) {
        blend_to_stance(0.1f);
        return exit_move();
    }
    const s32 lv = level_index(rec);
    if (rec->move_source & 1) {
        // Bit 0 of move_source marks a special move. At level 0 the wait is 8 + randu0(6) ticks.
        qxproc_sleep(f32(g_baseSpecialMoveWait[lv] + randu0(g_randSpecialMoveWait[lv])));
    } else if (human && me && !is_boss() && !(him->state & OPPONENT_BUSY_BITS) && !f_round_over &&
               !f_game_over && (him->side_step_dir != 0 || stick != 0)) {
        const u32 p = mirror_chance(rec);
        if (p && randu0(100) < p) {
            // Sides are relative to the fighters, so the same step by the opponent means 1 for a
            // fighter on the left and 0 for one on the right; the other direction uses the
            // opposite value.
            const s32 left = is_player_on_left(plyr_obj) ? 1 : 0;
            if (him->side_step_dir == 3 || stick == 3)
                drone_step_LR_true(always_true, 5, left);
            else if (him->side_step_dir == 4 || stick == 4)
                drone_step_LR_true(always_true, 5, 1 - left);
        }
    }
    start_grounded(e);
    return exit_move();
}

f32 drone_ai_perform_reversal() {
    return perform_category_from_any_slot(CAT_REVERSAL, true);
}

f32 drone_ai_perform_knockdown() {
    return perform_category_from_any_slot(CAT_KNOCK_DOWN, false);
}

f32 drone_ai_perform_escape() {
    DroneAI* rec = drone_rec();
    if (!drone_ai_prepare_for_attack(rec)) return exit_move();
    // Set before the slot is looked for, so an attack follows even when no style has an escape
    // move.
    rec->attack_request = 1;
    if (!switch_to_slot_with(rec, CAT_ESCAPE)) return exit_move();
    set_my_state(ST_ESCAPE);
    start_grounded(random_style_move(CAT_ESCAPE));
    rec->blocking = 0;
    return exit_move();
}

f32 drone_ai_perform_impale_attack() {
    DroneAI* rec = drone_rec();
    if (!drone_ai_prepare_for_attack(rec)) return exit_move();
    drone_ai_force_change_style(rec, WEAPON_SLOT);
    if (!in_slot(WEAPON_SLOT)) return exit_move();
    start_grounded(drone_style_move(active_style(), MOVES_IMPALE));
    rec->blocking = 0;
    return exit_move();
}

f32 drone_ai_perform_charge_up() {
    DroneAI* rec = drone_rec();
    if (!switch_to_slot_with(rec, CAT_CHARGE)) return exit_move();
    rec->attack_request = 1;
    // Holds the state for 240 ticks, and the line below makes it an attacking one, so the charge
    // is followed up and not wasted on waiting.
    rec->change_tick = exec_tick_ctr + CHARGE_TICKS;
    if (rec->ai_state != AI_ATTACK && rec->ai_state != AI_BERSERK) rec->ai_state = AI_ATTACK;
    rec->attack_category = CAT_CHARGE;
    return continue_at(drone_ai_perform_attack);
}

f32 drone_ai_perform_taunt() {
    DroneAI* rec = drone_rec();
    if (!switch_to_slot_with(rec, CAT_TAUNT)) return exit_move();
    rec->attack_category = CAT_TAUNT;
    return continue_at(drone_ai_perform_attack);
}

f32 drone_ai_perform_weapon_attack() {
    DroneAI* rec = drone_rec();
    drone_ai_force_change_style(rec, WEAPON_SLOT);
    if (!in_slot(WEAPON_SLOT)) return exit_move();
    rec->attack_category = ATTACK_MED_RANGE;
    return continue_at(drone_ai_perform_attack);
}

f32 drone_ai_perform_low_attack() {
    drone_rec()->attack_category = CAT_LOW;
    return continue_at(drone_ai_perform_attack);
}

f32 drone_ai_perform_attack() {
    DroneAI* rec = drone_rec();
    // Unlike the other routines this returns 1 instead of leaving, so the attack is tried again
    // next tick.
    if (!drone_ai_prepare_for_attack(rec)) return 1.0f;
    pre_attack_chores();
    const drone_move_entry* e = random_style_move(rec->attack_category);
    if (!e) return exit_move();
    start_grounded(e);
    return exit_move();
}

f32 drone_ai_perform_push() {
    DroneAI* rec = drone_rec();
    const qxpdata_plyr* me = plyr_pdata;
    if (!me) return exit_move();
    s32 slot = -1;
    // Only the first two slots are searched, and the loop condition stops at the first that can
    // push. The weapon slot is never used for it.
    for (s32 i = 0; i < 2 && slot < 0; ++i)
        for (u32 s : kPushStyles)
            if (me->styles[i].style == s) slot = i;
    if (slot < 0) return exit_move();
    drone_ai_force_change_style(rec, slot);
    if (!in_slot(slot)) return exit_move();
    rec->move_entry = drone_style_move(me->styles[slot].style, MOVES_PUSH);
    return continue_at(drone_ai_perform_script_attack);
}

namespace {
f32 perform_special(u32 mask) {
    DroneAI* rec = drone_rec();
    const drone_move_entry* e = drone_ai_get_random_special_move(mask);
    if (!e) return exit_move();
    rec->move_entry = e;
    // An odd value, so drone_ai_perform_script_attack adds the special-move wait.
    rec->move_source = 1;
    return continue_at(drone_ai_perform_script_attack);
}
} // namespace

f32 drone_ai_perform_range_attack() {
    return perform_special(drone_rec()->dist_sq > DRONE_MIDDLE_SQ ? SPECIAL_RANGED_FAR : SPECIAL_RANGED_NEAR);
}

f32 catch_opponent() {
    return perform_special(SPECIAL_FAST_CATCH);
}

f32 drone_ai_perform_combo_attack() {
    DroneAI* rec = drone_rec();
    const u32 style = active_style();
    const s32 i = drone_ai_get_random_combo_opener(style);
    // Set before the opener is tested. handicap_get_simplified_difficulty_level reads it to choose
    // its combo path, and drone_entry clears it.
    rec->combo_attacking = 1;
    if (i < 0) return exit_move();
    rec->move_entry = drone_style_move(style, u32(i));
    return continue_at(drone_ai_perform_script_attack);
}

f32 drone_ai_perform_block() {
    return continue_at(x_block);
}

f32 drone_ai_change_style() {
    // Goes to drone_entry directly, where waiting requests are served in the new style.
    drone_ai_force_change_style(drone_rec(), s32(randu0(3)));
    return continue_at(drone_entry);
}

f32 change_to_weapon_style_with_j_exit() {
    drone_ai_force_change_style(drone_rec(), WEAPON_SLOT);
    return exit_move();
}

f32 katana_slice_with_jexit() {
    rotate_towards_him(0.2f);
    DroneAI* rec = drone_rec();
    rec->move_entry = &KatanaUpSlice;
    // An even value: the slice starts without the special-move wait.
    rec->move_source = 2;
    return continue_at(drone_ai_perform_script_attack);
}

void drone_ai_perform_jump_attack(DroneAI* rec) {
    // Arms drone_ai_process_background_states, which adds the kick when the jump comes within
    // reach.
    rec->jump_kick_done = 0;
    AI_XFER_PLAYER_PROC(jump_towards_opponent_with_jexit);
    set_my_state(0);
}

// ---- Immediate reactions.

f32 drone_ai_special_attack_now() {
    DroneAI* rec = drone_rec();
    // Set only around this one call, so that the choice of attack can see it and no later one
    // does.
    rec->special_now = 1;
    drone_ai_check_attack(rec, 1, 1);
    rec->special_now = 0;
    return exit_move();
}

f32 drone_ai_counter_attack_now() {
    DroneAI* rec = drone_rec();
    // With no attack to be had from here, the fighter jumps closer and leaves a request, so
    // drone_entry tries again after landing.
    if (!drone_ai_check_attack(rec, 1, 1)) {
        jump_towards_opponent();
        rec->attack_request = 1;
        rec->blocking = 0;
    }
    return exit_move();
}

f32 drone_ai_attack_obstacle_now() {
    DroneAI* rec = drone_rec();
    if (!drone_ai_prepare_for_attack(rec)) return exit_move();
    if (qxobj* o = plyr_obj) {
        o->extra_flags |= FOBJ_OBSTACLE_TARGET;
        o->placement_flags &= u8(~FOBJ_TIGHTROPE);
    }
    // The obstacle search stores x and z only; height plays no part in turning.
    const RwV3d at = {rec->obstacle_pos[0], 0.0f, rec->obstacle_pos[2]};
    rotate_towards_position(&at, 0.2f);
    const drone_move_entry* e = random_style_move(CAT_KNOCK_DOWN);
    if (!e) e = random_style_move(CAT_POP_UP);
    if (!e) return exit_move();
    rec->move_entry = e;
    return continue_at(drone_ai_perform_script_attack);
}

f32 drone_ai_dodge_3d_with_counter() {
    DroneAI* rec = drone_rec();
    // Circles until he no longer faces this fighter or the time is up. The facing is tested again
    // below, as the step may have ended on time alone.
    drone_step_to_roomier_side(HeIsNotFacing, 20 * (1 + randu0(3)));
    if ((drone_ai_should_counter_attack_after_block(rec) || rec->level > 6) && HeIsNotFacing())
        rec->attack_request = 1;
    rec->blocking = 0;
    return exit_move();
}

f32 drone_ai_avoid_position_now() {
    return continue_at(side_step_to_center_with_jexit);
}

// Chooses a way out by the room behind. With room and the opponent within the middle distance, 35
// percent side step, 26 dash back and 39 walk back. With room and him farther off, 85 percent side
// step and the rest jump at him. With no room, danger from the arena means a side step and any
// other danger the jump.
f32 drone_ai_avoid_danger_area_now() {
    DroneAI* rec = drone_rec();
    rec->danger_request = 0;
    if (dist_behind_me() > ROOM_BEHIND) {
        if (rec->dist_sq < DRONE_MIDDLE_SQ) {
            if (randu0(100) < 35) return continue_at(side_step_to_center_with_jexit);
            if (randu0(100) < 40) return continue_at(dash_back_with_jexit);
            return continue_at(drone_walk_backwards_with_jexit);
        }
        if (randu0(100) >= 15) return continue_at(side_step_to_center_with_jexit);
    } else if (rec->danger_from_arena) {
        return continue_at(side_step_to_center_with_jexit);
    }
    jump_towards_opponent();
    return exit_move();
}

// Ducks under an attack or projectile and strikes back when it is over. Each new attack is
// recognised by a change of attack_counter. One of height 0 or 7 turns the duck into a block; any
// other starts the watch of 26 ticks again. The boss blocks from the start.
f32 drone_ai_duck_attack() {
    DroneAI* rec = drone_rec();
    qxpdata_plyr* me = plyr_pdata;
    const qxpdata_plyr* him = his_record();
    if (!me || !him) return exit_move();
    me->seen_attack_counter = s32(him->attack_counter);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    if (is_boss()) return continue_at(x_block);
    init_ground_move();
    set_my_state(ST_CROUCHING);
    blend_to_ani(my_style_anim(STYLE_ANI_CROUCH), ANIM_MODE_HOLD, 0.1f);
    set_my_state(ST_CROUCHED);
    // At least ten ticks down before the opponent is looked at again.
    for (me->wait_ticks = 10; me->wait_ticks > 0; --me->wait_ticks) qxproc_sleep(1.0f);
    u32 last_attack = exec_tick_ctr;
    // Ends when he has neither an attack nor a projectile going, or 26 ticks after the last attack
    // seen, whichever comes first.
    while (exec_tick_ctr - last_attack <= u32(DUCK_WATCH_TICKS) &&
           ((him->state & STATE_ATTACKING) || him->projectile_in_flight)) {
        if (him->secondary_state != SEC_PROJECTILE_DUCKED && s32(him->attack_counter) != me->seen_attack_counter) {
            if (him->attack_height == 0 || him->attack_height == 7) return continue_at(x_block);
            me->seen_attack_counter = s32(him->attack_counter);
            last_attack = exec_tick_ctr;
        }
        qxproc_sleep(1.0f);
    }
    rec->blocking = 0;
    drone_ai_check_attack(rec, 1, 1);
    set_my_state(0);
    return continue_at(j_exit_blend_stance);
}

// ---- Movement wrappers.

f32 step_forward_with_jexit() {
    step_forward();
    return exit_move();
}

f32 step_backward_with_jexit() {
    step_backward();
    return exit_move();
}

f32 dash_back_with_jexit() {
    drone_rec()->blocking = 0;
    // The boss takes a plain step instead of the dash.
    if (is_boss()) {
        step_backward();
        return exit_move();
    }
    return continue_at(joy_dash_back);
}

f32 jump_towards_opponent_with_jexit() {
    jump_towards_opponent();
    return exit_move();
}

f32 jump_towards_opponent_with_j_exit() {
    jump_towards_opponent();
    drone_rec()->blocking = 0;
    return exit_move();
}

f32 jump_towards_opponent_with_attack() {
    jump_towards_opponent();
    DroneAI* rec = drone_rec();
    rec->attack_request = 1;
    rec->blocking = 0;
    return exit_move();
}

f32 jump_away_opponent_with_jexit() {
    jump_away_opponent();
    drone_rec()->blocking = 0;
    return exit_move();
}

f32 jump_away_opponent_with_j_exit() {
    // With no more than 1.524 units behind, a jump back has no room, so the fighter steps aside
    // instead.
    if (dist_behind_me() <= ROOM_BEHIND)
        drone_step_to_roomier_side(always_false, 30 * (1 + randu0(3)));
    else
        jump_away_opponent();
    drone_rec()->blocking = 0;
    return exit_move();
}

f32 side_step_to_center_with_jexit() {
    drone_step_to_roomier_side(always_false, 25 * (1 + randu0(3)));
    return exit_move();
}

f32 side_step_to_center_long_with_jexit() {
    drone_step_to_roomier_side(always_false, 60 * (1 + randu0(3)));
    return exit_move();
}

f32 side_step_to_center_attack_with_jexit() {
    drone_step_to_roomier_side(HeIsNotFacing, 30 * (1 + randu0(3)));
    return exit_move();
}

f32 walk_forward_attackdist_with_jexit() {
    // Stops in range, about 1.22 units, or after 60 ticks; the variant below stops sooner, at
    // about 1.83 units.
    drone_walk_FB_true(InAttackRange, 60, 1);
    return exit_move();
}

f32 walk_forward_attackdist2_with_jexit() {
    drone_walk_FB_true(InAttackRange2, 60, 1);
    return exit_move();
}

f32 drone_walk_backwards_with_jexit() {
    drone_walk_FB_true(always_false, 10 * (1 + randu0(3)), 0);
    return exit_move();
}

f32 drone_walk_backwards_further_with_jexit() {
    drone_walk_FB_true(always_false, 25, 0);
    return exit_move();
}

// ---- The walking loops.

namespace {
constexpr u32 STYLE_ANI_STEP_FWD = 1;
constexpr u32 STYLE_ANI_STEP_BACK = 2;
constexpr u32 STYLE_ANI_SIDE_STEP_1 = 3;
constexpr u32 STYLE_ANI_SIDE_STEP_2 = 4;
constexpr u32 STYLE_ANI_WALK_FWD = 5;
constexpr u32 STYLE_ANI_WALK_BACK = 6;
constexpr u32 STYLE_ANI_SIDE_WALK_1 = 7;
constexpr u32 STYLE_ANI_SIDE_WALK_2 = 8;
constexpr u32 ANIM_MOVE_FLAG = 0x40;
constexpr u32 ANIM_MODE_HOLD_ROOT_PASS = ANIM_MODE_HOLD | ANIM_ROOT_PASS_WEIGHT; // 35

void mark_anim_for_move() {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= ANIM_MOVE_FLAG;
}

f32 anim_end() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.hi_frame : 0.0f;
}

// One tick of a loop: step and pose the body, then sleep.
void step_one_tick() {
    if (qxpdata_anim* p = plyr_anim_pdata) {
        advance_anim(p);
        pose_anim(p, 1);
    }
    qxproc_sleep(1.0f);
}

// Exec ticks from a loop's start.
struct walk_clock {
    u32 start;
    u32 max;
    // The unsigned difference survives a wrap of the counter. A limit of 0 is up at once.
    bool up() const { return exec_tick_ctr - start >= max; }
};

// Styles 6 and 13 end a walk on the other lead side.
void blend_walk_end() {
    const u32 s = active_style();
    (s == 6 || s == 13 ? blend_to_fstance : blend_to_stance)(0.1f);
}
} // namespace

// Walks in two parts. The opening step plays to its end frame whatever stop says, so a limit of 10
// ticks still gives one whole step. After it, the walk either finishes or goes into a loop that
// tests stop and the clock every tick and turns to the opponent as it goes.
void drone_walk_FB_true(drone_stop_fn stop, u32 max_ticks, s32 forward) {
    const walk_clock clock{exec_tick_ctr, max_ticks};
    // A style number past the table takes row 0 for its rates.
    const fstyle& row = fstyle_table[active_style() < NUM_FSTYLES ? active_style() : 0];
    const bool boss = is_boss();
    init_ground_move_no_aniproc();
    truv_function(0);
    rotate_towards_him(0.2f);
    set_my_state(forward ? ST_STEP_FORWARD : ST_STEP_BACK);
    mark_anim_for_move();
    blend_to_ani(my_style_anim(forward ? STYLE_ANI_STEP_FWD : STYLE_ANI_STEP_BACK), ANIM_MODE_HOLD_ROOT_PASS, 0.2f);
    set_ani_speed(forward ? row.step_fwd_rate : row.step_back_rate);
    set_ani_weight(forward ? row.step_fwd_scale : row.step_back_scale);
    // The boss has fixed frames. For others, an animation ending at frame 40 gives 27 forward and
    // 26 back, leaving the last frames for the finish below.
    const f32 start_end = boss ? (forward ? 16.0f : 24.0f) : anim_end() - (forward ? 13.0f : 14.0f);
    ani_to_frame_x_call(face_opponent_now, start_end);
    snd_req(SND_STEP_END);
    if (stop() || clock.up()) {
        ani_to_frame_x(anim_end() - 10.0f);
        set_ani_speed(1.0f);
        blend_walk_end();
        return;
    }
    blend_to_ani(my_style_anim(forward ? STYLE_ANI_WALK_FWD : STYLE_ANI_WALK_BACK), ANIM_MODE_LOOP, 0.2f);
    set_ani_speed(forward ? row.walk_fwd_rate : row.walk_back_rate);
    while (!stop() && !clock.up()) {
        face_opponent_now();
        step_one_tick();
    }
    blend_to_stance(0.1f);
}

// The sideways counterpart. Here stop is tested on every frame of the opening step as well, so a
// stop function that is true from the start skips directly to the finish. The clock is not looked
// at until the step is done.
void drone_step_LR_true(drone_stop_fn stop, u32 max_ticks, s32 side) {
    const walk_clock clock{exec_tick_ctr, max_ticks};
    const fstyle& row = fstyle_table[active_style() < NUM_FSTYLES ? active_style() : 0];
    rotate_towards_him(0.2f);
    init_3d_move_no_aniproc();
    set_my_state(0);
    truv_function(0);
    mark_anim_for_move();
    // A flipped fighter uses the other animation for the same side: side 1 gives the first when
    // not flipped and the second when flipped.
    const bool first = (side == 1) != (am_i_flipped() != 0);
    blend_to_ani(my_style_anim(first ? STYLE_ANI_SIDE_STEP_1 : STYLE_ANI_SIDE_STEP_2), ANIM_MODE_HOLD, 0.2f);
    set_ani_speed(is_boss() ? 1.6f : 1.0f);
    set_ani_weight(1.0f);
    // The end of the start animation stops the wait too, should it be shorter than the step.
    while (!stop() && plyr_anim_pdata && plyr_anim_pdata->cur.frame < row.side_step_frames &&
           plyr_anim_pdata->cur.frame < anim_end()) {
        dodge_3d_scan();
        step_one_tick();
    }
    snd_req(SND_STEP_END);
    if (stop() || clock.up()) {
        ani_to_blend_frame(10.0f);
        set_ani_speed(1.0f);
        blend_to_stance(0.1f);
        return;
    }
    blend_to_ani(my_style_anim(first ? STYLE_ANI_SIDE_WALK_1 : STYLE_ANI_SIDE_WALK_2), ANIM_MODE_LOOP, 0.1f);
    while (!stop() && !clock.up()) step_one_tick();
    blend_to_stance(0.1f);
}

void drone_step_to_roomier_side(drone_stop_fn stop, u32 max_ticks) {
    f32 a = 0.0f;
    f32 b = 0.0f;
    tr_dist_to_arena_edge(&a, &b);
    // The larger of the two distances wins; a tie takes side 1.
    drone_step_LR_true(stop, max_ticks, a > b ? 0 : 1);
}

s32 always_true() {
    return 1;
}

s32 always_false() {
    return 0;
}

s32 HeIsNotFacing() {
    if (!his_obj) return 1;
    RwV3d to_him = {0.0f, 0.0f, 0.0f};
    uv_to_opponent(&to_him);
    RwV3d his_facing;
    uv_from_angle_y(&his_facing, his_obj->ang.y);
    // Facing straight at this fighter gives -1. Anything above -0.86, a turn of more than about 31
    // degrees away, counts as not facing, and so does a missing opponent.
    return to_him.x * his_facing.x + to_him.z * his_facing.z > FACING_DOT ? 1 : 0;
}

s32 InAttackRange() {
    return xz_distance_between_players() < ATTACK_RANGE_SQ ? 1 : 0;
}

s32 InAttackRange2() {
    return xz_distance_between_players() < ATTACK_RANGE2_SQ ? 1 : 0;
}
