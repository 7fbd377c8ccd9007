#pragma once
// The quest mode's state across fights and screens, the running trial's record and the rules by
// which a trial is won or lost; the fight code reports what the fighters do through the
// registration calls below. Also the script services through which trial and map scripts set up
// trials and drive the scripted opponent.
#include "fight/qx_cmdscript.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"
#include "rig/plyr_table.h"

struct plyr_profile;
struct qxproc;

// Bits of trial_flags.
inline constexpr u32 JOURNEY_MATCH_TRIAL = 0x01; // the opponent must win rounds_to_win rounds
inline constexpr u32 JOURNEY_REFILL_OPPONENT = 0x02;
inline constexpr u32 JOURNEY_RESTART = 0x04; // run the set-up function before the next round
inline constexpr u32 JOURNEY_STRENGTH_TEST = 0x08;
inline constexpr u32 JOURNEY_SHELL_GAME = 0x10;
inline constexpr u32 JOURNEY_RESET_PLACES = 0x20;

inline constexpr s32 JOURNEY_NO_FUNCTION = 99999;
inline constexpr s32 JOURNEY_NO_FIGHTER = 24;
inline constexpr s32 JOURNEY_PASSIVE_LEVEL = 8;
inline constexpr u32 JOURNEY_NO_SPECIAL = 0xFFFFFFFFu;

struct journey_state {
    s32 trials_done;
    s32 current_trial;
    s32 map_first_trial;
    s32 quest_fighter;
    s32 first_visit;
    char region_name[32];
    s32 tilesets_loaded;
    s32 quest_side; // 0 when the quest player is player 1
    s32 quest_port; // the controller that answers for the quest player
    plyr_profile* quest_profile;
    s32 window_answer;
    s32 fight_arena;
    s32 fight_arena_variant;
    s32 fight_opponent;
    s32 rounds_to_win;
    s32 round_seconds;
    s32 tick_function;
    s32 success_function;
    s32 failure_function;
    u32 trial_flags;
    s32 opponent_level; // 0..8; 8 passive
    // Simulated switch masks of player 1 and player 2 (bit n = switch n); the switch tests read
    // them for a player in state 4.
    u32 sim_switches[2];
    // The special move the opponent is made to perform: a sequence entry's target.
    u32 forced_special = JOURNEY_NO_SPECIAL;
    s32 trial_result; // 0 running, 1 restart asked for, 2 failed
    s32 setup_function;
    s32 next_setup_function;
    s32 progress_sound;
    s32 opponent_loser_animation;
    s32 player_loser_animation;
    cmo_pool script_pool;
    cmdscript script_context;
    cmo map_script;
    cmo next_map_script;
    cmo trial_script;
};

extern journey_state journey_data;

// ---- the running trial ----

inline constexpr s32 TRIAL_TYPE_COUNTERS = 0;
inline constexpr s32 TRIAL_TYPE_REQUIRED_MOVES = 1;
inline constexpr s32 TRIAL_TYPE_KNOCKOUT = 2;
inline constexpr s32 TRIAL_TYPE_COMBO = 3;
inline constexpr s32 TRIAL_TYPE_BATCHES = 4;

inline constexpr s32 TRIAL_COUNTERS = 34;
inline constexpr s32 TRIAL_MOVE_STEPS = 10;
inline constexpr s32 TRIAL_ATTACK_NODES = 40;
inline constexpr s32 TRIAL_BATCH_STEPS = 5;
inline constexpr s32 TRIAL_CONDITION_NODES = 29;
inline constexpr u8 TRIAL_ANY_KEY = 255;

struct trial_counter {
    s32 id;
    s32 kind;
    s32 required;
    s32 count;
};

struct trial_attack_node {
    u8 first_key;
    u8 second_key;
    u32 hit_check;
    trial_attack_node* next;
};

struct trial_condition_node {
    s32 id;
    s32 kind;
    s32 required;
    s32 count;
    trial_condition_node* next;
};

template <class Node> struct trial_step {
    const char* caption;
    const char* second_line;
    Node* current;
    Node* first;
};

// The hit test that confirms the last counted event.
struct trial_check {
    s32 target;   // counter id (types 0 and 4) or step index (type 1)
    s32 attacker; // 1 when player 1's fighter attacks; compared with the victim's number
    s32 kind;     // 0 a miss, 1 a hit, 2 a hit of an airborne victim, 3 a charged hit
    s32 armed;
};

struct trial_record {
    // Counters trial.
    trial_counter counters[TRIAL_COUNTERS];
    // Required-moves and batch trials.
    u8 step_count;
    u8 current_step; // also the append cursor while the trial is built
    trial_step<trial_attack_node> move_steps[TRIAL_MOVE_STEPS];
    trial_attack_node attack_nodes[TRIAL_ATTACK_NODES];
    s32 attack_nodes_used;
    trial_step<trial_condition_node> batch_steps[TRIAL_BATCH_STEPS];
    trial_condition_node condition_nodes[TRIAL_CONDITION_NODES];
    s32 condition_nodes_used;
    // Combo trial.
    s32 required_hits;
    f32 required_damage;
    s32 combo_achieved;
    // Common.
    s32 show_progress;
    const char* progress_format;
    u8 progress_done;
    u8 progress_total;
    s32 instant_fail_id;
    s32 show_move_message;
    const char* move_caption;
    const char* move_buttons;
    s32 trial_type;
    trial_check check;
};

extern trial_record trial_state;

void init_journey_data();
// Releases everything the quest mode holds; part of every screen change's tear-down.
void cleanup_journey_mode();

// ---- what the fight reports (nothing counts outside a quest fight) ----

void increment_trial_state_value(s32 id, s32 actor);
void trial_register_attack(s32 player, s32 first_key, s32 second_key);
// hit 1 or 0; victim is the player number aimed at (1: player 1's fighter attacks).
void trial_state_collision_check(s32 hit, s32 victim);
// Disarms the check when the acting fighter is the quest player's or none (obj unused: the
// active fighter context decides).
void trial_clear_provision(const void* obj);
void trial_register_combo(s32 player, s32 hits, f32 damage);
f32 p_journey_register_bleeding();

// 0 undecided, else the number (1 or 2) of the player who wins the round.
s32 journey_check_trial_state();
// all != 0 clears the whole trial; 0 resets the current type's progress only.
void journey_reset_trial_state(s32 all);
void increment_progress_count(s32 n);

// ---- building a trial ----

void journey_set_trial_type(s32 type);
void trial_set_instant_fail_condition(s32 id);
void journey_add_success_condition(s32 id, s32 kind, s32 required);
void trial_add_required_sequence(const char* caption, const char* buttons);
void trial_add_required_attack(s32 first_key, s32 second_key, u32 hit_check);
void trial_add_batch_condition(const char* caption, const char* second_line);
void trial_start_new_batch();
void trial_set_combo_requirement(s32 hits, f32 damage);
// Rewinds the steps at a round start; part of journey_start_trial.
void journey_rewind_trial_steps();

// ---- progress read from the active profile ----

s32 get_total_journey_progress();
s32 is_initial_journey_training_complete();
s32 is_journey_complete(s32 fighter);

// Each registration call seen, in any mode, for the fight code's own tests.
struct trial_call_trace {
    struct { u32 count; u32 first_event; u32 last_event; } state;
    struct { u32 count; s32 last_player; s32 last_attack; s32 last_region; } attack;
    struct { u32 count; s32 last_hit; s32 last_side; } collision;
    struct { s32 player; s32 hits; f32 damage; u32 count; } combo;
};
extern trial_call_trace trial_trace;

// ---- script services ----

// The special moves a script can name by row.
inline constexpr s32 SPECIAL_MOVE_ROWS = 46;
enum class special_target_kind : u8 { script_function, routine };
struct special_move_row {
    special_target_kind kind;
    u32 target; // a script-function number, or a move_routine id
    u32 button; // one attack button's switch mask
};
extern const special_move_row special_move_list[SPECIAL_MOVE_ROWS];

// The quest's button glyph key for text windows.
extern const char journey_charmap[18];

s32 journey_show_text_window(const char* text, u32 flags, u32 colour, f32 x, f32 y, f32 width);
void journey_setup_fight(s32 arena, s32 variant, s32 opponent, s32 flags, s32 level);
void journey_set_player_character_id(s32 fighter);
void journey_setup_onscreen_display_items(s32 show_move_message, s32 show_progress,
                                          const char* format);
void journey_set_move_message(const char* caption, const char* buttons);
void drone_set_health(s32 who, f32 life);
void drone_apply_damage(s32 who, f32 delta);
void drone_set_position(s32 who, f32 x, f32 y, f32 z);
void drone_change_to_style(s32 who, s32 slot);
void drone_set_difficulty_level(s32 level);
void drone_set_special_directions(s32 on, s32 flags);
void drone_set_switch_state(s32 who, s32 mask);
void drone_dispatch_switches(s32 who);
void drone_do_special_move(s32 who, s32 row);
// Labels of the trial script become function numbers.
void trial_set_tick_function(u32 label);
void trial_set_ending_functions(u32 success, u32 failure);
void trial_set_next_setup_function(u32 label);
void trial_set_damage_multiplier(f32 multiplier);
void trial_set_sounds(s32 sound);
void trial_set_loser_animations(s32 player_kind, s32 opponent_kind);
// The award's coin kind: 6 draws one of 2 to 5.
s32 journey_award_kind(s32 kind);
// The progress format a script gives, or "%d/%d" when it is not two "%d" and plain text.
const char* journey_checked_progress_format(const char* format);

// ---- the trial's on-screen texts ----

inline constexpr s32 JOURNEY_BOX_QUADS = 5;
inline constexpr s32 JOURNEY_BACKDROP_QUADS = 15; // box 0 the buttons, 1 the caption, 2 the progress
extern qxitem countdown_item;
extern qxitem progress_message_item;
extern qxitem button_list_item;
extern qxitem move_message_item;
extern qxitem trial_backdrop_item[JOURNEY_BACKDROP_QUADS];
// The progress text last drawn; empty once removed.
extern char journey_progress_text[64];

// The caption (box 1) and the buttons (box 0) in the quest player's live pad map, mirrored with
// mirror_move; a text beginning with a blank hides its box.
void journey_show_move_message();
// The progress format filled with progress done and total, on box 2.
void journey_draw_progress();
// The progress, caption and button texts and the backdrop boxes.
void journey_remove_trial_texts();
// Five quads of alpha 165: the inside, then the top, bottom, left and right edges.
void show_background_box(s32 box, s32 x, s32 y, s32 width, s32 height);
// One digit counted down to 0, a second a step, in the caller's process; the finisher (0x9013)
// keeps the 0 a second more and removes it.
void start_countdown(s32 n, s32 x, s32 y);
void journey_remove_countdown();
// The round is over: the trial's processes and texts go (the next round starts its own).
void journey_end_round();

// ---- the mode around a trial fight ----

inline constexpr u32 PID_JOURNEY_TICK = 0x900A;
inline constexpr u32 PID_JOURNEY_SAVE = 0x900B;
inline constexpr u32 PID_JOURNEY_COUNTDOWN = 0x9013;
inline constexpr u32 PID_JOURNEY_FLIP = 0x9016;

// The training missions' file table ("mission" names "mission_001.cmo").
extern const journey_file_table journey_trials_file_table;
struct journey_trial_choice {
    const journey_file_table* table; // 0 when the fighter has no quest files
    s32 number;                      // 1-based within the table
};
// The training mission while training is below 8, else the quest fighter's next trial.
journey_trial_choice journey_choose_trial();

inline constexpr s32 JOURNEY_LOAD_MAP_ROWS = 43;
inline constexpr s32 JOURNEY_LOAD_PICTURES = 10;
inline constexpr u32 JOURNEY_LOAD_SECTION_BASE = 0x2C0;
struct journey_load_map_row {
    s32 first_trial;
    s32 picture;
};
struct journey_load_art_row {
    const char* file; // the section in "jny_loading.ssf"
    u32 left;
    u32 right;
};
extern const journey_load_map_row map_to_load_screen_mapping[JOURNEY_LOAD_MAP_ROWS];
extern const journey_load_art_row load_screen_art[JOURNEY_LOAD_PICTURES];
extern s32 journey_load_screen;
// 1 while the quest player's fighter stands right of the opponent.
extern s32 mirror_move;
// A trial script image used in place of the disc's file (tools and tests); 0 for the disc.
extern const u8* journey_trial_image;
extern u32 journey_trial_image_size;

// The picture of the last mapping row whose first trial is at most trial.
s32 journey_load_picture_for(s32 trial);
// The progress format with its "%d"s (the first two) replaced by done and total; "%%" is a
// percent sign and every other character is copied. Always terminated within size.
void journey_format_progress(char* out, u32 size, const char* format, s32 done, s32 total);

f32 p_init_journey_mode();
void check_load_journey_profile();
void journey_display_load_meter();
f32 p_journey_load_screen();
void prewake_journey_mode(qxproc* proc);
void postsleep_journey_mode(qxproc* proc);
// Loads the current trial's script into the quest pool (empty when it has no file).
void journey_load_trial_script();
// The same into the quest pool as it stands (the map's, which the map scripts share).
void journey_load_trial_script_file();
void init_journey_trial();
// Runs the trial script's function n with the quest interpreter (nothing outside its table).
void journey_run_setup_script(s32 n);
f32 p_journey_tick();
f32 p_flip_move_description();
void journey_start_trial();
s32 journey_drone_wins_needed(s32 side);
void journey_announce_success(s32 final);
f32 journey_background_tune_volume();
s32 do_journey_trial_success();
// 1 ends the trial, 0 retries.
s32 do_journey_trial_failure();
struct qxa_hdr;
const qxa_hdr* journey_get_winner_animation_script(s32 n);
// The trial animation of a loser kind (entries 2 to 6), or -1 for the fighter's shared fall.
s32 journey_loser_animation_entry(s32 kind);
f32 j_journey_run_loser_animation_script();
f32 journey_fight_over();
f32 p_journey_complete();
f32 p_save_profile();
void journey_save_profile();
