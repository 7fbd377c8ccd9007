#pragma once
// Strength-test mini-game: each taking-part fighter hammers the face buttons to build up might and
// strikes an object on a pedestal; it breaks when the might has reached the object's threshold.
// Eight objects of rising difficulty; success moves the player one up and pays coins, failure
// one down. Runs as the top process of game state 7 in arena 16.
#include "frontend/hagvornek_shared.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"
#include "sound/snd_req.h"

struct qxobj;
struct qxa_hdr;
struct qxpdata_plyr;
struct light_def;

inline constexpr s32 GAME_STATE_HAGVORN = 7;
inline constexpr s32 HGV_LEVELS = 8;
inline constexpr u32 HGV_SECTION = 0x108;
inline constexpr s32 HGV_STRIKE_KINDS = 6;
inline constexpr s32 HGV_OFFSET_ROWS = 23;

// Process ids.
inline constexpr u32 PID_HGV_MIGHT_BARS = 0x3024;
inline constexpr u32 PID_HGV_BREAK = 0x3026;
inline constexpr u32 PID_HGV_FADE = 0x3030; // the intro sign and the bar fade-ins
inline constexpr u32 PID_HGV_HECKLE = 0x80AD;
inline constexpr u32 PID_HGV_RESULT_FADE = 0x80AE;
// Screen-object ids.
inline constexpr u32 OID_HGV_BAR = 0x3039; // flame, arrow, bar and the intro sign
inline constexpr u32 OID_HGV_BAR_BACK = 0x303A;
inline constexpr u32 OID_HGV_OBJECT = 0x303B;
inline constexpr u32 OID_HGV_AWARD_TEXT = 0x303E;
inline constexpr u32 OID_HGV_ITEM_BAR = 0x8308;
inline constexpr u32 OID_HGV_RESULT = 0x8309;
inline constexpr u32 OID_HGV_LABEL = 0x830A;
inline constexpr u32 OID_HGV_COIN = 0x830B;
inline constexpr u32 OID_HGV_AWARD_TEXT_P1 = 0x830C;

// Strike kinds.
enum hgv_strike_kind : s32 {
    HGV_CHOP = 0,
    HGV_1HFIST = 1,
    HGV_2HFIST = 2,
    HGV_HEAD = 3,
    HGV_ELBOW = 4,
    HGV_HEEL = 5,
};

// The entries of a fighter's mini-game animation table.
enum hgv_anim : u32 {
    HGV_ANIM_WAITING = 0,
    HGV_ANIM_WARMUP,
    HGV_ANIM_WARMUP_ALT,
    HGV_ANIM_BUILDUP,
    HGV_ANIM_BUILDUP_ALT,
    HGV_ANIM_SUCCESS,
    HGV_ANIM_SUCCESS_ALT,
    HGV_ANIM_FAIL,
    HGV_ANIM_FAIL_V1,
    HGV_ANIM_FAIL_V2,
    HGV_ANIM_FAIL_ALT,
    HGV_ANIM_FAIL_ALT_V1,
    HGV_ANIM_FAIL_ALT_V2,
    HGV_ANIM_FAIL_POSE,
    HGV_ANIM_SUCCESS_POSE,
    HGV_ANIM_COUNT,
};

struct hgv_obj_data {
    u32 model_artid;
    f32 r, g, b, a; // of the shards, 0..255
    f32 threshold;
    f32 pedestal_drop; // below height 1.26
    s32 label_width;
    s32 shard_row; // of truv_pfx_table
    f32 shard_size;
    s32 dust;
    s32 award;
    u32 label_artid;
};
extern const hgv_obj_data hgv_obj_data_table[HGV_LEVELS];

struct hgv_obj_offset {
    s32 fighter_id;
    f32 floor[HGV_STRIKE_KINDS];
    f32 depth[HGV_STRIKE_KINDS];
};
extern const hgv_obj_offset hgv_obj_offset_table[HGV_OFFSET_ROWS];

struct hgv_dukral_color {
    s32 coin_kind;
    u32 artid;
};
extern const hgv_dukral_color hagvorn_dukral_colors[2];

struct hgv_sound_row {
    s32 sound;
    s32 used;
};
extern hgv_sound_row success_sounds[2];
extern hgv_sound_row failure_sounds[2];
extern const s32 heckle_sounds[10];
extern const s32 message_x_positions[3];
extern const light_def* const hgv_breakable_obj_lights[];

using hgv_break_routine = void (*)(qxobj* obj, s32 level);
using hgv_strike_routine = void (*)(u32 frames, const qxa_hdr* anim);
extern const hgv_break_routine break_obj_sequence_table[HGV_LEVELS];
extern const hgv_strike_routine strike_s_sequence_table[HGV_STRIKE_KINDS];
extern const hgv_strike_routine strike_f_sequence_table[HGV_STRIKE_KINDS];

// Results.
inline constexpr s32 HGV_OPEN = 0;
inline constexpr s32 HGV_SUCCESS = 1;
inline constexpr s32 HGV_FAILURE = 2;
inline constexpr s32 HGV_NOT_PLAYING = 3;

struct hgv_player {
    f32 might;
    f32 shown_might;
    s32 input_on;
    s32 warmed_up;
    s32 built_up;
    s32 result;
    s32 finished;
    qxitem pedestal; // the object on the pedestal
    qxitem sparkle;  // the diamond's sparkle process
    u8 saved_flags;  // the five placement bits of the fighter object
    qxitem bar;      // the might bar's quad
};

struct hgv_state {
    hgv_player p[2];
    s32 two_players;
    u32 main_pid; // 0x1001 or 0x1002
    s32 timer_done;
    s32 bars_present;
    s32 short_circuit;
    s32 sign_on;
    f32 longest_warmup;
    s32 awarded;
    s32 loop_count;
    vorqSoundHandle crowd;
    qxitem sign;
};
extern hgv_state hgv;
extern s32 p1_pedistal_obj_num, p2_pedistal_obj_num; // the players' levels
extern s32 p1_dukral_table_index, p2_dukral_table_index;

// Rules.
// The level held within 0..7 (a quest level of 8 and a damaged stored byte play the diamond).
s32 hgv_clamp_level(s32 level);
// The next game's level: success one up, wrapping from the diamond to the bamboo; else one down,
// not below the bamboo.
s32 hgv_next_level(s32 level, s32 result);
s32& hgv_level(s32 player);
s32& hgv_dukral_index(s32 player);
// A face press while input is on: +0.04, capped at 1.0.
void hgv_add_might(hgv_player* p);
// One tick of the bars: the decay while input is on, then the shown value a step of 0.01 toward
// the might. 1 when the shown value changed (its quad needs rewriting).
s32 hgv_step_might(hgv_player* p);
// The strike breaks the object: might at least the level's threshold.
s32 hgv_strike_succeeds(f32 might, s32 level);
// The kind of a success strike by its frame count; -1 for a count that strikes nothing.
s32 hgv_success_kind(u32 frames);
// The kind of a failure strike by its frame count; -1 for none.
s32 hgv_failure_kind(u32 frames);
// The frame where each strike meets the object.
f32 hgv_success_contact_frame(s32 kind, u32 frames);
f32 hgv_failure_contact_frame(s32 kind, u32 frames);
// One of the two sounds of a row pair: a random one, the other if that was used; marked used.
s32 hgv_pick_sound(hgv_sound_row rows[2]);
// The row of the fighter's strike offsets, or 0.
const hgv_obj_offset* hgv_offsets_of(s32 fighter_id);
// The fighter's mini-game animation, or 0.
const qxa_hdr* hgv_anim(const qxpdata_plyr* r, u32 entry);
// main, or for the second fighter of two alt when the two fighters' `compare` animations have
// the same frame count.
const qxa_hdr* hgv_main_or_alt(const qxpdata_plyr* r, u32 main, u32 alt, u32 compare);
const qxa_hdr* hgv_determine_fail_type(const qxpdata_plyr* r, s32 level);

// The flow.
f32 p_hagvorn_gamelogic();
void init_hagvorn();
f32 p_hagvorn_game_loop();
f32 p_hagvorn_sequence();
void hgv_fix_player_y_position();
void hgv_build_breakable_obj(s32 player);
void hgv_strike_success();
void hgv_strike_fail();
void indicate_success();
void indicate_failure(u32 frames);
void end_hagvorn();
void init_might_bars();
void destroy_might_bars();
f32 p_might_bar_proc();
void init_item_bar();
f32 p_hgv_might_bars_fade_in();
f32 p_hgv_item_bar_fade_in();
f32 p_hgv_intro_sign();
f32 p_hgv_result_message_fade();
f32 p_hgv_heckle();
f32 p_hgv_break_left_and_right();

void hgv_strike_s_chop(u32 frames, const qxa_hdr* anim);
void hgv_strike_s_1hfist(u32 frames, const qxa_hdr* anim);
void hgv_strike_s_2hfist(u32 frames, const qxa_hdr* anim);
void hgv_strike_s_head(u32 frames, const qxa_hdr* anim);
void hgv_strike_s_elbow(u32 frames, const qxa_hdr* anim);
void hgv_strike_s_heel(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_chop(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_1hfist(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_2hfist(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_head(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_elbow(u32 frames, const qxa_hdr* anim);
void hgv_strike_f_heel(u32 frames, const qxa_hdr* anim);
void break_bamboo(qxobj* obj, s32 level);
void break_coal(qxobj* obj, s32 level);
void break_board(qxobj* obj, s32 level);
void break_block(qxobj* obj, s32 level);
void break_lumber(qxobj* obj, s32 level);
void break_marble(qxobj* obj, s32 level);
void break_iron(qxobj* obj, s32 level);
void break_diamond(qxobj* obj, s32 level);

// While a mini-game runs the fighters' joystick loop waits here, so no fight input is read.
f32 p_hagvorn_wait();

// Switch handlers of game state 7 (press processes).
f32 hagvorn_buildup_done();
f32 hagvorn_increase();
