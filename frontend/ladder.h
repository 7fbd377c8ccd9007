#pragma once
// The arcade ladder: eleven fights against computer opponents drawn from one of ten fixed
// tables, the coins each rung pays, and the ladder screen shown before every rung (a turning
// carousel of arena miniatures carrying the opponents' portraits).
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qx_file_info;
struct qxobj;
struct qxsobj;
struct qxproc;

inline constexpr s32 NUM_LADDERS = 10;
inline constexpr s32 NUM_LADDER_RUNGS = 11;

struct ladder_rung {
    s32 bgnd, bgnd_locked; // the arena, and the one used while it is locked
    s32 opp, opp_locked;   // the opponent, and the one used while it is locked
};
using ladder_table = ladder_rung[NUM_LADDER_RUNGS];

extern const ladder_table ladder_data_table1, ladder_data_table2, ladder_data_table3,
    ladder_data_table4, ladder_data_table5, ladder_data_table6, ladder_data_table7,
    ladder_data_table8, ladder_data_table9, ladder_data_table10;
extern const ladder_rung* const ladder_data_table_list[NUM_LADDERS];

// ---- the ladder state ----
extern s32 curr_ladder_pos;                 // 0..10
extern const ladder_rung* current_ladder_tbl;
extern s32 ladder_data_tbl_offset;          // 0..9, -1 before the first draw
extern s32 ladder_player;                   // 0 or 1 climbs, -1 none

struct ladder_coin {
    s32 rung;
    u32 artid;
};
extern ladder_coin random_coin;

// ---- the coins ----
extern const s32 dukral_award_table[12];
inline constexpr s32 n_ladder_dukrals = 4;
extern const u32 ladder_dukrals[n_ladder_dukrals];
struct coin_offset_row {
    s32 kind;
    u32 artid;
};
extern const coin_offset_row coin_offset_tbl[6];
extern const f32 ladder_difficulty_scale[5];
struct ladder_percent_row {
    s32 lo, hi; // at rung 0 and at rung 10
};
extern const ladder_percent_row ladder_difficulty_percent[5];

// ---- the screen's tables ----
using ladder_decoration = void (*)();
struct ladder_data_row {
    const qx_file_info* section; // in "ladder_minis.ssf"; 0 for an empty row
    s32 bgnd;
    u32 artid;
    u32 portrait_part;
    ladder_decoration decorate; // or 0
};
extern const ladder_data_row ladder_data_tbl[25];
extern const s32 wif_pic_offsets[24];
extern const u32 ladder_slot_tbl[3];
extern qxlist ladder_obj_list;
extern qxobj* ladder_obj;

// ---- the calls ----
void one_player_ladder_init();
// 1 when the ladder was completed (every joined logged-in profile counts it), else 0.
s32 advance_ladder_position();
s32 ladder_get_current_bgnd();
// The opponent of the rung, or its fallback while it is locked.
s32 ladder_get_opponent(s32 rung);
s32 ladder_get_bgnd(s32 rung);
s32 get_ladder_coin_award(s32 rung);
u32 get_ladder_dukral_artid(s32 rung);
// Coin kind 0..5 of the rung's picture, -1 when the picture is not a coin.
s32 get_ladder_coin_type(s32 rung);
// The percentage shown for the rung at the current difficulty, rounded half up.
s32 ladder_difficulty_percentage(s32 rung);

f32 p_ladder_select();
void init_ladder_bgnd();
void obj_start_turning(qxobj* obj);
void obj_stop_turning(qxobj* obj);

void ladder_start_acidbath();
void ladder_start_canvass();
void ladder_start_cruins();
void ladder_start_dragonfly();
void ladder_start_drumarena();
void ladder_start_fortress();
void ladder_start_icepalace();
void ladder_start_holmvar();
void ladder_start_tomb();
void ladder_start_portal();
void ladder_start_seabeast();
void ladder_start_yrvanpal();
void ladder_start_lavashrine();
void ladder_start_temple();
void ladder_start_ship();
void start_uzgraths_lair();

// The sway of a decoration's part between two limits; the process ends with its sub-object.
inline constexpr u32 PID_SOBJ_MOTION = 0x2023;
struct sobj_motion_pdata {
    qxhdr header;
    qxitem sobj;
    f32 limit_a, limit_b; // of the third and of the first angle
    f32 dir_a, dir_b;
};
qxproc* start_sobj_motion(qxsobj* sobj, f32 limit_a, f32 limit_b);
f32 p_sobj_motion_ctrl();
// One tick of the sway on an angle: the new angle, wrapped into one turn; dir flips at the limits.
f32 sway_step(f32 angle, f32 limit, f32* dir);
