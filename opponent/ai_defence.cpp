/*
 * Decides how a computer-controlled fighter answers its opponent: when to block, dodge, duck or
 * counter, and how to use an opening such as a dizzy or airborne opponent. A check reads both
 * fighters' records, rolls a percentage that usually comes from a table indexed by
 * level_index(rec), and passes the chosen routine to the main process through hand_over. A result
 * of 1 generally means the situation is taken care of, 0 that nothing was chosen. The flags
 * blocking, reaction_pending, block_fresh and pending_code in DroneAI carry decisions from one
 * call to the next, and some checks also write to the opponent's record to mark a move as
 * answered.
 */
#include "opponent/ai_defence.h"

#include "fight/constrain.h"
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "kernel/game_ticks.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "opponent/ai_local.h"
#include "opponent/ai_attack.h"
#include "pfx/fx.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

// drone_ai_victim_dizzy asks for g_game_number > this + 6. Starting at -7 lets game 0 pass; after
// a use in game 10, game 17 is the next that can pass.
s32 g_galdreth_game_number = -7; // no finishing move yet: the first one may come at once

namespace {
using namespace drone_local;
constexpr u32 PENDING_TIMED_REACTION = 0x0201;
constexpr u32 STATE_PRE_ATTACK = 0x1219;
constexpr u32 STATE_CROUCHING = 0x0100;
constexpr u32 STATE_THROWN = 0x120B;
constexpr u32 SEC_SPECIAL_MOVE = 0x0100;
// Limit for the dot product of two unit vectors: -0.86 is the cosine of about 149 degrees, so he
// counts as facing the fighter when he looks within about 31 degrees of straight at it.
constexpr f32 FACING_DOT = -0.86f;
constexpr f32 IN_AIR_HEIGHT = 1.0668f;

// Squared distances, named by their roots.
constexpr f32 SQ_1_3756 = 1.892258f;
constexpr f32 SQ_NEAR = 1.486449f; // 1.2192, the reach of InAttackRange
constexpr f32 SQ_1_524 = 2.322576f;
constexpr f32 SQ_1_8288 = 3.344509f;
constexpr f32 SQ_2_0 = 4.0f;
constexpr f32 SQ_2_0333 = 4.134185f;
constexpr f32 SQ_2_286 = 5.225796f;
constexpr f32 SQ_3_0 = 9.0f;
constexpr f32 SQ_3_048 = 9.290304f;
constexpr f32 SQ_3_2004 = 10.242561f;
constexpr f32 SQ_3_464 = 12.0f;
constexpr f32 SQ_3_6576 = 13.378037f;
constexpr f32 SQ_4_8768 = 23.783178f;
constexpr f32 SQ_5_1816 = 26.848980f;
constexpr f32 ROOM_BEHIND_ESCAPE = 5.0f;
constexpr f32 ROOM_BEHIND_JUMP = 1.524f;
constexpr f32 ROOM_BEHIND_DASH = 2.1336f;

// Means that no attack category has been picked yet, so it must stay different from every ATTACK_
// value.
constexpr u32 CAT_NONE = 0xFFFFFFFFu;
constexpr u32 SWORD_STYLE = 19;

const qxobj* his_object() {
    return plyr_pdata ? plyr_pdata->his_obj : nullptr;
}

bool is_boss(const DroneAI* rec) {
    return rec->fighter == DRONE_BOSS_FIGHTER;
}

bool in_state(const DroneAI* rec, s32 st) {
    return rec->ai_state == st;
}

bool waiting(const DroneAI* rec) {
    return rec->ai_state == AI_DEFEND || rec->ai_state == AI_EVADE;
}

// Half of the time p + randu0(up), else p - randu0(down) (down 0: unchanged).
s32 coin(s32 p, u32 up, u32 down) {
    if (randu0(2) == 0) return p + s32(randu0(up));
    return down ? p - s32(randu0(down)) : p;
}

s32 at_least_0(s32 p) {
    return p < 0 ? 0 : p;
}

// True p times in a hundred. A p of 0 or less fails and one of 100 or more passes, so callers may
// add bonuses without an upper clamp.
bool draw_below(s32 p) {
    return s32(randu0(100)) < p;
}

// Scales a percentage by the override multiplier and drops the fraction: 7 at 0.5 gives 3, and 1
// at 0.5 gives 0. Results at or below zero are caught first because converting a negative float to
// u32 is undefined.
u32 times_block_multiplier(s32 p) {
    const f32 v = f32(p) * g_DroneOverrideInfo.block_multiplier;
    return v <= 0.0f ? 0u : u32(v);
}

bool he_attacks(const qxpdata_plyr* h) {
    return h && (h->state & STATE_ATTACKING);
}

bool he_ducks(const qxpdata_plyr* h) {
    return h && (h->state & STATE_CROUCHING);
}

// Needs both vertical speed and gravity, so at the exact top of a jump, where vel.y is 0, he does
// not count as airborne.
bool he_is_airborne() {
    const qxobj* o = his_object();
    return o && o->vel.y != 0.0f && o->gravity != 0.0f;
}

// Hands the main process the routine; the watcher's checks answer 1 for it.
s32 hand_over(qxproc_code routine) {
    AI_XFER_PLAYER_PROC(routine);
    return 1;
}

s32 block(DroneAI* rec) {
    rec->blocking = 1;
    return hand_over(drone_ai_perform_block);
}

bool may_attack(DroneAI* rec) {
    return drone_ai_prepare_for_attack(rec) != 0;
}

bool free_on_ground() {
    return drone_fighter_free() && !am_i_airborn();
}

s32 in_style(u32 category) {
    return drone_ai_get_num_moves_fightstyle(active_style(), category);
}

s32 in_any(u32 category) {
    return drone_ai_get_num_moves_fightstyle_in_any(category);
}

// A null entry means no move was found and gives 0, so callers can pass the result of a random
// pick straight in. move_entry is written before the hand-over so that it is in place when the
// script attack starts.
s32 run_move(DroneAI* rec, const drone_move_entry* e) {
    if (!e) return 0;
    rec->move_entry = e;
    return hand_over(drone_ai_perform_script_attack);
}

// mask selects the kind of special move. move_source becomes 1 only once a move has been found;
// otherwise the caller's value stays.
s32 run_special(DroneAI* rec, u32 mask) {
    const drone_move_entry* e = drone_ai_get_random_special_move(mask);
    if (!e) return 0;
    rec->move_source = 1;
    return run_move(rec, e);
}

// The super-move chance that most special-move reactions ask first.
bool super_chance(DroneAI* rec) {
    return drone_ai_should_perform_super_move_blocking(rec) != 0;
}

// Starts a reaction: reaction_pending, the super-move chance, then blocking. False: no answer.
bool begin_reaction(DroneAI* rec) {
    // Set before the draw and left at 1 when the draw fails.
    // drone_ai_check_for_special_move_reaction stops while it is set, so a failed draw is not
    // simply repeated on the next call.
    rec->reaction_pending = 1;
    if (!super_chance(rec)) return false;
    rec->blocking = 1;
    return true;
}

// The limit is drawn anew on each call: 2, 3 or 4. A count of 3 therefore passes one time in
// three, 4 two times in three, and 5 or more passes always.
bool repeated_move(const qxpdata_plyr* h) {
    return h && h->same_move_count > 2u + u32(randu0(3));
}
} // namespace

// Compares the direction from the fighter to him with the direction he looks in, on the ground
// plane only. The two point opposite ways when he looks at the fighter, hence the negative limit.
// Without an opponent object the answer is 0.
s32 drone_ai_he_faces_me() {
    const qxobj* o = his_object();
    if (!o) return 0;
    RwV3d to_him{0.0f, 0.0f, 0.0f};
    RwV3d his_facing;
    uv_to_opponent(&to_him);
    uv_from_angle_y(&his_facing, o->ang.y);
    return to_him.x * his_facing.x + to_him.z * his_facing.z <= FACING_DOT ? 1 : 0;
}

// ---- Blocking.

s32 drone_ai_should_be_blocking(DroneAI* rec, s32 force) {
    // With force 1 the answer only says whether there is something to block and the fighter is
    // able to, with no chance involved. With force 0 the likelihoods and the limit on blocks in a
    // row are applied as well. Callers use the forced form as a gate and the other as the
    // decision.
    qxpdata_plyr* me = plyr_pdata;
    qxpdata_plyr* h = his_record();
    if (!me || !h) return 0;
    if (until_tick_holds(me->block_disabled_until) || me->block_disabled == 1 || am_i_airborn() ||
        (me->state & STATE_BUSY))
        return 0;
    const bool special = (h->secondary_state & SEC_SPECIAL_MOVE) != 0;
    if (!(h->state & STATE_ATTACKING) && !special) return 0;
    // Noted as soon as an attack is seen, even if the answer below is 0.
    // drone_ai_check_block_at_reactions compares it with attack_counter to avoid reconsidering the
    // same attack.
    me->blocked_attack = h->attack_counter;
    // An ordinary attack matters only within 3.0 and when he faces the fighter; a special move
    // passes at any distance and angle.
    if (!special && !(rec->dist_sq < SQ_3_0 && drone_ai_he_faces_me())) return 0;
    if (g_DroneOverrideInfo.block_multiplier == 0.0f) return 0;
    if (force == 1) return 1;
    // Repeating one move earns an extra draw, more generous at higher settings and levels. When it
    // fails, the ordinary likelihood below still gets its turn.
    if (repeated_move(h)) {
        if (rec->setting == CPU_NOVICE) {
            if (rec->rung > 5 && draw_below(50)) return 1;
        } else if (rec->rung < 3 && rec->setting <= CPU_MEDIUM) {
            if (draw_below(30)) return 1;
        } else if (rec->level > 1) {
            if (draw_below(90)) return 1;
        } else if (draw_below(50)) {
            return 1;
        }
    }
    if (!draw_below(s32(handicap_calc_likelihood_of_blocking(rec)))) return 0;
    // The limit is the table value or one more, drawn each time. Only blocks granted here are
    // counted; forced answers and those for repeated moves return earlier and leave the counter
    // alone.
    if (rec->blocks_in_a_row >= u32(g_maximumNumBlocksInARow[level_index(rec)]) + randu0(2)) return 0;
    ++rec->blocks_in_a_row;
    return 1;
}

namespace {
// A fresh block's reversal or escape; 1 when one was handed over.
s32 super_defence(DroneAI* rec) {
    if (!drone_ai_should_perform_super_defense(rec)) return 0;
    s32 e = in_style(ATTACK_ESCAPE);
    s32 r = in_style(ATTACK_REVERSAL);
    // Moves from other styles count too in 20 percent of cases, and above level 4 a second draw
    // raises that to 68 percent (20 plus 60 percent of the remaining 80). Otherwise only the
    // active style's moves are considered.
    if (draw_below(20) || (rec->level > 4 && draw_below(60))) {
        if (drone_ai_fetch_fightstyle_num_with_attack(ATTACK_ESCAPE) >= 0 && e == 0) e = 1;
        if (drone_ai_fetch_fightstyle_num_with_attack(ATTACK_REVERSAL) >= 0 && r == 0) r = 1;
    }
    // An escape needs at least 5.0 of room behind and an opponent no nearer than 2.0; if either is
    // lacking, only a reversal remains possible.
    if (dist_behind_me() < ROOM_BEHIND_ESCAPE || rec->dist_sq < SQ_2_0) e = 0;
    if (e + r <= 0) return 0;
    rec->blocking = 1;
    if (e == 0) return hand_over(drone_ai_perform_reversal);
    if (r == 0) return hand_over(drone_ai_perform_escape);
    return hand_over(draw_below(75) ? drone_ai_perform_reversal : drone_ai_perform_escape);
}
} // namespace

// Asks first with force 1 whether there is an attack at all, then with force 0 whether to answer
// it. block_fresh is set while there is nothing to block and used up by the first call that finds
// an attack, so super_defence gets one try for each new attack rather than one on every call.
s32 drone_ai_check_for_normal_blocking(DroneAI* rec) {
    const qxpdata_plyr* h = his_record();
    // blocking stays set once a response has been picked, which keeps later calls from choosing a
    // second one for the same attack.
    if (rec->blocking || !h || h->state == STATE_THROWN) return 0;
    if (!drone_ai_should_be_blocking(rec, 1)) {
        rec->block_fresh = 1;
        rec->pending_code = 0;
        return 0;
    }
    if (rec->block_fresh) {
        rec->block_fresh = 0;
        if (super_defence(rec)) return 1;
    }
    if (!drone_ai_should_be_blocking(rec, 0)) return 0;
    s32 r = s32(randu0(100));
    rec->blocking = 1;
    const bool evade = in_state(rec, AI_EVADE);
    // The attack has not come out yet in this state, so attack_height is not consulted: mostly a
    // block, with a dodge half the time when he is within 1.524 and the level is above 3.
    if (h->state == STATE_PRE_ATTACK) {
        if (rec->dist_sq < SQ_1_524 && rec->level > 3 && draw_below(50))
            return hand_over(drone_ai_dodge_3d_with_counter);
        return hand_over(drone_ai_perform_block);
    }
    switch (h->attack_height) {
    case 1:
        // The low rolls jump, but only below level 6 and never for the boss. If he is not ducking
        // within 2.0 and there is no room behind to jump, the roll falls through to the plain
        // block at the end of this case.
        if (r < 15 && rec->level < 6 && !is_boss(rec)) {
            if (he_ducks(h) && rec->dist_sq < SQ_2_0)
                return hand_over(jump_towards_opponent_with_attack);
            if (dist_behind_me() > ROOM_BEHIND_JUMP)
                return hand_over(jump_away_opponent_with_jexit);
        }
        // From level 2 up, the dodge comes in 15 percent of cases, or 25 percent in AI_EVADE,
        // where 10 is added to the roll.
        if (r + (evade ? 10 : 0) >= 85 && rec->level >= 2)
            return hand_over(drone_ai_dodge_3d_with_counter);
        return hand_over(drone_ai_perform_block);
    case 2:
        return hand_over(drone_ai_dodge_3d_with_counter);
    case 6:
    case 7:
    case 8:
        return hand_over(drone_ai_perform_block);
    default:
        // Moving the roll up by 10 trades ducks for dodges: the first duck band shrinks from 20 to
        // 10 percent, while the dodge band grows from 25 to 35.
        if (evade) r += 10;
        if (r < 20 && h->attack_height != 4 && rec->level < 6)
            return hand_over(drone_ai_duck_attack);
        if (r < 50 && h->attack_height == 5) return hand_over(drone_ai_duck_attack);
        if (r >= 75 && rec->level >= 2) return hand_over(drone_ai_dodge_3d_with_counter);
        return hand_over(drone_ai_perform_block);
    }
}

// Decides whether a fighter who is already reacting goes into a block. It only sets flags and
// starts no routine; the caller acts on the 1. The DroneAI record is fetched after the
// computer_controlled test, so a human player's fighter gets 0.
s32 drone_ai_check_block_at_reactions() {
    const qxpdata_plyr* me = plyr_pdata;
    const qxpdata_plyr* h = his_record();
    if (!me || !h || !me->computer_controlled) return 0;
    DroneAI* rec = drone_rec();
    if (g_DroneOverrideInfo.block_multiplier == 0.0f) return 0;
    bool yes = false;
    if (repeated_move(h)) {
        if (rec->setting == CPU_NOVICE)
            yes = rec->rung > 5 && draw_below(40);
        else if (rec->rung < 3 && rec->setting <= CPU_MEDIUM)
            yes = draw_below(30);
        else
            yes = true;
    }
    // A yes for a repeated move skips both tests here, including the one that refuses an attack
    // already noted in blocked_attack.
    if (!yes) {
        if (!draw_below(s32(handicap_calc_likelihood_of_blocking_in_reaction(rec)))) return 0;
        if (me->blocked_attack == h->attack_counter) return 0;
    }
    rec->block_fresh = 1;
    rec->pending_code = 0;
    rec->blocking = 1;
    rec->routine_running = 1;
    return 1;
}

s32 drone_ai_should_perform_super_move_blocking(DroneAI* rec) {
    if ((g_DroneOverrideInfo.flags & DRONE_NO_SUPER_DEFENCE) ||
        g_DroneOverrideInfo.block_multiplier == 0.0f)
        return 0;
    // Tested before the table, so a move he keeps repeating is answered regardless of level,
    // unless the flag or a zero multiplier has already ruled it out.
    if (repeated_move(his_record())) return 1;
    s32 p = g_likelihoodForSuperMoveBlocking[level_index(rec)] + (in_state(rec, AI_ATTACK) ? 0 : 5);
    // Replaces the table value instead of lowering it. The multiplier still applies afterwards, so
    // any multiplier below 1 turns this 1 into 0 and the draw cannot pass.
    if (rec->rung < 2 && rec->level < 3) p = 1;
    return draw_below(s32(times_block_multiplier(p))) ? 1 : 0;
}

s32 drone_ai_should_perform_super_defense(DroneAI* rec) {
    s32 p = g_likelihoodForSuperDefense[level_index(rec)] + (in_state(rec, AI_ATTACK) ? 0 : 5);
    if (rec->rung == 0) p = 1;
    // The flag and the multiplier are applied last, so they also override the fixed 1 for rung 0.
    p = (g_DroneOverrideInfo.flags & DRONE_NO_SUPER_DEFENCE) ? 0 : s32(times_block_multiplier(p));
    return draw_below(p) ? 1 : 0;
}

// ---- Special-move reactions.

s32 drone_ai_check_projectile_head_on(DroneAI* rec) {
    const qxpdata_plyr* h = his_record();
    // Larger than any limit used below, so with no projectile in flight the first branch is
    // skipped.
    f32 d = 10000.0f;
    if (h && h->projectile_in_flight && plyr_obj) {
        const f32 dx = h->projectile_pos[0] - plyr_obj->pos.x;
        // projectile_pos holds only the ground-plane position: index 0 is x and index 1 is z.
        const f32 dz = h->projectile_pos[1] - plyr_obj->pos.z;
        d = dx * dx + dz * dz;
    }
    // This measures from the fighter to the projectile, not to the opponent. One in flight but
    // farther off returns 0 without touching reaction_pending, so the check can run again as it
    // comes closer.
    if (d < SQ_3_0) {
        if (!begin_reaction(rec)) return 0;
        const s32 r = s32(randu0(100)) + (in_state(rec, AI_EVADE) ? 10 : 0);
        const bool blocks = r < 50 || rec->dist_sq < DRONE_NEAR_SQ;
        if (!drone_ai_he_faces_me() && (rec->level >= 6 || draw_below(20)))
            return hand_over(drone_ai_counter_attack_now);
        if (blocks) return block(rec);
        return hand_over(draw_below(40) ? drone_ai_duck_attack : drone_ai_dodge_3d_with_counter);
    }
    // He is near and nothing is in flight: a counter-attack in 25 percent of cases, a block in
    // about 56 and a duck in about 19, since the second draw splits the remaining 75.
    if (!(h && h->projectile_in_flight) && rec->dist_sq < DRONE_NEAR_SQ) {
        if (!begin_reaction(rec)) return 0;
        if (draw_below(25)) return hand_over(drone_ai_counter_attack_now);
        if (!draw_below(25)) return block(rec);
        return hand_over(drone_ai_duck_attack);
    }
    return 0;
}

namespace {
s32 projectile_side(DroneAI* rec) {
    if (!begin_reaction(rec)) return 0;
    // Close up it blocks; out to 4.8768 it walks in and requests an attack; beyond that it spends
    // the time on a taunt or a charge.
    if (rec->dist_sq < SQ_1_8288) return block(rec);
    if (rec->dist_sq <= SQ_4_8768) {
        rec->attack_request = 1;
        return hand_over(walk_forward_attackdist_with_jexit);
    }
    return hand_over(randu0(2) == 0 ? drone_ai_perform_taunt : drone_ai_perform_charge_up);
}

// The reactions that block within a reach once the super-move chance passes.
s32 block_within(DroneAI* rec, f32 reach_sq, bool needs_facing) {
    // Reach and facing are tested before begin_reaction, so a fighter out of reach does not use up
    // its draw and can still react if the distance closes.
    if (rec->dist_sq > reach_sq || (needs_facing && !drone_ai_he_faces_me())) return 0;
    if (!begin_reaction(rec)) return 0;
    return block(rec);
}

s32 propel(DroneAI* rec) {
    if (rec->dist_sq > SQ_3_464) return 0;
    if (!begin_reaction(rec)) return 0;
    if (draw_below(85)) return block(rec);
    return hand_over(drone_ai_dodge_3d_with_counter);
}

// The first phase of a move from or across the ground: a counter-attack when near at level 6 or
// more, or one time in five; otherwise the fighter waits for the move's next phase.
bool counter_first_phase(DroneAI* rec) {
    if ((rec->dist_sq < DRONE_NEAR_SQ && rec->level >= 6) || draw_below(20)) {
        hand_over(drone_ai_counter_attack_now);
        return true;
    }
    return false;
}

s32 from_ground_phase1(DroneAI* rec) {
    if (!begin_reaction(rec)) return 0;
    if (counter_first_phase(rec)) return 1;
    // Remembers that the first phase has been seen. Both flags must be cleared again, because the
    // dispatcher returns early on either of them and the second phase would never be handled.
    rec->pending_code = SEC_FROM_GROUND_WAIT;
    rec->reaction_pending = 0;
    rec->blocking = 0;
    return 0;
}

// Answers a state held by the fighter itself, not by him, and skips the super-move chance, so one
// of the jumps or the counter-attack always follows.
s32 all_over_ground(DroneAI* rec) {
    rec->reaction_pending = 1;
    rec->blocking = 1;
    if (rec->dist_sq < SQ_1_524)
        return hand_over(randu0(2) == 0 ? drone_ai_counter_attack_now
                                        : jump_away_opponent_with_jexit);
    if (rec->dist_sq < DRONE_NEAR_SQ)
        return hand_over(randu0(2) == 0 ? jump_towards_opponent_with_jexit
                                        : jump_away_opponent_with_jexit);
    const s32 r = s32(randu0(100));
    // Jumps away in half of the cases from level 3 up, and in three quarters below it.
    if (r < 50 || (r < 75 && rec->level < 3)) return hand_over(jump_away_opponent_with_jexit);
    return hand_over(jump_towards_opponent_with_jexit);
}

s32 timed_from_above(DroneAI* rec) {
    // Waits 5 to 14 ticks. Nothing is handed over yet, hence the 0, and reaction_pending stays set
    // so that the dispatcher leaves the move alone meanwhile.
    rec->pending_ticks = 5 + randu0(10);
    rec->pending_state = SEC_FROM_ABOVE;
    rec->pending_code = PENDING_TIMED_REACTION;
    rec->reaction_pending = 1;
    return 0;
}
} // namespace

s32 drone_ai_check_dont_touch_attack_phase1(DroneAI* rec) {
    qxpdata_plyr* h = his_record();
    if (!h || !begin_reaction(rec)) return 0;
    // begin_reaction has just set both flags. They are cleared because the second phase may have
    // to be reached through the dispatcher, which returns early while either is set.
    rec->reaction_pending = 0;
    rec->blocking = 0;
    // Written to the opponent's record: later checks then go to the second phase and do not repeat
    // this one.
    h->secondary_state = SEC_DONT_TOUCH_2;
    if (rec->dist_sq >= DRONE_NEAR_SQ) return drone_ai_check_dont_touch_attack_phase2(rec);
    // With room behind, nineteen times in twenty an escape or a dash back; else the attack.
    if (dist_behind_me() > ROOM_BEHIND_DASH && !draw_below(5)) {
        if (in_any(ATTACK_ESCAPE) > 0 && draw_below(75)) return hand_over(drone_ai_perform_escape);
        if (rec->dist_sq >= SQ_1_3756) return hand_over(dash_back_with_jexit);
    }
    // Marks the move as answered, after which the dispatcher returns 1 for it without drawing
    // again. The escape and the dash above leave it in the second phase.
    h->secondary_state = SEC_ANSWERED;
    return hand_over(rec->level >= 6 ? drone_ai_perform_weapon_attack
                                     : drone_ai_perform_low_attack);
}

s32 drone_ai_check_dont_touch_attack_phase2(DroneAI* rec) {
    qxpdata_plyr* h = his_record();
    if (!h) return 0;
    const s32 t = in_any(ATTACK_TAUNT);
    const s32 c = in_any(ATTACK_CHARGE);
    // One roll drives the bands: below 10 it stands still, 10 to 64 it taunts or charges, and the
    // rest attacks or waits. With both kinds available, 10 to 24 charges and 25 to 64 taunts; with
    // only one, the whole band goes to that one. With neither, the roll goes on to the attacks.
    const s32 r = s32(randu0(100));
    h->secondary_state = SEC_ANSWERED;
    if (r < 10) return 1;
    if (r < 65 && t + c > 0) {
        if ((c > 0 && r < 25) || t == 0) return hand_over(drone_ai_perform_charge_up);
        return hand_over(drone_ai_perform_taunt);
    }
    const bool good = drone_ai_check_good_time_for_range_attack(rec) != 0;
    // The weapon attack is for an opponent within 2.286, used when a range attack is badly timed
    // or in one case out of five. Beyond that, bad timing means standing still, which still counts
    // as an answer.
    if ((!good || draw_below(20)) && rec->dist_sq < SQ_2_286)
        return hand_over(drone_ai_perform_weapon_attack);
    if (draw_below(10) || !good) return 1;
    return hand_over(drone_ai_perform_range_attack);
}

s32 drone_ai_check_from_ground_attack_phase2(DroneAI* rec) {
    // Cleared before any draw, because the dispatcher comes here only while it holds
    // SEC_FROM_GROUND_WAIT. The second phase is therefore tried once, even if it ends with 0.
    rec->pending_code = 0;
    if (rec->dist_sq < SQ_1_524 && draw_below(75)) return hand_over(drone_ai_counter_attack_now);
    if (draw_below(75)) {
        drone_ai_perform_jump_attack(rec);
        return 1;
    }
    if (rec->dist_sq < SQ_1_8288) return 0;
    const s32 r = s32(randu0(100));
    if (r < 50 || (r < 75 && rec->level < 3)) return hand_over(jump_towards_opponent_with_jexit);
    drone_ai_perform_jump_attack(rec);
    return 1;
}

s32 drone_ai_check_all_over_ground_phase1(DroneAI* rec, u32 ticks) {
    if (!begin_reaction(rec)) return 0;
    if (counter_first_phase(rec)) return 1;
    // Leaves the answer to a later moment: the caller gives the delay, 10 or 5 ticks.
    // reaction_pending stays set to keep the dispatcher away, while blocking is dropped so the
    // fighter does not count as blocking during the wait.
    rec->pending_ticks = ticks;
    rec->pending_state = SEC_ALL_OVER_GROUND;
    rec->pending_code = PENDING_TIMED_REACTION;
    rec->reaction_pending = 1;
    rec->blocking = 0;
    return 0;
}

s32 drone_ai_check_avoid_danger_area(DroneAI* rec) {
    // Set before the draw below, so a fighter that ignores the area, always so under level 2, does
    // not get another draw on the next call.
    rec->reaction_pending = 1;
    rec->danger_expected = 0;
    rec->danger_ticks = 0;
    if (draw_below(5) || rec->level < 2) return 0;
    rec->danger_expected = 1;
    if (rec->dist_sq < SQ_1_524) return hand_over(drone_ai_counter_attack_now);
    if (rec->dist_sq < DRONE_MIDDLE_SQ) {
        rec->combo_request = 1;
        return hand_over(side_step_to_center_with_jexit);
    }
    if (in_any(ATTACK_TAUNT) > 0 && draw_below(75)) return hand_over(drone_ai_perform_taunt);
    return hand_over(side_step_to_center_long_with_jexit);
}

// Sends his current special move to its reaction by secondary_state. It runs only while no block
// or reaction is under way, and the forced check keeps out a fighter who cannot block. Most tests
// look at his state, but two look at the fighter's own, so the order decides when both hold a
// known value.
s32 drone_ai_check_for_special_move_reaction(DroneAI* rec) {
    const qxpdata_plyr* me = plyr_pdata;
    const qxpdata_plyr* h = his_record();
    if (!me || !h || rec->blocking || rec->reaction_pending || !drone_ai_should_be_blocking(rec, 1))
        return 0;
    const u32 his = h->secondary_state;
    const u32 own = me->secondary_state;
    if (his == SEC_PROJECTILE_HEAD_ON) return drone_ai_check_projectile_head_on(rec);
    if (his == SEC_PROJECTILE_SIDE) return projectile_side(rec);
    if (his == SEC_PROPEL) return propel(rec);
    if (his == SEC_DONT_TOUCH) return drone_ai_check_dont_touch_attack_phase1(rec);
    if (his == SEC_DONT_TOUCH_2) return drone_ai_check_dont_touch_attack_phase2(rec);
    // Already answered: 1 without starting anything.
    if (his == SEC_ANSWERED) return 1;
    if (his == SEC_NO_REACTION) return 0;
    // The two phases are told apart by pending_code as well as by his state. While the fighter
    // waits, phase one is ignored, and phase two is taken up only if phase one was seen.
    if (his == SEC_FROM_GROUND_1 && rec->pending_code != SEC_FROM_GROUND_WAIT)
        return from_ground_phase1(rec);
    if (his == SEC_FROM_GROUND_2 && rec->pending_code == SEC_FROM_GROUND_WAIT)
        return drone_ai_check_from_ground_attack_phase2(rec);
    if (own == SEC_ALL_OVER_GROUND) return all_over_ground(rec);
    if (his == SEC_ALL_OVER_GROUND_1) return drone_ai_check_all_over_ground_phase1(rec, 10);
    if (his == SEC_ALL_OVER_GROUND_1B) return drone_ai_check_all_over_ground_phase1(rec, 5);
    if (his == SEC_CANT_DODGE) return block_within(rec, SQ_3_0, true);
    if (his == SEC_CANT_DODGE_2) return block_within(rec, SQ_3_464, false);
    if (his == SEC_DANGER_AREA) return drone_ai_check_avoid_danger_area(rec);
    if (own == SEC_FROM_ABOVE) {
        if (!begin_reaction(rec)) return 0;
        return block(rec);
    }
    if (his == SEC_FROM_ABOVE_TIMED) return timed_from_above(rec);
    if (his == SEC_SPINNER) return block_within(rec, SQ_2_286, false);
    return 0;
}

// ---- Block timing.

s32 drone_ai_get_min_time_in_block() {
    // For example, a table value of 10 becomes 12 while waiting and up to 14 after the coin;
    // CPU_MAX then makes it 7 and CPU_HARD 9.
    DroneAI* rec = drone_rec();
    s32 t = g_minTimeInBlock[level_index(rec)] + (waiting(rec) ? 2 : 0);
    t = coin(t, 3, 0);
    if (rec->setting == CPU_MAX) t /= 2;
    if (rec->setting == CPU_HARD) t = t * 2 / 3;
    return at_least_0(t);
}

s32 drone_ai_check_block_fakeout() {
    const qxpdata_plyr* me = plyr_pdata;
    if (!me) return 0;
    DroneAI* rec = drone_rec();
    s32 p;
    // Below four blocks only weak opponents drop their guard: 20 percent at CPU_NOVICE, 5 percent
    // under level 2, otherwise never. From four on the table applies, with 15 added at seven or
    // eight and 25 from nine.
    if (me->block_count < 4) {
        p = rec->setting == CPU_NOVICE ? 20 : (rec->level < 2 ? 5 : 0);
    } else {
        p = g_blockFakeOutPercentage[level_index(rec)];
        if (me->block_count > 8)
            p += 25;
        else if (me->block_count >= 7)
            p += 15;
        if (in_state(rec, AI_DEFEND)) p += 10;
        p = coin(p, 10, 0);
        // Replaces everything added so far, so it has to come after the bonuses.
        if (rec->setting == CPU_MAX) p = 5;
        if (rec->setting == CPU_HARD) p -= 10;
        p = at_least_0(p);
    }
    return draw_below(p) ? 1 : 0;
}

// Decides whether a computer fighter leaves its block. A human player's fighter gets 0.
s32 drone_ai_check_next_block_state() {
    qxpdata_plyr* me = plyr_pdata;
    if (!me || !me->computer_controlled) return 0;
    DroneAI* rec = drone_rec();
    bool end = false;
    if (!drone_ai_he_faces_me()) {
        // The chance to stop blocking when he looks elsewhere, growing with level: 35 at level 0,
        // 55 at 4, 75 at 8, and 20 more when he is far away.
        s32 c = (rec->setting == CPU_MAX || attract_demo()) ? 70 : 5 * (rec->level - 4) + 55;
        if (rec->dist_sq > DRONE_MIDDLE_SQ) c += 20;
        end = draw_below(c);
    } else if (rec->setting != CPU_MAX) {
        // Here c is the chance to go on blocking, which is why the draw is negated: 76 at level 3
        // and 91 at level 8. At CPU_MAX the fighter never stops while he faces it.
        s32 c = 3 * (rec->level - 3) + 76;
        if (rec->level < 2) c -= 20;
        if (in_state(rec, AI_DEFEND)) c += 5;
        if (rec->setting == CPU_HARD) c += 5;
        end = !draw_below(c);
    }
    if (!end) return 0;
    // Adds 10 to the chance in drone_ai_should_counter_attack_after_block.
    rec->block_counted = 1;
    // drone_ai_should_be_blocking refuses while this holds, so the fighter cannot fall straight
    // back into the block it has just left.
    me->block_disabled_until = game_ticks_from_now(10);
    return 1;
}

s32 drone_ai_should_counter_attack_after_block(DroneAI* rec) {
    if (g_DroneOverrideInfo.flags & DRONE_NO_BACK_ATTACKS) return 0;
    // A state outside the table is read as 0, since it indexes g_blockCounterAdjustor.
    const s32 st = rec->ai_state < 0 || rec->ai_state >= s32(NUM_AI_STATES) ? 0 : rec->ai_state;
    s32 p = g_likelihoodOfBlockCounter[level_index(rec)] + (rec->block_counted == 1 ? 10 : 0) +
            g_blockCounterAdjustor[st];
    if (rec->level > 1) p = coin(p, 15, 5);
    return draw_below(at_least_0(p)) ? 1 : 0;
}

s32 drone_ai_should_roll(s32 kind) {
    const qxpdata_plyr* me = plyr_pdata;
    // Only computer fighters are held back by the chance; for a human player the answer is 1.
    if (!me || !me->computer_controlled) return 1;
    DroneAI* rec = drone_rec();
    s32 p = g_likelihoodOfRolling[level_index(rec)] + (waiting(rec) ? 15 : 0) + (kind == 1 ? 10 : 0);
    p = at_least_0(coin(p, 10, 20));
    return draw_below(p) ? 1 : 0;
}

s32 drone_ai_should_evade_attack(DroneAI* rec) {
    if (!may_attack(rec)) return 0;
    // Drawn out of 1000, so the table is in tenths of a percent: 50 varies between 26 and 74, that
    // is 2.6 to 7.4 percent. The boss gets 10 percentage points more.
    s32 p = coin(g_likelihoodOfEvadeAttacking[level_index(rec)], 25, 25);
    if (is_boss(rec)) p += 100;
    return s32(randu0(1000)) < p ? 1 : 0;
}

// ---- Opportunity watchers.

namespace {
// Compares the whole state word, unlike he_ducks and he_attacks, which test single bits.
bool his_state_is(u32 st) {
    const qxpdata_plyr* h = his_record();
    return h && h->state == st;
}

// Makes fn the follow-up. The drone_ai_victim_ functions installed this way test their condition
// again first and remove themselves through still once it has ended.
s32 install(DroneAI* rec, drone_watcher_fn fn) {
    rec->watcher_fn = fn;
    return 1;
}

// 0 and the follow-up cleared when the watched condition has ended.
bool still(DroneAI* rec, bool condition) {
    if (!condition) rec->watcher_fn = nullptr;
    return condition;
}

bool near(const DroneAI* rec) {
    return rec->dist_sq < SQ_NEAR;
}

// Jump toward from far, walk in from the middle; 0 when already near.
s32 close_in(DroneAI* rec) {
    if (rec->dist_sq > SQ_3_6576) return hand_over(jump_towards_opponent_with_jexit);
    if (!near(rec)) return hand_over(walk_forward_attackdist_with_jexit);
    return 0;
}

bool push_in_reach(DroneAI* rec) {
    return drone_ai_can_push(rec) && rec->dist_sq < SQ_2_0333;
}

bool boss() {
    return plyr_pdata && plyr_pdata->fighter_id == s32(DRONE_BOSS_FIGHTER);
}

bool impale_capable(u32 fighter) {
    static const u32 kImpalers[] = {2, 3, 4, 6, 11, 16, 19};
    for (u32 f : kImpalers)
        if (f == fighter) return true;
    return false;
}

bool push_capable(u32 fighter) {
    static const u32 kPushers[] = {0, 4, 10, 12, 13, 14, 15, 16, 18, 20};
    for (u32 f : kPushers)
        if (f == fighter) return true;
    return false;
}
} // namespace

s32 drone_ai_dizzy_watcher(DroneAI* rec) {
    if (!drone_fighter_free() || !his_state_is(ST_DIZZY)) return 0;
    return install(rec, drone_ai_victim_dizzy);
}

s32 drone_ai_freeze_watcher(DroneAI* rec) {
    if (!drone_fighter_free() || !his_state_is(ST_FROZEN)) return 0;
    return install(rec, drone_ai_victim_frozen);
}

s32 drone_ai_vezhrak_watcher(DroneAI* rec) {
    if (rec->fighter != 0 || !free_on_ground() || !his_state_is(ST_ON_SPEAR)) return 0;
    return install(rec, drone_ai_victim_speared);
}

s32 drone_ai_vomit_watcher(DroneAI* rec) {
    if (rec->fighter != 20 || !free_on_ground() || !his_state_is(ST_SLIPPING)) return 0;
    return install(rec, drone_ai_victim_slipping_on_vomit);
}

s32 drone_ai_duck_watcher(DroneAI* rec) {
    if (!is_boss(rec) || !free_on_ground() || rec->dist_sq >= DRONE_MIDDLE_SQ || !he_ducks(his_record()))
        return 0;
    return install(rec, drone_ai_victim_ducking);
}

s32 drone_ai_victim_frozen(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_FROZEN))) return 0;
    if (close_in(rec)) return 1;
    return drone_ai_attacker_defenseless(rec);
}

s32 drone_ai_victim_slipping_on_vomit(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_SLIPPING))) return 0;
    // Returns 1 even if no attack was found, so the slipping state counts as handled for as long
    // as it lasts.
    if (!close_in(rec)) drone_ai_attacker_defenseless(rec);
    return 1;
}

s32 drone_ai_victim_speared(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_ON_SPEAR))) return 0;
    // The second stage is a function of its own so that this one-in-three change of style is drawn
    // once and not on every call.
    if (randu0(3) == 0) hand_over(change_to_weapon_style_with_j_exit);
    return install(rec, drone_ai_victim_speared_2);
}

s32 drone_ai_victim_speared_2(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_ON_SPEAR))) return 0;
    if (close_in(rec)) return 1;
    if (active_style() == SWORD_STYLE) return hand_over(katana_slice_with_jexit);
    return drone_ai_attacker_defenseless(rec);
}

s32 drone_ai_victim_ducking(DroneAI* rec) {
    if (!still(rec, he_ducks(his_record()))) return 0;
    // Backs off until he is more than 3.2004 away; only from there does it taunt or try a special
    // move.
    if (rec->dist_sq <= SQ_3_2004) return hand_over(drone_walk_backwards_further_with_jexit);
    if (draw_below(15)) return hand_over(drone_ai_perform_taunt);
    return run_special(rec, 0x48);
}

// Works in stages kept in dizzy_stage. Stage 0 only chooses a plan and returns: 1 is an ordinary
// attack, 2 is closing to finishing distance, 3 is the finishing move under way, and 4 is the
// boss's own approach. The later calls carry the plan out.
s32 drone_ai_victim_dizzy(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_DIZZY))) return 0;
    switch (rec->dizzy_stage) {
    case 0:
        if (is_boss(rec)) {
            rec->dizzy_stage = 4;
        } else if (randu0(100) >= 80 && plyr_pdata &&
                   can_i_do_galdreth_now(plyr_pdata->player_number) && !demo_fight &&
                   s32(g_game_number) > g_galdreth_game_number + 6) {
            // Recorded when the plan is chosen, not when the move is done, so the wait for the
            // next one runs even if he recovers first.
            g_galdreth_game_number = s32(g_game_number);
            rec->dizzy_stage = 2;
        } else {
            rec->dizzy_stage = 1;
        }
        return 1;
    case 1:
        if (close_in(rec)) return 1;
        if (draw_below(20)) return hand_over(drone_ai_perform_taunt);
        return install(rec, drone_ai_victim_dizzy_2);
    case 2: {
        const s32 id = plyr_pdata ? plyr_pdata->fighter_id : -1;
        const f32 f = id >= 0 && id < s32(NUM_FIGHTERS) ? plyr_table[id].finishing_distance : 0.0f;
        // Difference of squared distances, accepted within 2 either way. With a finishing distance
        // of 3, dist_sq may lie between 7 and 11, which is roughly 2.65 to 3.32 away. Otherwise
        // the fighter steps or jumps to correct and tries again.
        const f32 e = rec->dist_sq - f * f;
        if (e > -2.0f && e < 2.0f) {
            // Moves on before the hand-over, so that further calls find stage 3 and do not start
            // the move twice.
            rec->dizzy_stage = 3;
            return hand_over(do_my_galdreth);
        }
        if (rec->dist_sq < f * f) return hand_over(step_backward_with_jexit);
        if (e > DRONE_NEAR_SQ) return hand_over(jump_towards_opponent_with_jexit);
        return hand_over(step_forward_with_jexit);
    }
    case 4:
        if (rec->dist_sq < SQ_1_8288) return install(rec, drone_ai_victim_dizzy_2);
        return hand_over(walk_forward_attackdist2_with_jexit);
    default:
        return 1; // 3: the finishing move runs
    }
}

s32 drone_ai_victim_dizzy_2(DroneAI* rec) {
    if (!still(rec, his_state_is(ST_DIZZY))) return 0;
    return drone_ai_attacker_defenseless(rec);
}

s32 drone_ai_check_for_special_attack_in_reaction(DroneAI* rec) {
    if (rec->rung == 0) return 0;
    const s32 p = g_likelihoodOfReactAttack[level_index(rec)] + (rec->setting > CPU_MEDIUM ? 5 : 0);
    return draw_below(p) ? 1 : 0;
}

s32 drone_ai_attacker_reacting_watcher(DroneAI* rec) {
    if (!his_state_is(ST_HIT_REACTION) || !in_state(rec, AI_ATTACK)) return 0;
    if (may_attack(rec) && drone_ai_check_for_special_attack_in_reaction(rec))
        hand_over(drone_ai_special_attack_now);
    // Returns 1 throughout his hit reaction while the fighter is in AI_ATTACK, whether or not an
    // attack was started.
    return 1;
}

s32 drone_ai_attacker_defenseless_watcher(DroneAI* rec) {
    if (!his_state_is(ST_SPECIAL_MOVE) && !his_state_is(ST_FROZEN_PHASE)) return 0;
    if (!may_attack(rec) || !free_on_ground()) return 0;
    return drone_ai_attacker_defenseless(rec);
}

s32 drone_ai_attacker_not_facing_watcher(DroneAI* rec) {
    if (!may_attack(rec) || !free_on_ground() || drone_ai_he_faces_me() ||
        (g_DroneOverrideInfo.flags & DRONE_NO_BACK_ATTACKS))
        return 0;
    s32 p = g_likelihoodOfNotFacingAttacking[level_index(rec)];
    if (in_state(rec, AI_DODGE_ATTACK)) p += 10;
    if (in_state(rec, AI_DEFEND)) p -= 10;
    p = at_least_0(coin(p, 20, 0));
    if (draw_below(p)) {
        // A push replaces the attack only in 3 percent of cases and needs a life lead above 0.05.
        if (push_in_reach(rec) && draw_below(3) && rec->life_lead > 0.05f)
            return hand_over(drone_ai_perform_push);
        return drone_ai_attacker_defenseless(rec);
    }
    // Even when the main draw fails there is a 1 percent chance of a push, 5 in 500.
    if (push_in_reach(rec) && randu0(500) < 5 && rec->life_lead > 0.05f)
        return hand_over(drone_ai_perform_push);
    return 0;
}

s32 drone_ai_push_watcher(DroneAI* rec) {
    const qxpdata_plyr* h = his_record();
    if (!h || !push_in_reach(rec)) return 0;
    // He has held a high block longer than the level's table allows: push him out of it in 60
    // percent of cases. This push does not use up push_count.
    if (rec->his_block_ticks > u32(g_minBlockHiHeldTime[level_index(rec)]) && !he_ducks(h) && draw_below(60))
        return hand_over(drone_ai_perform_push);
    // Pushes made just for a big lead are rationed by push_count; testing for at least 1 keeps the
    // count from dropping below zero.
    if (rec->life_lead >= 0.65f && rec->level < 8 && rec->push_count >= 1 && draw_below(15)) {
        --rec->push_count;
        return hand_over(drone_ai_perform_push);
    }
    return 0;
}

s32 drone_ai_taunt_watcher(DroneAI* rec) {
    if (draw_below(20) && !he_attacks(his_record()) && in_any(ATTACK_TAUNT) > 0) {
        // Two openings for a taunt: he is airborne more than 5.1816 away, or the fighter leads by
        // 0.65 or more from beyond 4.8768. If neither leads to a taunt, the defensive check still
        // runs.
        if ((rec->dist_sq > SQ_5_1816 && he_is_airborne() && rec->level < 6) ||
            (rec->dist_sq > SQ_4_8768 && rec->life_lead >= 0.65f && rec->level < 8 && !boss()))
            return hand_over(drone_ai_perform_taunt);
    }
    return drone_ai_taunt_watcher_defense(rec);
}

s32 drone_ai_taunt_watcher_defense(DroneAI* rec) {
    qxpdata_plyr* h = his_record();
    if (!h || h->state != ST_TAUNTING) return 0;
    // A low-level fighter overlooks the taunt half of the time. His state is left as it is, so the
    // next call may still notice it.
    if (rec->level < 3 && randu0(2) == 0) return 0;
    if (in_any(ATTACK_CHARGE) > 0 && draw_below(75) && rec->dist_sq > SQ_1_524)
        return hand_over(drone_ai_perform_charge_up);
    // As a side effect drone_ai_attacker_defenseless_watcher accepts this state, so he is then
    // open to an attack.
    h->state = ST_SPECIAL_MOVE; // answered: no other check takes it for a taunt again
    return 0;
}

s32 drone_ai_charge_up_watcher(DroneAI* rec) {
    if (draw_below(20) && !he_attacks(his_record()) && in_any(ATTACK_CHARGE) > 0 &&
        rec->dist_sq > DRONE_MIDDLE_SQ && rec->level > 2)
        return hand_over(drone_ai_perform_charge_up);
    return drone_ai_charge_up_watcher_defense(rec);
}

s32 drone_ai_charge_up_watcher_defense(DroneAI* rec) {
    qxpdata_plyr* h = his_record();
    if (!h || h->state != ST_CHARGING) return 0;
    if (rec->level < 3 && randu0(2) == 0) return 0;
    // Written before the draws, so each charge gets one chance of an answer. The taunt check
    // differs: it leaves the state alone when it responds.
    h->state = ST_SPECIAL_MOVE;
    if (in_any(ATTACK_TAUNT) > 0 && rec->dist_sq > SQ_3_6576 && rec->life_lead >= 0.65f &&
        draw_below(90))
        return hand_over(drone_ai_perform_taunt);
    if (in_any(ATTACK_CHARGE) > 0 && draw_below(30) && rec->dist_sq > DRONE_NEAR_SQ)
        return hand_over(drone_ai_perform_charge_up);
    return 0;
}

s32 drone_ai_opponent_inair_watcher(DroneAI* rec) {
    const qxobj* o = his_object();
    const qxpdata_plyr* h = his_record();
    // Height is measured from where his jump started, start_height, so he must have risen at least
    // 1.0668.
    if (!o || !h || !may_attack(rec) || !free_on_ground() || !he_is_airborne() ||
        o->pos.y - h->start_height < IN_AIR_HEIGHT)
        return 0;
    const s32 p = rec->setting == CPU_NOVICE ? 5 : s32(g_likelihoodOfInAirAttack[level_index(rec)]);
    if (!draw_below(p)) return 0;
    return drone_ai_enemy_inair_attack(rec);
}

s32 drone_ai_enemy_inair_attack(DroneAI* rec) {
    rec->move_source = 0;
    if (rec->dist_sq > DRONE_MIDDLE_SQ) return 0;
    if (rec->dist_sq > DRONE_NEAR_SQ) return run_special(rec, 0x84);
    // The nearer he is, the narrower the choice: beyond the middle distance nothing, then specials
    // from 0x84, then 0x82 or 0x81. Near him half of the cases use a style move even if a special
    // exists.
    const u32 mask = rec->dist_sq > SQ_1_524 ? 0x82 : 0x81;
    if (drone_ai_get_num_moves_special(mask) > 0 && randu0(2) != 0) return run_special(rec, mask);
    const drone_move_entry* e = random_style_move(ATTACK_ANTI_AIR);
    // A pop-up stands in for an anti-air move only within 1.524. If that finds nothing either,
    // run_move turns the null into 0.
    if (!e && mask == 0x81) e = random_style_move(ATTACK_POP_UP);
    return run_move(rec, e);
}

// Lets the opponent breathe after three or more hits in a row, by turning passive or by backing
// off. Combos already under way are left to finish.
s32 drone_ai_beating_the_snot_out_of_him_watcher(DroneAI* rec) {
    qxpdata_plyr* h = his_record();
    if (!h || h->hit_streak < 3 || rec->combo_attacking || rec->super_combo) return 0;
    // Taken literally: nothing only when the fighter may not attack and is airborne.
    if (!may_attack(rec) && am_i_airborn()) return 0;
    s32 result = 0;
    if (rec->level < 5 && draw_below(75)) {
        h->hit_streak = 0;
        rec->ai_state = AI_PASSIVE;
        // Keeps the passive state for 120 ticks before the next change is due.
        rec->change_tick = exec_tick_ctr + 120;
        result = 1;
    }
    if (rec->level == 8 || rec->dist_sq > SQ_3_048) return 0;
    if (dist_behind_me() <= ROOM_BEHIND_DASH) return result;
    // Streaks of 3, 4 and 5 give 30, 40 and 50 percent, less 20 at CPU_MAX. If the streak was just
    // cleared above, this is 10 * (0 - 3) + 30 = 0, so a fighter that turned passive does not also
    // retreat.
    const s32 p = 10 * (s32(h->hit_streak) - 3) + 30 - (rec->setting == CPU_MAX ? 20 : 0);
    if (draw_below(p)) {
        h->hit_streak = 0;
        if (in_style(ATTACK_ESCAPE) > 0 && draw_below(90)) return hand_over(drone_ai_perform_escape);
        return hand_over(dash_back_with_jexit);
    }
    // Usually forgets the streak after a failed draw; otherwise the next call would ask again with
    // the same count.
    if (draw_below(75)) h->hit_streak = 0;
    return result;
}

// Picks an attack on an opponent who cannot defend himself, by distance: a special or a jump from
// far, a special, ranged move or walk from the middle, and a style move, combo or impale when
// near. It is shared by the watchers and the follow-ups, which rely on 0 meaning that nothing was
// started.
s32 drone_ai_attacker_defenseless(DroneAI* rec) {
    const qxpdata_plyr* h = his_record();
    if (!h) return 0;
    const s32 k = in_style(ATTACK_KNOCK_DOWN);
    const s32 p = in_style(ATTACK_POP_UP);
    const s32 t = in_style(ATTACK_THROW);
    // One roll serves several tests below, so their bands overlap and are not independent chances.
    const s32 r = s32(randu0(100));
    // Cleared first so that no earlier value remains; run_special sets it to 1 and the
    // medium-range branch to 2.
    rec->move_source = 0;
    const bool special_chance = r < 10 || (rec->level > 5 && r < 20);
    if (rec->dist_sq > DRONE_MIDDLE_SQ) {
        if (drone_ai_get_num_moves_special(0x08) > 0 && special_chance)
            return run_special(rec, 0x08);
        if (is_boss(rec)) return run_special(rec, 0x08);
        return hand_over(jump_towards_opponent_with_jexit);
    }
    if (rec->dist_sq > DRONE_NEAR_SQ) {
        if (drone_ai_get_num_moves_special(0x04) > 0 && special_chance)
            return run_special(rec, 0x04);
        // A roll below 10 also satisfies special_chance, so this branch is reached only when there
        // is no special move for 0x04.
        if (in_style(ATTACK_MED_RANGE) > 0 && r < 10) {
            rec->move_source = 2;
            return run_move(rec, random_style_move(ATTACK_MED_RANGE));
        }
        return hand_over(walk_forward_attackdist_with_jexit);
    }
    // Near him the fighter acts in 60 percent of cases, or 90 percent from level 5 up.
    if (r >= 60 && !(rec->level >= 5 && r < 90)) return 0;
    // Pop-up is the first choice, then knock-down, then throw. The 30 percent draws let knock-down
    // or throw displace an earlier pick, and a throw gets that only within 2.0333. As the last
    // resort a throw is taken without that distance test.
    u32 c = CAT_NONE;
    if (p > 0) c = ATTACK_POP_UP;
    if (c == CAT_NONE && k > 0) c = ATTACK_KNOCK_DOWN;
    if (k > 0 && draw_below(30)) c = ATTACK_KNOCK_DOWN;
    if (c == CAT_NONE && t > 0) c = ATTACK_THROW;
    if (t > 0 && draw_below(30) && rec->dist_sq < SQ_2_0333) c = ATTACK_THROW;
    const bool dizzy = h->state == ST_DIZZY;
    if (rec->level >= 4 && draw_below(40) && rec->dist_sq < SQ_2_0333 && !dizzy) {
        const u32 style = active_style();
        const s32 i = drone_ai_get_random_combo_opener(style);
        // Set before the opener is checked, so it is 1 even when the style has none and the result
        // is 0.
        rec->combo_attacking = 1;
        return i < 0 ? 0 : run_move(rec, drone_style_move(style, u32(i)));
    }
    const qxpdata_plyr* me = plyr_pdata;
    // Only against a dizzy opponent, and only for a listed fighter whose plyr_table entry has a
    // weapon1. The remainder keeps the index inside the table.
    if (dizzy && draw_below(40) && me && impale_capable(rec->fighter) &&
        plyr_table[rec->fighter % NUM_FIGHTERS].weapon1 != 0)
        return hand_over(drone_ai_perform_impale_attack);
    if (c == CAT_NONE) return 0;
    // Above level 4, half of the pop-ups also request a further attack.
    if (c == ATTACK_POP_UP && rec->level > 4 && draw_below(50)) rec->attack_request = 1;
    return run_move(rec, random_style_move(c));
}

// Being allowed to attack comes first, then membership in the push list. Distance is not checked
// here; push_in_reach adds that.
s32 drone_ai_can_push(DroneAI* rec) {
    return may_attack(rec) && push_capable(rec->fighter) ? 1 : 0;
}
