#pragma once
// The two fighter records, the active-fighter context that names the fighter whose process
// runs, and the throw hold that makes one fighter's skeleton follow the other's.
#include "effects/blood.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"

#include <cstddef>
#include <cstdint>

struct qxobj;
struct qxa_hdr;
struct qxpdata_anim;
struct bone_matcher;
struct bone_map;
struct ssf_dir_entry;
struct RwRaster;
struct RwTexture;
struct qxpdata_plyr;

// The shared reactions script pool.
extern cmo_pool reactions_pool;

// Selection flags.
inline constexpr u8 PLYR_SEL_COSTUME2 = 0x20;
inline constexpr u8 PLYR_SEL_VARIANT = 0x10;

// Sizes of the animation tables inside the record. A style table's last entry is the weapon
// rest; the own table's entry 32 is the prop animation, 33 to 50 the finishing move's. The mini-game and finishing tables'
// sizes are not given by the game's data: they hold what the generated sections load.
inline constexpr u32 PLYR_STYLE_ANIMS = 116;
inline constexpr u32 PLYR_OWN_ANIMS = 51;
inline constexpr u32 PLYR_MINIGAME_ANIMS = 32;
inline constexpr u32 PLYR_FINISH_ANIMS = 16;
inline constexpr u32 PLYR_SCRIPT_POOL_SIZE = CMO_POOL_FIGHTER;
inline constexpr s32 PLYR_NO_FIGHTER = 24;

struct style_slot {
    u32 style; // fighting-style index
    cmo script;                    // loaded into the record's script pool
    void* anims[PLYR_STYLE_ANIMS]; // animation records (qxa_hdr), as the section loader fills them
};

// The body player's state kept while the fighter process sleeps.
struct plyr_saved_anim {
    const qxa_hdr* anim;
    u32 flags;
    f32 lo_frame;
    f32 hi_frame;
};

// A disabled-move slot: the move refused until the game tick.
struct plyr_disabled_move {
    u32 until_tick;
    u32 move;
};

// Fighter flag byte.
inline constexpr u8 PLYR_FLAG_DIZZY_POSE = 0x04;
inline constexpr u8 PLYR_FLAG_ARM_DOOR_OPEN = 0x08;
inline constexpr u8 PLYR_FLAG_FROZEN = 0x40;

using plyr_aux_hook = void (*)();
using plyr_destroy_hook = void (*)(qxpdata_plyr* record);

struct qxpdata_plyr {
    qxhdr header;

    // The opponent, leading the record as it leads every record whose process hands out
    // reactions (projectiles, the spear): the same three words in the same order.
    qxitem his_proc;
    qxpdata_plyr* his_pdata;
    qxobj* his_obj;

    qxpdata_plyr* next_free; // while the record is free
    // Links.
    qxitem main_proc;
    qxitem aux_proc;

    // Objects (qxobj) and matchers (bone_matcher).
    qxitem obj;
    qxitem weapon1;
    qxitem weapon2;
    qxitem held_obj; // the opponent held in a throw, not owned
    qxitem aux_weapon;
    qxitem weapon1_reflection;
    qxitem weapon2_reflection;
    qxitem aux_weapon_reflection;
    qxitem weapon1_matcher;
    qxitem weapon2_matcher;
    qxlist item_matchers;
    qxitem impaled1;
    qxitem impaled2;
    qxitem impaled1_matcher;
    qxitem impaled2_matcher;
    qxitem thrown1;
    qxitem thrown2;
    qxitem hold_matcher;

    // Animation players (qxpdata_anim).
    qxitem body_anim;
    qxitem lefthand_anim;
    qxitem righthand_anim;
    qxitem face_anim;
    qxitem lefthand_anim2;
    qxitem righthand_anim2;
    qxitem face_anim2;

    // Identity and hooks.
    qxitem face_damage_control;
    plyr_aux_hook aux_hook;
    plyr_destroy_hook destroy_hook;
    s32 fighter_id; // 0..23; PLYR_NO_FIGHTER none
    s32 player_number;
    const bone_map* shadow_bone_map;
    f32 start_height;
    u8 select_flags;

    // Fight mechanics. Until-ticks are game ticks, held while later than game_tick_ctr.
    qxitem companion_proc; // the move's force or wall process, destroyed when a move starts
    qxitem scale_proc;
    u32 contact_result; // of the current attack: 0 none, 1 hit, 2 blocked or refused
    u32 block_disabled;
    u32 block_locked;
    u32 block_disabled_until;
    u32 joy_disabled_until;
    u32 attacks_disabled_until;
    u32 attack5_disabled_until[2]; // per style slot 0 and 1
    u32 dodge_sound_played;
    plyr_disabled_move disabled_moves[2];
    u8 plyr_flags; // PLYR_FLAG_*
    u32 secondary_state;
    u32 state;
    u32 previous_state;
    u32 pad; // the controller check_switch reads for this fighter
    s32 combo_hits;
    s32 combo_air_hits;
    u32 hit_streak;
    u32 attack_counter;
    u32 attack_land_tick; // exec tick
    u32 last_voice_tick;  // exec tick
    u32 last_away_press_tick;
    u32 charge_refused_until;
    u32 charge_until;
    f32 charge_multiplier;
    f32 bleed_rate; // life lost per tick while bleeding from an impalement
    f32 combo_damage;
    f32 damage_multiplier; // on the damage this fighter takes
    s32 seen_attack_counter;
    s32 exit_param_1;
    s32 exit_param_2;
    s32 exit_param_3;
    s32 exit_param_4;
    s32 galdreth_window;
    f32 exit_float_1;
    f32 exit_float_2;
    u32 computer_controlled;
    u32 drone_takeover;
    u32 dodging;
    s32 wait_ticks;
    u32 move_locked;
    u32 blocked_attack;
    s32 attack_height;
    u32 reaction_function;
    qxlist projectiles;        // this fighter's projectile processes, not owned
    qxlist proc_list;          // processes of this fighter's props (the pull hooks), owned
    u32 projectile_in_flight;  // 1 while one of them is on its way to the opponent
    f32 projectile_pos[2];     // its x and z, for the computer opponent
    s32 attack_region;
    u32 attack_type;
    s32 press_count;
    s32 style_switch_count;
    s32 blocked_in_a_row;
    u32 block_end_tick;
    u32 side_step_dir;
    s32 block_count;
    u32 slip_voice_handle;
    u32 same_move_count;
    u32 last_move;
    s32 lying_pose;
    u32 pending_script_function;
    f32 taunt_strength; // 1.0 at fighter start
    // Props of single fighters' special moves, weakly held: the thrown spear's process, the eye
    // laser's beam effect and its sound, the arm blade's scaling process.
    qxitem spear_proc;
    qxitem laser_beam;
    struct vorqSoundHandleTag* laser_sound;
    qxitem arm_scale_proc;
    s32 input_side;
    u32 face_damage_max;

    // Fighting styles.
    style_slot styles[3];
    s32 active_style_slot;   // 0..2 (2 the weapon style); -1 at creation
    style_slot* style_anims; // the active slot; entry 0 of its table is the stance

    // Animation data.
    // Tables of animation records (qxa_hdr) that the section loader fills in row order.
    void* minigame_anims[PLYR_MINIGAME_ANIMS];
    void* own_anims[PLYR_OWN_ANIMS];
    void* finish_anims[PLYR_FINISH_ANIMS];
    const qxa_hdr* const* face_poses; // 0: no face players

    // Scripts.
    cmo_pool script_pool;
    cmdscript interpreter;
    cmo own_script;

    // Drawing.
    qxobj* drop_shadow;
    RwRaster* shadow_raster;
    RwRaster* shadow_blur;
    RwTexture* shadow_texture;
    qxobj* shadow_box;
    qxproc* reflection_proc;
    const ssf_dir_entry* model_directory;

    plyr_bld_data blood;
    plyr_saved_anim saved_anim;
    f32 facial_damage; // 0..1
};

// The three words that lead, right after the header, every record whose process hands out
// reactions: a fighter's (its opponent) and a projectile's or a spear's (the thrower's opponent).
struct plyr_victim {
    qxitem proc;
    qxpdata_plyr* pdata;
    qxobj* obj;
};
static_assert(offsetof(qxpdata_plyr, his_proc) == sizeof(qxhdr) + offsetof(plyr_victim, proc) &&
              offsetof(qxpdata_plyr, his_pdata) == sizeof(qxhdr) + offsetof(plyr_victim, pdata) &&
              offsetof(qxpdata_plyr, his_obj) == sizeof(qxhdr) + offsetof(plyr_victim, obj));

// The fighter's active style slot: the first one until a style is chosen.
inline const style_slot* active_style_slot_of(const qxpdata_plyr* r) {
    return r->style_anims ? r->style_anims : &r->styles[0];
}
inline style_slot* active_style_slot_of(qxpdata_plyr* r) {
    return r->style_anims ? r->style_anims : &r->styles[0];
}

extern const qxvtbl vtbl_qxpdata_plyr;
extern qxpdata_plyr _qxpdata_plyrs[2];
extern qxpdata_plyr* free_qxpdata_plyrs;

// The active-fighter context.
extern qxpdata_plyr* plyr_pdata;
extern qxobj* plyr_obj;
extern qxproc* plyr_anim_proc;
extern qxpdata_anim* plyr_anim_pdata;
extern qxproc* plyr_lefthand_anim_proc;
extern qxproc* plyr_righthand_anim_proc;
extern qxpdata_plyr* his_pdata;
extern qxobj* his_obj;
// The data become_plyr1_proc / become_plyr2_proc replaced last (0 outside such a section).
extern qxitem apdata_save;

// Per player.
extern qxpdata_plyr* p1_pdata;
extern qxpdata_plyr* p2_pdata;
extern qxproc* p1_proc;
extern qxproc* p2_proc;
extern qxobj* p1_obj;
extern qxobj* p2_obj;
extern qxobj* p1_shadow_obj;
extern qxobj* p2_shadow_obj;
extern s32 p1_char;
extern s32 p2_char;

void init_qxpdata_plyrs();
qxpdata_plyr* get_qxpdata_plyr();
void vdestroy_qxpdata_plyr(qxhdr* record);
void destroy_qxpdata_plyr(qxpdata_plyr* record);

void pw_plyr(qxproc* proc);
void ps_plyr(qxproc* proc);

// Sections that act for a fighter other than the running one nest: each exit_plyr_proc
// restores the data its own become replaced.
void become_plyr1_proc();
void become_plyr2_proc();
void swap_active_plyr_proc();
void exit_plyr_proc();

// Flips: 0 leave, 1 not mirrored, 2 mirrored. The hold's matcher, or 0.
bone_matcher* plyr_grab_other_flip_states(s32 my_flip, s32 his_flip);
void release_other_player();
// value is a word as wide as a pointer: callers pass the animation the routine is to play.
void plyr_spawn_anim(std::uintptr_t value, qxproc_code routine);
void set_attack_type(u32 type);

// Delete player 1's or player 2's fighter (rig/plyr_create.cpp).
void delete_player1();
void delete_player2();

// Mirrors the shadow model across the floor (rig/plyr_effects.cpp).
void mirror_guy(qxobj* obj, qxobj* shadow, qxpdata_plyr* record);
