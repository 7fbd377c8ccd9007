// The quest's script services: fight framing, trial texts and the scripted opponent.
#include "fight/fight_styles.h"
#include "fight/game.h"
#include "fight/joy.h"
#include "fight/pwrbar.h"
#include "frontend/journey_mode.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_hit_fx.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/cam.h"

#include <cstdio>

namespace {

// Each mask has one bit, placed at the switch number that dispatch_player_switches uses to index
// the pad map. mirrored_mask exchanges only the SW_LLT and SW_LRT bits, so these button masks pass
// through it unchanged.
constexpr u32 kRlt = 1u << SW_RLT, kRup = 1u << SW_RUP, kRrt = 1u << SW_RRT, kRdn = 1u << SW_RDN;
constexpr s32 kWindowFont = 8;
constexpr u32 kWindowFlags = 0x10;
constexpr s32 kWaitTicks = 240;
// At most five presses, 15 ticks apart, so a style change that never arrives ends after 75 ticks.
constexpr s32 kStylePresses = 5;
constexpr f32 kStylePressTicks = 15.0f;
constexpr s32 kSwitchPriority = 5;

constexpr special_move_row fn(u32 n, u32 button) {
    return {special_target_kind::script_function, n, button};
}
constexpr special_move_row routine(move_routine_id id, u32 button) {
    return {special_target_kind::routine, u32(id), button};
}

// Player number (0 or 1) of a script's who: 0 the quest player, 1 the opponent, else player 2.
s32 player_of(s32 who) {
    // Any side other than 0 counts as 1. With quest_side 1, who 0 gives player 1, who 1 gives
    // player 0, and who 2 gives player 1 whatever the side.
    const s32 side = journey_data.quest_side == 0 ? 0 : 1;
    if (who == 0) return side;
    if (who == 1) return 1 - side;
    return 1;
}
qxobj* obj_of(s32 player) {
    return player == 0 ? p1_obj : p2_obj;
}
qxpdata_plyr* pdata_of(s32 player) {
    return player == 0 ? p1_pdata : p2_pdata;
}

// With either fighter missing the answer is false, so masks then stay as the script wrote them.
bool right_of_other(s32 player) {
    const qxobj* me = obj_of(player);
    const qxobj* other = obj_of(1 - player);
    return me && other && is_a_to_the_right_of_b(&me->pos, &other->pos);
}

// Scripts are written for a fighter on the left: right and left are exchanged for one on the
// right.
u32 mirrored_mask(s32 player, u32 mask) {
    if (!right_of_other(player)) return mask;
    const u32 right = 1u << SW_LRT, left = 1u << SW_LLT;
    // Both tests read the original mask, so a mask holding both directions keeps both and one
    // holding neither gains nothing. Other bits are carried over untouched.
    const u32 swapped = (mask & right ? left : 0) | (mask & left ? right : 0);
    return (mask & ~(right | left)) | swapped;
}

bool getting_up(s32 player) {
    const qxpdata_plyr* r = pdata_of(player);
    if (!r) return false;
    // The state is recognised by the routine that the fighter's main process is running. A missing
    // fighter or process counts as not getting up, which also ends the wait below.
    const auto* main = reinterpret_cast<const qxproc*>(qxitem_get(&r->main_proc));
    return main && main->code == getup_from_ground;
}

// Sleeps the calling process one tick at a time. After 240 ticks it gives up and the caller
// carries on, even if the fighter is still rising.
void wait_while_getting_up(s32 player) {
    for (s32 t = 0; t < kWaitTicks && getting_up(player); ++t) qxproc_sleep(1.0f);
}

// A press process for the player, as a real press starts one.
void start_switch_process(s32 player, qxproc_code routine) {
    qxhdr* data = nullptr;
    qxproc* proc = create_qxproc_generic_tinystack(PID_SWITCH, kSwitchPriority, routine,
                                                   sizeof(qxpdata_switch), &data);
    // When no process can be made the press is dropped without a report, and data is never
    // touched.
    if (!proc) return;
    proc->prewake = pre_switchp;
    proc->postsleep = post_switchp;
    reinterpret_cast<qxpdata_switch*>(data)->player = u32(player);
}

// Starts one process for each set bit, in ascending switch order, with the routine from that
// player's own pad map. The stored mask is not cleared, so dispatching again repeats the same
// presses.
void dispatch_player_switches(s32 player) {
    const u32 mask = journey_data.sim_switches[player];
    const pad_table* map = player == 0 ? pad1_array : pad2_array;
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        if (mask & (1u << n)) start_switch_process(player, map[n].proc);
}

// The label is looked up in trial_script when the setter is called. What journey_data keeps is the
// table result, not the label.
s32 function_at(u32 label) {
    return s32(find_cmdscript_function_table_entry(&journey_data.trial_script, label));
}

bool plain_progress_format(const char* f) {
    s32 numbers = 0;
    for (const char* c = f; *c; ++c) {
        if (*c != '%') continue;
        // Steps to the character after the percent sign. If the string ends there, the terminator
        // matches neither test and the function returns before the loop could step past the end.
        ++c;
        if (*c == 'd') ++numbers;
        else if (*c != '%') return false;
    }
    // Exactly two, because the format is later filled with the done count and the total. "%d/%d"
    // passes, while "%d", "%5d/%d" and "%s" are refused.
    return numbers == 2;
}

} // namespace

// The index is the row number that scripts pass to drone_do_special_move, so inserting or
// reordering rows changes which move existing scripts trigger. Each row pairs the forced target
// with the button pressed to start it.
const special_move_row special_move_list[SPECIAL_MOVE_ROWS] = {
    fn(2, kRlt), fn(0, kRlt), fn(2, kRlt), fn(6, kRlt), fn(1, kRup), fn(2, kRrt), fn(1, kRrt),
    fn(0, kRlt), fn(2, kRrt), fn(1, kRlt), fn(0, kRdn),
    routine(MR_HEXMOR_FIRE_GUN, kRrt),   // 11: the gun shot
    routine(MR_THROW_SPEAR, kRlt),       // 12: the spear throw
    fn(3, kRup), fn(2, kRdn), fn(3, kRrt), fn(1, kRlt),
    routine(MR_THROW_ICEBALL, kRlt),     // 17: the ice-ball throw
    routine(MR_VOLKRASH_SHAKER, kRup),   // 18: the ground shaker
    fn(0, kRlt),
    routine(MR_BLIND_ESP_PUSH, kRup),    // 20: the telekinetic push
    routine(MR_BLIND_ESP_THROW, kRrt),   // 21: the telekinetic throw
    fn(4, kRlt), fn(5, kRup), fn(3, kRup), fn(2, kRlt), fn(4, kRup), fn(3, kRdn), fn(5, kRrt),
    fn(7, kRlt), fn(2, kRup), fn(6, kRdn), fn(3, kRrt),
    routine(MR_SUPER_SLIDE, kRrt),       // 33: the slide
    fn(0, kRdn), fn(4, kRlt), fn(0, kRup),
    routine(MR_DORVEK_STOMP, kRdn),      // 37: the stomp
    fn(0, kRdn),
    routine(MR_PELSKOR_SPIN, kRdn),      // 39: the spin
    routine(MR_VREGO_BALL, kRlt),        // 40: the rolling ball
    routine(MR_VREGO_EYE_LASER2, kRup),  // 41: the eye laser
    fn(2, kRrt), fn(1, kRlt), fn(4, kRlt), fn(3, kRlt),
};

// Seventeen characters and the terminating zero fill the array exactly, so a longer literal would
// not compile.
const char journey_charmap[18] = "+|[<}{+=.....&.@.";

s32 journey_show_text_window(const char* text, u32 flags, u32 colour, f32 x, f32 y, f32 width) {
    const s32 quest = journey_data.quest_side == 0 ? 0 : 1;
    // The intro is never mirrored; elsewhere the window is mirrored when the quest fighter stands
    // on the right.
    const s32 mirrored = game_state != GAME_STATE_QUEST_INTRO && right_of_other(quest) ? 1 : 0;
    // No time-out: a count of 0 would answer "timed out" as soon as the window is in.
    const s32 answer = show_text_window(text, kWindowFont, flags | kWindowFlags, -1, colour,
                                        journey_data.quest_port, journey_charmap, mirrored, x, y,
                                        width);
    // Only 1 and 2 replace the stored answer. After any other result the function returns the
    // answer of an earlier window.
    if (answer == 1 || answer == 2) journey_data.window_answer = answer;
    return journey_data.window_answer;
}

void journey_setup_fight(s32 arena, s32 variant, s32 opponent, s32 flags, s32 level) {
    journey_data.fight_arena = arena;
    journey_data.fight_arena_variant = variant;
    journey_data.fight_opponent = opponent;
    journey_data.trial_flags = u32(flags);
    // Level 9 is a request to choose by total progress: 49 gives 1, 50 gives 3, 149 gives 5 and
    // 150 gives 7. Other levels are stored as given.
    if (level == 9) {
        const s32 t = get_total_journey_progress();
        level = t < 50 ? 1 : t < 100 ? 3 : t < 150 ? 5 : 7;
    }
    journey_data.opponent_level = level;
}

void journey_set_player_character_id(s32 fighter) {
    journey_data.quest_fighter = fighter;
    (journey_data.quest_side == 0 ? p1_char : p2_char) = fighter;
}

// Returns the caller's own pointer when the format passes, not a copy, so that string must stay
// alive as long as the result is used. Null and rejected formats yield a literal, which is always
// valid.
const char* journey_checked_progress_format(const char* format) {
    if (format && plain_progress_format(format)) return format;
    std::fprintf(stderr, "quest trial: progress format \"%s\" replaced by %%d/%%d\n",
                 format ? format : "");
    return "%d/%d";
}

void journey_setup_onscreen_display_items(s32 show_move_message, s32 show_progress,
                                          const char* format) {
    trial_state.show_move_message = show_move_message;
    trial_state.show_progress = show_progress;
    trial_state.progress_format = journey_checked_progress_format(format);
}

void journey_set_move_message(const char* caption, const char* buttons) {
    // Only the pointers are kept, so both strings must outlive their use by
    // journey_show_move_message. A null pointer makes that function remove the matching text and
    // box.
    trial_state.move_caption = caption;
    trial_state.move_buttons = buttons;
}

void drone_set_health(s32 who, f32 life) {
    const s32 player = player_of(who);
    // Outside a running fight the value goes into the handicap; during one it sets the current
    // life directly.
    if (!fight_on)
        (player == 0 ? p1_handicap : p2_handicap) = life;
    else
        (player == 0 ? p1_life : p2_life) = life;
}

void drone_apply_damage(s32 who, f32 delta) {
    adjust_player_life(player_of(who), delta);
}

void drone_set_position(s32 who, f32 x, f32 y, f32 z) {
    // Every who except 0 means the opponent here, so 2 does not select player 2 as it does in
    // player_of.
    const s32 player = player_of(who == 0 ? 0 : 1);
    qxobj* o = obj_of(player);
    if (!o) return;
    // Script positions are written for quest side 0. On side 1 they are turned half way round the
    // y axis: (3, 0, -2) becomes (-3, 0, 2).
    if (journey_data.quest_side == 1) x = -x, z = -z;
    const RwV3d pos = {x, y, z};
    // The current angles are passed back in, so that the move asks for a new place but the same
    // facing.
    const RwV3d angles = o->ang;
    move_player(o, &pos, &angles);
    force_midpoint_calculation_update = 1;
}

void drone_change_to_style(s32 who, s32 slot) {
    const s32 player = player_of(who);
    wait_while_getting_up(player);
    for (s32 i = 0; i < kStylePresses; ++i) {
        // The fighter's data is fetched again on each pass, because it may have gone or changed
        // style during the sleep. If the wanted slot is already active, no press is made.
        const qxpdata_plyr* r = pdata_of(player);
        if (!r || r->active_style_slot == slot) return;
        start_switch_process(player, switch_proc_advance_moveset);
        qxproc_sleep(kStylePressTicks);
    }
}

void drone_set_difficulty_level(s32 level) {
    const s32 opponent = player_of(1);
    wait_while_getting_up(opponent);
    const s32 other_port = journey_data.quest_port == 0 ? 1 : 0;
    qxpdata_plyr* r = pdata_of(opponent);
    // Read before the new level is stored at the end, since opponent_level is the only record of
    // the old mode.
    const bool was_passive = journey_data.opponent_level == JOURNEY_PASSIVE_LEVEL;
    const bool passive = level == JOURNEY_PASSIVE_LEVEL;
    // The takeover, player state and pad change only when passive mode is entered or left. Going
    // from level 3 to 7 merely stores the number.
    if (passive != was_passive) {
        if (r) r->drone_takeover = 1;
        set_player_state(opponent, passive ? 4u : 0u);
        pad_disabled[other_port] = passive ? 1u : 0u;
    }
    journey_data.opponent_level = level;
}

void drone_set_special_directions(s32 on, s32 flags) {
    // Bit 0 of flags turns the first value from 1 to 0, and the whole flags word is handed on as
    // well. Only an on value of exactly 1 switches the override on.
    const DroneOverrideInfo info = {(flags & 1) ? 0.0f : 1.0f, u32(flags)};
    setDroneOverrideSwitch(on == 1 ? 1 : 0, &info);
}

void drone_set_switch_state(s32 who, s32 mask) {
    const s32 player = player_of(who);
    // Replaces the player's whole simulated state but starts no press; that takes a later
    // drone_dispatch_switches call.
    journey_data.sim_switches[player] = mirrored_mask(player, u32(mask));
}

void drone_dispatch_switches(s32 who) {
    dispatch_player_switches(player_of(who));
}

void drone_do_special_move(s32 who, s32 row) {
    if (row < 0 || row >= SPECIAL_MOVE_ROWS) {
        std::fprintf(stderr, "quest trial: special move row %d ignored\n", int(row));
        return;
    }
    const s32 player = player_of(who);
    // Target and switch state are both stored before the dispatch, so they are in place when the
    // press processes are created. There is one forced_special for both players, so a later call
    // overwrites it.
    journey_data.forced_special = special_move_list[row].target;
    journey_data.sim_switches[player] = mirrored_mask(player, special_move_list[row].button);
    dispatch_player_switches(player);
}

void trial_set_tick_function(u32 label) {
    journey_data.tick_function = function_at(label);
}

void trial_set_ending_functions(u32 success, u32 failure) {
    journey_data.success_function = function_at(success);
    journey_data.failure_function = function_at(failure);
}

void trial_set_next_setup_function(u32 label) {
    journey_data.next_setup_function = function_at(label);
    // Adds the restart flag to those already set. journey_setup_fight assigns trial_flags whole,
    // so calling it afterwards drops this bit unless its own flags include it.
    journey_data.trial_flags |= JOURNEY_RESTART;
}

void trial_set_damage_multiplier(f32) {}

void trial_set_sounds(s32 sound) {
    journey_data.progress_sound = sound;
}

void trial_set_loser_animations(s32 player_kind, s32 opponent_kind) {
    journey_data.player_loser_animation = player_kind;
    journey_data.opponent_loser_animation = opponent_kind;
}

s32 journey_award_kind(s32 kind) {
    // Kind 6 is replaced by 2 plus a random draw, so repeated calls can differ; a caller needing
    // one consistent award must keep the result.
    return kind == 6 ? 2 + s32(randu0(4)) : kind;
}
