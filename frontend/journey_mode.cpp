/*
 * Keeps the quest state and the running trial's record, and decides who wins a trial round. A
 * trial is built first: its type is set, steps are opened, conditions or attacks are appended to
 * the newest step, and journey_rewind_trial_steps turns the build cursor back to the first. During
 * a quest fight the registration calls match events against the current target, and one that needs
 * confirming arms the single check in trial_state, which trial_state_collision_check settles.
 * journey_check_trial_state then reads progress, life and clock for a verdict. Whose action counts
 * depends in part on plyr_obj, the fighter acting at the time.
 */
#include "frontend/journey_mode.h"

#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "persist/plyrprofile.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"

#include <cstdio>

journey_state journey_data = {};
// The step and chain pointers inside the record point into its own node arrays, so a copy made by
// value would still refer to this one.
trial_record trial_state = {};
trial_call_trace trial_trace = {};

namespace {

constexpr s32 kSoundTimeOut = 1379;
constexpr s32 kFailureSounds[3] = {9, 10, 22};
constexpr f32 kFailureSoundDelay = 60.0f;
// Serves both as the event id and as the index into trial_state.counters, so it must stay below
// TRIAL_COUNTERS.
constexpr s32 kBleedingId = 26;
constexpr f32 kBleedingTicks = 30.0f;

s32 failure_sound_index = 0;

bool quest_fight() {
    return mode_of_play == MODE_QUEST && fight_on;
}

qxobj* quest_obj() {
    return journey_data.quest_side == 0 ? p1_obj : p2_obj;
}
qxobj* opponent_obj() {
    return journey_data.quest_side == 0 ? p2_obj : p1_obj;
}
qxpdata_plyr* opponent_pdata() {
    return journey_data.quest_side == 0 ? p2_pdata : p1_pdata;
}
// The player number (0 or 1) of the quest player's fighter.
s32 quest_player() {
    return journey_data.quest_side == 0 ? 0 : 1;
}
f32& life_of(s32 player) {
    return player == 0 ? p1_life : p2_life;
}

void debug_ignored(const char* what, s32 value) {
    std::fprintf(stderr, "quest trial: %s %d ignored\n", what, int(value));
}

bool type_is(s32 type) {
    return trial_state.trial_type == type;
}

// There is one check slot: arming replaces a check still waiting, so only the latest matched event
// can be confirmed.
void arm_check(s32 target, s32 attacker, s32 kind) {
    trial_state.check = {target, attacker, kind, 1};
}
void disarm_check() {
    trial_state.check.armed = 0;
}

// Kinds 1 to 5 as the check kind of the hit test that confirms them; -1 for a kind that never
// counts.
s32 check_kind_of(s32 kind) {
    switch (kind) {
    case 1: return 1;
    // Kinds 1 and 2 use the same hit test and differ only in whose attack it is, which attacker_of
    // decides.
    case 2: return 1;
    case 3: return 0;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
    }
}
// Whose attack confirms kinds 1 to 5: 1 when it is player 1's fighter.
s32 attacker_of(s32 kind) {
    // With the quest player as player 1, kind 2 gives 1 (the quest player's attack must land) and
    // kind 1 gives 0 (the opponent's must). Kind 3 also follows the opponent's attack, and with
    // check kind 0 it counts when that attack misses.
    const bool quests = kind == 2 || kind == 4 || kind == 5;
    return (quests ? quest_player() : 1 - quest_player()) == 0 ? 1 : 0;
}

void set_move_message(const char* caption, const char* buttons) {
    trial_state.move_caption = caption;
    trial_state.move_buttons = buttons;
}

void count_counter(trial_counter& c) {
    increment_progress_count(1);
    ++c.count;
}

// A matched node of a required-moves step.
void advance_move_step(s32 index) {
    trial_record& t = trial_state;
    auto& step = t.move_steps[index];
    // A step counts as progress only when its last attack is matched; its chain is then put back
    // to the first node. With three steps, finishing the third makes current_step 3, equal to
    // step_count, so it wraps to 0 and the message is cleared. The win itself is read from
    // progress_done.
    step.current = step.current ? step.current->next : nullptr;
    if (step.current) return;
    step.current = step.first;
    increment_progress_count(1);
    ++t.current_step;
    if (t.current_step != t.step_count && t.current_step < TRIAL_MOVE_STEPS) {
        set_move_message(t.move_steps[t.current_step].caption,
                         t.move_steps[t.current_step].second_line);
    } else {
        t.current_step = 0;
        set_move_message(nullptr, nullptr);
    }
    journey_show_move_message();
}

// A passed condition of the current batch step.
void advance_batch_step() {
    trial_record& t = trial_state;
    if (t.current_step >= TRIAL_BATCH_STEPS) return;
    auto& step = t.batch_steps[t.current_step];
    trial_condition_node* node = step.current;
    if (!node) return;
    // A node wanting 3 passes returns here on the first two; the third clears its count and moves
    // on to the next node.
    if (++node->count < node->required) return;
    node->count = 0;
    step.current = node->next;
    if (step.current) return;
    step.current = step.first;
    increment_progress_count(1);
    ++t.current_step;
    if (t.current_step != t.step_count && t.current_step < TRIAL_BATCH_STEPS) {
        const auto& next = t.batch_steps[t.current_step];
        if (next.caption) set_move_message(next.caption, next.second_line);
    } else {
        t.current_step = 0;
    }
    journey_show_move_message();
}

trial_condition_node* current_condition() {
    trial_record& t = trial_state;
    if (t.current_step >= TRIAL_BATCH_STEPS) return nullptr;
    return t.batch_steps[t.current_step].current;
}

trial_counter* counter_of(s32 id) {
    return id >= 0 && id < TRIAL_COUNTERS ? &trial_state.counters[id] : nullptr;
}

// Whether a check of kind k passes for this hit test.
bool check_passes(s32 kind, s32 hit, s32 victim) {
    switch (kind) {
    case 0: return hit == 0;
    case 1: return hit != 0;
    case 2: return hit != 0 && is_pX_airborn(victim) != 0;
    case 3: {
        // The victim's number picks the other fighter as attacker; the hit counts only while that
        // fighter's charge_until is still ahead of game_tick_ctr.
        const qxpdata_plyr* attacker = victim == 0 ? p2_pdata : p1_pdata;
        return hit != 0 && attacker && attacker->charge_until > game_tick_ctr;
    }
    default: return false;
    }
}

bool trial_succeeded(f32 mine, f32 theirs) {
    const trial_record& t = trial_state;
    switch (t.trial_type) {
    case TRIAL_TYPE_COUNTERS:
        // A counter no condition was set for has required 0 and count 0, so it does not hold the
        // win back.
        for (const trial_counter& c : t.counters)
            if (c.count < c.required) return false;
        return true;
    case TRIAL_TYPE_REQUIRED_MOVES:
    case TRIAL_TYPE_BATCHES: return t.progress_done >= t.progress_total;
    case TRIAL_TYPE_KNOCKOUT:
        // Wins by knock-out or, when the clock runs out, by strictly more life: 0.5 against 0.5 is
        // not a win.
        return theirs == 0.0f || (!b_game_timer_off && game_time_sec == 0 && mine > theirs);
    case TRIAL_TYPE_COMBO: return t.combo_achieved != 0;
    default: return false;
    }
}

void request_failure_sound() {
    snd_req_delay(kFailureSounds[failure_sound_index], s32(kFailureSoundDelay));
    failure_sound_index = (failure_sound_index + 1) % 3;
}

// The first node of an empty chain is both its first and its current.
template <class Node> void append_node(trial_step<Node>& step, Node* n) {
    if (!step.first) {
        step.first = step.current = n;
        return;
    }
    Node* last = step.first;
    while (last->next) last = last->next;
    last->next = n;
}

const plyr_profile* active_profile() {
    return journey_data.quest_profile;
}

} // namespace

// Sets only the listed fields. Setting script_pool.size to 0 marks the pool as unallocated without
// destroying it, so a pool still held must be released first or cleanup_journey_mode will pass it
// over.
void init_journey_data() {
    journey_data.current_trial = 1;
    journey_data.window_answer = 0;
    journey_data.first_visit = 1;
    journey_data.quest_profile = nullptr;
    journey_data.script_pool.size = 0;
    journey_data.tilesets_loaded = 0;
    journey_data.fight_arena_variant = 1;
    journey_data.quest_fighter = JOURNEY_NO_FIGHTER;
    journey_data.trial_result = 0;
}

// ---- registrations ----

void increment_trial_state_value(s32 id, s32 actor) {
    auto& tr = trial_trace.state;
    tr = {tr.count + 1, tr.count ? tr.first_event : u32(id), u32(id)};
    if (!quest_fight()) return;
    // An actor of 0 asks for the quest player's fighter and 1 for the opponent's; another value
    // lets either fighter through.
    const qxobj* acting = plyr_obj;
    if (actor == 0 && acting != quest_obj()) return;
    if (actor == 1 && acting != opponent_obj()) return;
    trial_record& t = trial_state;
    // Tested before the trial type, so an instant fail applies to every type; with result 2
    // journey_check_trial_state refuses the win even if the goal is met.
    if (id == t.instant_fail_id) {
        journey_data.trial_result = 2;
        return;
    }
    s32 kind, target;
    if (type_is(TRIAL_TYPE_COUNTERS)) {
        trial_counter* c = counter_of(id);
        if (!c || c->required <= 0 || c->count >= c->required) return;
        kind = c->kind, target = c->id;
        // Kind 0 needs no hit test and counts at once; the check is dropped so that an earlier
        // event cannot be confirmed after it.
        if (kind == 0) {
            count_counter(*c);
            disarm_check();
            return;
        }
    } else if (type_is(TRIAL_TYPE_BATCHES)) {
        trial_condition_node* n = current_condition();
        if (!n || n->id != id || n->count >= n->required) return;
        kind = n->kind, target = n->id;
        if (kind == 0) {
            advance_batch_step();
            disarm_check();
            return;
        }
    } else {
        return;
    }
    const s32 check = check_kind_of(kind);
    if (check >= 0) arm_check(target, attacker_of(kind), check);
}

void trial_register_attack(s32 player, s32 first_key, s32 second_key) {
    auto& tr = trial_trace.attack;
    tr = {tr.count + 1, player, first_key, second_key};
    if (!quest_fight() || player != quest_player()) return;
    trial_record& t = trial_state;
    if (type_is(TRIAL_TYPE_REQUIRED_MOVES)) {
        if (t.current_step >= TRIAL_MOVE_STEPS) return;
        const trial_attack_node* n = t.move_steps[t.current_step].current;
        if (!n) return;
        const bool first = n->first_key == first_key || n->first_key == TRIAL_ANY_KEY;
        const bool second = n->second_key == second_key || n->second_key == TRIAL_ANY_KEY;
        if (!first || !second) return;
        // Without a hit check the attack counts as soon as it is registered; otherwise the step
        // index is armed and the collision test advances it.
        if (n->hit_check == 0)
            advance_move_step(t.current_step);
        else
            arm_check(t.current_step, quest_player() == 0 ? 1 : 0, 1);
    } else if (type_is(TRIAL_TYPE_COUNTERS)) {
        increment_trial_state_value(6, 0);
    }
}

void trial_state_collision_check(s32 hit, s32 victim) {
    auto& tr = trial_trace.collision;
    tr = {tr.count + 1, hit, victim};
    if (!quest_fight()) return;
    trial_record& t = trial_state;
    trial_check& c = t.check;
    // The two numbers share one coding: attacker 1 means player 1's fighter attacks, and the
    // fighter aimed at is then player number 1.
    if (!c.armed || c.attacker != victim) return;
    if (type_is(TRIAL_TYPE_COUNTERS)) {
        trial_counter* e = counter_of(c.target);
        // A failed test leaves the check armed, so a later attack by the same side can still
        // confirm the event.
        if (!check_passes(c.kind, hit, victim)) return;
        if (e && e->count < e->required) count_counter(*e);
        disarm_check();
    } else if (type_is(TRIAL_TYPE_BATCHES)) {
        if (!check_passes(c.kind, hit, victim)) return;
        advance_batch_step();
        disarm_check();
    } else if (type_is(TRIAL_TYPE_REQUIRED_MOVES)) {
        if (c.target >= 0 && c.target < TRIAL_MOVE_STEPS) {
            // Here a miss breaks the chain: the step goes back to its first attack, and the check
            // is used up either way.
            if (hit)
                advance_move_step(c.target);
            else
                t.move_steps[c.target].current = t.move_steps[c.target].first;
        }
        disarm_check();
    }
}

void trial_clear_provision(const void*) {
    const qxobj* acting = plyr_obj;
    if (acting == quest_obj() || (acting != p1_obj && acting != p2_obj)) disarm_check();
}

void trial_register_combo(s32 player, s32 hits, f32 damage) {
    trial_trace.combo = {player, hits, damage, trial_trace.combo.count + 1};
    if (!quest_fight() || player != quest_player()) return;
    trial_record& t = trial_state;
    if (type_is(TRIAL_TYPE_COMBO)) {
        // A hit requirement overrides the damage one: with required_hits 5 and a damage goal of
        // 0.3, a combo of 4 hits doing 0.4 fails. The flag is rewritten by each reported combo, so
        // it tells only about the latest.
        t.combo_achieved = t.required_damage > 0.0f && damage >= t.required_damage;
        if (t.required_hits > 0) t.combo_achieved = hits >= t.required_hits;
    } else if (type_is(TRIAL_TYPE_REQUIRED_MOVES) && t.current_step < TRIAL_MOVE_STEPS) {
        // A reported combo sends the current step back to its first attack, while steps already
        // finished keep their progress.
        auto& step = t.move_steps[t.current_step];
        step.current = step.first;
    }
}

// Reports the opponent's bleeding as one event per run and returns 30 as the wait before the next;
// with no such counter in play, or no bleeding, it returns -1.0f.
f32 p_journey_register_bleeding() {
    const trial_counter& c = trial_state.counters[kBleedingId];
    qxpdata_plyr* opponent = opponent_pdata();
    if (!type_is(TRIAL_TYPE_COUNTERS) || c.required <= 0 || !opponent ||
        opponent->bleed_rate == 0.0f)
        return -1.0f;
    // increment_trial_state_value judges the actor by plyr_obj, so the opponent is made the active
    // fighter for the call and the former context is put back afterwards. Without the swap, actor
    // 1 would be refused whenever plyr_obj is not the opponent.
    qxobj* const saved_obj = plyr_obj;
    qxpdata_plyr* const saved_pdata = plyr_pdata;
    plyr_obj = opponent_obj();
    plyr_pdata = opponent;
    increment_trial_state_value(kBleedingId, 1);
    plyr_obj = saved_obj;
    plyr_pdata = saved_pdata;
    return kBleedingTicks;
}

// ---- deciding ----

s32 journey_check_trial_state() {
    if (!fight_on) return 0;
    const s32 me = quest_player(), them = 1 - me;
    const f32 mine = life_of(me), theirs = life_of(them);
    const bool success = trial_succeeded(mine, theirs);
    const bool quiet = (journey_data.trial_flags & JOURNEY_MATCH_TRIAL) != 0;
    const bool ran_out = !b_game_timer_off && game_time_sec == 0;
    if (journey_data.trial_result != 2) {
        // Success is tested before the life bars, so a goal met on the same tick as a knock-out
        // still wins. The next set-up function is taken over only on this path.
        if (success) {
            journey_data.setup_function = journey_data.next_setup_function;
            return me + 1;
        }
        // With the goal not met, either fighter at zero loses the round for the quest player:
        // knocking the opponent out in an unfinished counters trial, with the quest player as
        // player 1, returns 2.
        if (mine == 0.0f || theirs == 0.0f) {
            if (!quiet) request_failure_sound();
            return them + 1;
        }
        if (!ran_out) return 0;
    }
    if (!quiet) {
        if (ran_out) snd_req(kSoundTimeOut);
        request_failure_sound();
    }
    return them + 1;
}

void journey_reset_trial_state(s32 all) {
    trial_record& t = trial_state;
    // The full clear also empties the node pools, so the trial has to be built again; the other
    // branch keeps steps, conditions and progress_total.
    if (all) {
        t = {};
    } else {
        switch (t.trial_type) {
        case TRIAL_TYPE_COUNTERS:
            for (trial_counter& c : t.counters) c.count = 0;
            break;
        case TRIAL_TYPE_REQUIRED_MOVES:
            for (auto& s : t.move_steps) {
                if (!s.first) break;
                s.current = s.first;
            }
            t.current_step = 0;
            break;
        case TRIAL_TYPE_BATCHES:
            for (auto& s : t.batch_steps) {
                if (!s.first) break;
                s.current = s.first;
            }
            t.current_step = 0;
            break;
        case TRIAL_TYPE_COMBO: t.combo_achieved = 0; break;
        default: break;
        }
        disarm_check();
        t.progress_done = 0;
        set_move_message(nullptr, nullptr);
    }
    journey_remove_trial_texts();
    journey_data.sim_switches[0] = journey_data.sim_switches[1] = 0;
    journey_data.forced_special = JOURNEY_NO_SPECIAL;
}

void increment_progress_count(s32 n) {
    trial_record& t = trial_state;
    const s32 done = t.progress_done + n;
    t.progress_done = u8(done > t.progress_total ? t.progress_total : done < 0 ? 0 : done);
    // A count of 0 is a plain redraw, without sound or refill; journey_start_trial uses it so.
    if (n != 0) {
        snd_req(journey_data.progress_sound);
        if (journey_data.trial_flags & JOURNEY_REFILL_OPPONENT) life_of(1 - quest_player()) = 1.0f;
    }
    if (t.show_progress) journey_draw_progress();
}

// ---- building ----

void journey_set_trial_type(s32 type) {
    trial_state.trial_type = type;
}

void trial_set_instant_fail_condition(s32 id) {
    trial_state.instant_fail_id = id;
}

void journey_add_success_condition(s32 id, s32 kind, s32 required) {
    trial_record& t = trial_state;
    if (type_is(TRIAL_TYPE_COUNTERS)) {
        trial_counter* c = counter_of(id);
        if (!c) return debug_ignored("counter id", id);
        *c = {id, kind, required, 0};
        // Each required pass is one unit of progress here: conditions needing 3 and 2 give a total
        // of 5.
        t.progress_total = u8(t.progress_total + required);
        return;
    }
    if (!type_is(TRIAL_TYPE_BATCHES)) return debug_ignored("condition in trial type", t.trial_type);
    if (t.step_count == 0 || t.step_count > TRIAL_BATCH_STEPS)
        return debug_ignored("condition before a batch step, step", t.step_count);
    if (t.condition_nodes_used >= TRIAL_CONDITION_NODES)
        return debug_ignored("condition node", t.condition_nodes_used);
    trial_condition_node* n = &t.condition_nodes[t.condition_nodes_used++];
    *n = {id, kind, required, 0, nullptr};
    append_node(t.batch_steps[t.step_count - 1], n);
}

void trial_add_required_sequence(const char* caption, const char* buttons) {
    trial_record& t = trial_state;
    if (!type_is(TRIAL_TYPE_REQUIRED_MOVES)) return debug_ignored("sequence in trial type", t.trial_type);
    if (t.current_step >= TRIAL_MOVE_STEPS) return debug_ignored("required-moves step", t.current_step);
    // current_step serves as the build cursor and moves with step_count, one unit of progress for
    // each sequence; the attacks added next go to the step opened here.
    t.move_steps[t.current_step] = {caption, buttons, nullptr, nullptr};
    ++t.step_count;
    ++t.current_step;
    ++t.progress_total;
}

void trial_add_required_attack(s32 first_key, s32 second_key, u32 hit_check) {
    trial_record& t = trial_state;
    if (!type_is(TRIAL_TYPE_REQUIRED_MOVES) || t.step_count == 0 || t.step_count > TRIAL_MOVE_STEPS)
        return debug_ignored("attack outside a required step, step", t.step_count);
    if (t.attack_nodes_used >= TRIAL_ATTACK_NODES)
        return debug_ignored("attack node", t.attack_nodes_used);
    trial_attack_node* n = &t.attack_nodes[t.attack_nodes_used++];
    *n = {u8(first_key), u8(second_key), hit_check, nullptr};
    append_node(t.move_steps[t.step_count - 1], n);
}

void trial_add_batch_condition(const char* caption, const char* second_line) {
    trial_record& t = trial_state;
    if (!type_is(TRIAL_TYPE_BATCHES)) return debug_ignored("batch in trial type", t.trial_type);
    if (t.current_step >= TRIAL_BATCH_STEPS) return debug_ignored("batch step", t.current_step);
    auto& step = t.batch_steps[t.current_step];
    if (caption && caption[0] != ' ') {
        step.caption = caption;
        step.second_line = second_line;
    }
    ++t.step_count;
    ++t.current_step;
    ++t.progress_total;
}

void trial_start_new_batch() {
    trial_record& t = trial_state;
    if (!type_is(TRIAL_TYPE_BATCHES)) return debug_ignored("new batch in trial type", t.trial_type);
    if (t.current_step >= TRIAL_BATCH_STEPS) return;
    t.batch_steps[t.current_step].current = t.batch_steps[t.current_step].first;
}

void trial_set_combo_requirement(s32 hits, f32 damage) {
    trial_state.required_hits = hits;
    trial_state.required_damage = damage;
}

void journey_rewind_trial_steps() {
    trial_record& t = trial_state;
    // Generic because the two step arrays have different node types. After three steps are built
    // the cursor stands at 3; this returns it to 0, where the fight must begin, and the walk is
    // bounded by the array's capacity.
    const auto rewind = [&t](auto& steps, s32 capacity) {
        for (s32 i = 0; i < t.step_count && i < capacity; ++i) steps[i].current = steps[i].first;
        t.current_step = 0;
        t.progress_total = t.step_count;
    };
    if (type_is(TRIAL_TYPE_REQUIRED_MOVES)) {
        rewind(t.move_steps, TRIAL_MOVE_STEPS);
        set_move_message(t.move_steps[0].caption, t.move_steps[0].second_line);
    } else if (type_is(TRIAL_TYPE_BATCHES)) {
        rewind(t.batch_steps, TRIAL_BATCH_STEPS);
        if (t.batch_steps[0].caption)
            set_move_message(t.batch_steps[0].caption, t.batch_steps[0].second_line);
    }
}

// ---- progress ----

s32 get_total_journey_progress() {
    const plyr_profile* p = active_profile();
    if (!p) return 0;
    s32 total = p->quest_training;
    for (u8 b : p->quest_trials) total += b;
    return total;
}

s32 is_initial_journey_training_complete() {
    const plyr_profile* p = active_profile();
    return mode_of_play == MODE_QUEST && p && p->quest_training >= 8 ? 1 : 0;
}

s32 is_journey_complete(s32 fighter) {
    const plyr_profile* p = active_profile();
    // 24 is JOURNEY_NO_FIGHTER, so having no fighter chosen also gives 0.
    if (mode_of_play != MODE_QUEST || !p || fighter < 0 || fighter >= 24) return 0;
    return p->quest_trials[fighter] >= 10 ? 1 : 0;
}
