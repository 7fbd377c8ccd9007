#include "opponent/ai.h"

#include "fight/drone_calls_least.h"
#include "fight/move_primitives.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/fight_least.h"
#include "frontend/journey_drone_least.h"
#include "kernel/game_ticks.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/drone_least.h"
#include "persist/settings.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/bgnd.h"
#include "stage/bgnd_parts_least.h"

#include <cmath>

DroneAI g_DroneAI1;
DroneAI g_DroneAI2;
u32 g_game_number = 0;
DroneOverrideInfo g_DroneOverrideInfo = {1.0f, 0};

namespace {
constexpr s32 GAME_STATE_ATTRACT_DEMO = 1;
constexpr u32 MODE_OF_PLAY_QUEST = 2;
constexpr u32 PENDING_TIMED_REACTION = 0x0201;
constexpr u32 STATE_COUNTERED = 0x4000; // the whole word: an attack caught by a counter
constexpr u32 STATE_PRE_ATTACK = 0x1219;
constexpr u32 SEC_SPECIAL_MOVE = 0x0100;
constexpr u32 WALL_CONTACTS_TO_ESCAPE = 25;
constexpr f32 BOMB_NEAR_SQ = 1.5f;
constexpr f32 OBSTACLE_IN_LINE_DOT = 0.86f;

bool attract_demo() {
    return game_state == GAME_STATE_ATTRACT_DEMO;
}

qxpdata_plyr* his_record() {
    return plyr_pdata ? plyr_pdata->his_pdata : nullptr;
}

f32 xz_distance_sq_to(f32 x, f32 z) {
    if (!plyr_obj) return 0.0f;
    const f32 dx = x - plyr_obj->pos.x;
    const f32 dz = z - plyr_obj->pos.z;
    return dx * dx + dz * dz;
}
} // namespace

void setDroneOverrideSwitch(s32 on, const DroneOverrideInfo* override) {
    g_DroneOverrideInfo = {1.0f, 0};
    if (on == 1 && override) g_DroneOverrideInfo = *override;
}

namespace {
DroneAI* drone_rec_of_obj(const qxobj* obj) {
    return (obj && get_player_number(obj) != 0) ? &g_DroneAI2 : &g_DroneAI1;
}
} // namespace

DroneAI* drone_rec() {
    return drone_rec_of_obj(plyr_obj);
}

DroneAI* drone_rec_of(const qxpdata_plyr* r) {
    if (r == p1_pdata) return &g_DroneAI1;
    return (r && r->player_number != 0) ? &g_DroneAI2 : &g_DroneAI1;
}

// ---- The record.

void drone_ai_initialize(DroneAI* rec) {
    const u32 skilled = rec->skilled;
    const u32 very_skilled = rec->very_skilled;
    const u32 now = exec_tick_ctr;
    *rec = DroneAI{};
    rec->skilled = skilled;
    rec->very_skilled = very_skilled;
    rec->change_tick = now;
    rec->level = 4;
    rec->rung = drone_rung();
    if (rec->rung < 3) {
        rec->ai_state = AI_PASSIVE;
        rec->change_tick = now + 120 + randu0(60);
        rec->level = 0;
    } else {
        rec->ai_state = randu0(100) < 50 ? AI_EVADE : AI_ATTACK;
    }
    rec->style_tick = now + 180 + randu0(120);
    rec->level_tick = now;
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

s32 drone_fighter_free() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return 0;
    return r->joy_disabled_until <= game_tick_ctr && r->move_locked == 0 &&
           (r->state & STATE_BUSY) == 0;
}

qxproc* get_player_proc(const qxobj* obj) {
    return (obj && get_player_number(obj) != 0) ? p2_proc : p1_proc;
}

void AI_XFER_PLAYER_PROC(qxproc_code routine) {
    qxproc* main = get_player_proc(plyr_obj);
    drone_least_record_handoff(routine);
    if (main) xfer_proc(main, routine);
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
    rec->skilled = 0;
    rec->very_skilled = 0;
    drone_ai_initialize(rec);
    if (plyr_pdata) plyr_pdata->computer_controlled = 1;
    while (!fight_on) qxproc_sleep(1.0f);
    jump_sleep(drone_entry, 0.0f);
    return 0.0f;
}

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
        rec->attack_request = 0;
        if (rec->level > 0) drone_ai_check_attack(rec, 1, 1);
    } else if (rec->combo_request) {
        rec->combo_request = 0;
        if (rec->dist_sq < DRONE_NEAR_SQ) {
            jump_sleep(drone_ai_perform_combo_attack, 0.0f);
            return 0.0f;
        }
    }
    if (rec->taunt_request) {
        rec->taunt_request = 0;
        drone_ai_perform_taunt(rec);
    }
    rec->may_act = 1;
    rec->routine_running = 0;
    if (drone_fighter_free() && fight_on && disable_controllers != 1) {
        jump_sleep(drone_loop, 0.0f);
        return 0.0f;
    }
    return 1.0f;
}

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
    if (level <= 3) return (randu0(100) < 40 && h > 4) || (randu0(100) < 15 && h > 1);
    if (level <= 5) return (randu0(100) < 70 && h > 3) || (randu0(100) < 35 && h > 1);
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
const s32 g_likelihoodOfBlocking[] = {1, 2, 7, 12, 16, 16, 20, 28, 32};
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
const u16 g_baseSpecialMoveWait[] = {8, 7, 6, 5, 4, 3, 4, 4, 4};
const u16 g_randSpecialMoveWait[] = {6, 5, 4, 4, 3, 3, 3, 2, 2};
const u16 g_likelihoodOfPassiveSwitch[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};
const f32 g_uzgrathDamageScale[] = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
const s32 g_blockCounterAdjustor[] = {0, -40, -25, 15, 0, -15, 5, 0, 0};

u32 drone_rung() {
    if (mode_of_play == MODE_OF_PLAY_QUEST) return u32(journey_opponent_difficulty());
    if (attract_demo()) return 6;
    return curr_ladder_pos < 0 ? 0u : (curr_ladder_pos > 7 ? 7u : u32(curr_ladder_pos));
}

u32 drone_setting() {
    const s32 d = game_settings.difficulty;
    return d < 0 ? 0u : (d > 4 ? 4u : u32(d));
}

namespace {
s32 level_of(s16 s) {
    const s32 l = s < 0 ? 0 : s / 10;
    return l > 8 ? 8 : l;
}

s32 opponent_wins_in_a_row() {
    const qxpdata_plyr* him = his_record();
    if (!him) return 0;
    return him == p1_pdata ? p1_wins_in_a_row : p2_wins_in_a_row;
}
} // namespace

s32 handicap_get_current_difficulty(DroneAI* rec) {
    const u32 r = randu0(100);
    const u32 rung = rec->rung;
    const u32 setting = rec->setting;
    s16 s = s16(5 * (s32(rung) + 4));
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
    if (mode_of_play == MODE_OF_PLAY_QUEST) return level_of(s);
    if (rec->round == 1)
        s -= 10;
    else if (rec->round == 2) {
        if (rec->fighter == DRONE_BOSS_FIGHTER && rec->wins == 1) s -= 10;
    } else if (rec->round == 3 && rung > 2)
        s += 10;
    if (rec->life_lead < -0.45f)
        s += s16(5 * s32(setting) + 5);
    else if (rec->life_lead > 0.45f) {
        s -= 10;
        if (s > 40) s = 40;
    }
    if (r < 10) s += 10;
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
    if (setting == CPU_NOVICE && level > 4) level = 4;
    if (setting == CPU_EASY && level > 5) level = 5;
    const u32 l = rec->losses_in_a_row;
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
    if (attract_demo()) {
        rec->level = 7;
        rec->rung = 5;
    }
    return level;
}

namespace {
s32 jitter(s32 p, u32 spread) {
    if (randu0(2) == 0)
        p += randu0(spread);
    else
        p -= randu0(spread);
    return p < 0 ? 0 : p;
}

u32 times_block_multiplier(s32 p) {
    const f32 v = f32(p) * g_DroneOverrideInfo.block_multiplier;
    return v <= 0.0f ? 0u : u32(v);
}

bool opponent_pre_attack() {
    const qxpdata_plyr* him = his_record();
    return him && him->state == STATE_PRE_ATTACK;
}

s32 low_rung_bonus(const DroneAI* rec) {
    return (rec->setting >= CPU_HARD ? 5 : 2) * (s32(rec->rung) + 1);
}

s32 level_index(const DroneAI* rec) {
    return rec->level < 0 ? 0 : (rec->level > 8 ? 8 : rec->level);
}
} // namespace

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
    if (!r || (r != p1_pdata && r != p2_pdata) || !r->computer_controlled) return 1.0f;
    return g_uzgrathDamageScale[level_index(drone_rec_of(r))];
}

// ---- The watcher chain.

void drone_ai_watcher_calculate_data(DroneAI* rec) {
    const u32 now = exec_tick_ctr;
    rec->round = u32(round_number);
    if (plyr_obj && get_player_number(plyr_obj) == 1) {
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
    if (rec->setting > CPU_MEDIUM && him) {
        if (rec->his_combo_presses > 8 * rec->round + 2 || him->style_switch_count > 2)
            rec->skilled = 1;
        if (him->style_switch_count > 3) rec->very_skilled = 1;
    }
    rec->dist_sq = xz_distance_between_players();
    rec->band = rec->dist_sq > DRONE_MIDDLE_SQ ? 2 : rec->dist_sq > DRONE_NEAR_SQ ? 1 : 0;
    if (now - rec->level_tick > 60) {
        rec->level_tick = now;
        rec->level = handicap_get_current_difficulty(rec);
        if (attract_demo()) rec->level = 7;
    }
    if (him && (him->state & STATE_BLOCKING))
        ++rec->his_block_ticks;
    else
        rec->his_block_ticks = rec->his_block_ticks > 20 ? rec->his_block_ticks - 5 : 0;
    if (rec->boss_start == 1 && rec->fighter == DRONE_BOSS_FIGHTER && plyr_pdata) {
        rec->boss_start = 0;
        plyr_pdata->attacks_disabled_until = game_ticks_from_now(30);
    }
}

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

s32 drone_ai_check_external_request_breakouts(DroneAI* rec) {
    if (rec->danger_request && !rec->danger_breakout) {
        rec->danger_breakout = 1;
        if (rec->routine_running) {
            AI_XFER_PLAYER_PROC(j_exit);
            return 1;
        }
    } else if (rec->bomb_request && !rec->bomb_near) {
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
        rec->danger_ticks = 8;
        rec->danger_from_arena = 0;
        rec->danger_request = 1;
    }
    return rec->danger_expected;
}

void drone_ai_pelskor_bomb_about_to_explode(s32 player, const f32 pos[3]) {
    DroneAI* rec = player != 0 ? &g_DroneAI2 : &g_DroneAI1;
    rec->bomb_request = 1;
    for (int i = 0; i < 3; ++i) rec->bomb_pos[i] = pos[i];
}

void drone_ai_process_vomit_collision_counters(DroneAI* rec) {
    if (rec->danger_expected == 1 && rec->danger_ticks > 0) {
        if (--rec->danger_ticks == 0) rec->danger_expected = 0;
    }
}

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
    if (rec->wall_history & 0x80000000u) --rec->wall_count;
    rec->wall_history <<= 1;
    if (contact) {
        ++rec->wall_count;
        rec->wall_history |= 1;
    }
    if (rec->wall_count >= WALL_CONTACTS_TO_ESCAPE) {
        rec->wall_history = 0;
        rec->wall_count = 0;
        rec->wall_state = 1;
        if (walking) {
            AI_XFER_PLAYER_PROC(j_exit);
            return 1;
        }
    }
    return 0;
}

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

s32 drone_ai_check_obstacles(DroneAI* rec) {
    const bgnd_data* row = bgnd_table_global;
    if (!row || !row->obstacles || !plyr_obj) return 0;
    const s32 arena = current_bgnd;
    const bool breakable = breakable_arena(arena);
    RwV3d to_him;
    uv_to_opponent(&to_him);
    // The table ends at part id 0, whatever its live flag says.
    for (const bgnd_obstacle* o = row->obstacles; o->part_id != 0; ++o) {
        if (breakable && bgnd_part_shattered(arena == 9 ? o->part_id + 5 : o->part_id)) continue;
        const f32 d = xz_distance_sq_to(o->x, o->z);
        if (d >= DRONE_NEAR_SQ || d <= 0.0f) continue;
        const f32 inv = 1.0f / std::sqrt(d);
        const f32 dot = (o->x - plyr_obj->pos.x) * inv * to_him.x + (o->z - plyr_obj->pos.z) * inv * to_him.z;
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

s32 drone_ai_process_background_states(DroneAI* rec) {
    if (rec->jump_kick_done != 0 || !am_i_airborn()) return 0;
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
    if (rec->pending_code == PENDING_TIMED_REACTION && rec->pending_ticks > 0) {
        if (--rec->pending_ticks == 0) {
            set_my_secondary_state(rec->pending_state);
            rec->reaction_pending = 0;
        }
    }
    if (!drone_fighter_free()) return 1.0f;
    const qxpdata_plyr* him = his_record();
    if (!him || !(him->state & STATE_ATTACKING)) {
        rec->blocking = 0;
        rec->block_counted = 0;
    }
    drone_ai_process_vomit_collision_counters(rec);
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
    if (rec->routine_running == 1) return 1.0f;
    if (drone_ai_check_external_requests(rec)) return 1.0f;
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
