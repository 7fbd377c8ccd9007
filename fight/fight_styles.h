#pragma once
// The fighting-style table: 64 rows indexed by style number, each naming the style's sign,
// command script and animation section, its stepping and camera tuning, its 25 button moves and
// the computer opponent's 13 attack lists. The rows come from fight/fight_styles.def; nothing
// writes them except the attack lists' counts, which init_fight_style_table fills in.
#include "platform/os/OSTypes.h"

struct qx_file_info;

inline constexpr u32 NUM_FSTYLES = 64;
inline constexpr u32 NUM_FSTYLE_MOVES = 25;
inline constexpr u32 NUM_ATTACK_CATEGORIES = 13;
inline constexpr u32 ATTACK_LIST_END = 0xFFFFFFFFu;

// Kinds of a style move (and of the fighter table's button-5 overrides).
inline constexpr u32 MOVE_STYLE_SCRIPT = 0;
inline constexpr u32 MOVE_ROUTINE = 1;
inline constexpr u32 MOVE_OWN_SCRIPT = 2;
inline constexpr u32 MOVE_REACTIONS_SCRIPT = 3;

// Native move routines are named in the data by id, never by address, so that move targets can
// be compared (the quest's expected move, the repeat count) and the tables stay plain data. The
// ids lie above every script function number. move_routine (fight/joy_attack.h) gives the
// routine of an id.
enum move_routine_id : u32 {
    MR_BASE = 0x10000,
    MR_THROW_SPEAR = MR_BASE,
    MR_HEXMOR_FIRE_GUN,
    MR_BLIND_ESP_PUSH,
    MR_BLIND_ESP_THROW,
    MR_PELSKOR_SPIN,
    MR_PELSKOR_SLICE_AND_DICE,
    MR_DORVEK_STOMP,
    MR_SUPER_SLIDE,
    MR_THE_WHIP_SWITCH,
    MR_THROW_ICEBALL,
    MR_VOLKRASH_SHAKER,
    MR_VREGO_BALL,
    MR_VREGO_EYE_LASER2,
    MR_DO_MY_GALDRETH,
    MR_UZGRATH_TAUNT_CAM_CUT,
    MR_UZGRATH_BAD_BREATH,
    MR_END
};
inline constexpr u32 NUM_MOVE_ROUTINES = MR_END - MR_BASE;

struct fstyle_move {
    u32 kind;
    u32 target;
};

// An attack list: the values run to ATTACK_LIST_END; readers use the count's low 16 bits.
struct attack_list {
    u32 count;
    const u32* list;
};

// The 13 categories, in this order.
enum attack_category : u32 {
    ATTACK_QUICK,
    ATTACK_MED_RANGE,
    ATTACK_LONG_RANGE,
    ATTACK_LOW,
    ATTACK_THREED,
    ATTACK_REVERSAL,
    ATTACK_ESCAPE,
    ATTACK_TAUNT,
    ATTACK_CHARGE,
    ATTACK_KNOCK_DOWN,
    ATTACK_POP_UP,
    ATTACK_THROW,
    ATTACK_ANTI_AIR,
};

struct fight_style_attacks {
    attack_list quick, med_range, long_range, low_attack, threed_attack, reversal_attack,
        escape_attack, taunt_attack, charge_attack, knock_down_attack, pop_up_attack, throw_attack,
        anti_air_attack;
    attack_list& category(u32 c) { return (&quick)[c]; }
    const attack_list& category(u32 c) const { return (&quick)[c]; }
};

// Values a row carries that no operation reads are kept under their place in the row.
struct fstyle {
    u32 sign_artid; // the sign section's id in the high 16 bits, directory entry 0
    s32 sign_width;
    const qx_file_info* sign_section;
    s32 victory_camera;
    const qx_file_info* script_file;
    const qx_file_info* anims_file;
    s32 index;
    u32 flip_stance;
    f32 unread_1, unread_2;
    f32 step_fwd_rate;
    f32 step_fwd_scale;
    f32 step_fwd_frame;
    s32 unread_3;
    f32 step_back_rate;
    f32 step_back_scale;
    f32 step_back_frame;
    s32 unread_4;
    f32 walk_fwd_rate;
    f32 unread_5;
    f32 walk_back_rate;
    f32 unread_6;
    f32 side_step_frames;
    f32 side_step_rate;
    f32 side_step_scale;
    f32 unread_7;
    s32 unread_8;
    f32 unread_9[4];
    f32 camera_reach;
    fight_style_attacks* ai_attacks;
    fstyle_move moves[NUM_FSTYLE_MOVES];
};

extern const fstyle fstyle_table[NUM_FSTYLES];
// The attack lists of every style (data symbols fight_style_<style>), in row order.
extern fight_style_attacks fight_style_attack_table[NUM_FSTYLES];

// The moves index of a button (1..5) and a stick value (0..4).
constexpr u32 fstyle_move_index(u32 button, u32 stick) {
    return (button - 1) * 5 + stick;
}

// Counts every list of every row (the same counts on every call).
void init_fight_style_table();
// A moves index 0..24 drawn from the list, weighted by repeats; -1 (the terminator) from an
// empty list or a style or category out of range.
s32 get_random_fighting_style_attack(u32 style, u32 category);
