#pragma once
// Solo forms: one fighter alone in an arena performing a long animation, circled by a scripted
// camera, with sounds fired at given animation frames and the form's music.
#include "platform/os/OSTypes.h"

struct qx_file_info;
struct ssf_dir_entry;
struct qxa_hdr;
struct qxobj;
struct qxproc;
struct qxpdata_anim;

inline constexpr s32 NUM_KATAS = 6;
inline constexpr u32 PID_KATA_EVENTS = 0x900E;
inline constexpr u32 OID_KATA_ART = 0x901F;
inline constexpr s32 KATA_MAX_EVENTS = 199;
// The animation section's records: the stance, then the form.
inline constexpr u32 KATA_ANIM_STANCE = 0;
inline constexpr u32 KATA_ANIM_FORM = 1;

struct kata_row {
    s32 fighter;
    s32 arena;
    const qx_file_info* anims;  // the form's animation section
    const qx_file_info* script; // the form's command script (English; the languages follow it)
    const ssf_dir_entry* container; // the form's container
    s32 weapon;      // 1: the fighter's weapon and its trail are shown
    s32 music_bank;  // -1 the default
    s32 music_sound; // -1 the default
};
// Writable, as the console keeps it in data (tests give a row other music).
extern kata_row kata_data[NUM_KATAS];

// The row being played (4 at power-on); 1 while a form runs (set by its starter); set while a
// form plays.
extern s32 kata_number;
extern u32 kata_mode;
extern s32 f_kata_active;

inline constexpr s32 KATA_EVENT_FIGHTER_SOUND = 0;
inline constexpr s32 KATA_EVENT_FOOTSTEP = 1;
inline constexpr s32 KATA_EVENT_SOUND = 2;
inline constexpr s32 KATA_EVENT_DISPLAY_FLAG = 3;
struct kata_event {
    s32 frame; // -1 ends the list
    s32 kind;
    s32 value;
};
// The running form's event list (room for 199 events and the end mark) and its next event.
extern kata_event kata_events[KATA_MAX_EVENTS + 1];
extern const kata_event* event_set;

// Plays form `row` on the calling top process; returns after the performance has faded to black.
void run_kata(s32 row, s32 from_attract);
// Script-callable: appends an event (ignored, with a message, once the list is full).
void add_kata_event(s32 frame, s32 value, s32 kind);
// Script-callable: the playback rate of the player's current animation.
void set_player_anim_step(s32 player, f32 step);
s32 kata_get_music_bank();
s32 kata_get_music_sound();
// Moves the fighter back by half the animation's whole movement, turned by its facing.
void offset_animation_movement(const qxa_hdr* anim, qxobj* fighter);
// The body animation player of player 1's fighter, or 0.
qxpdata_anim* body_player();
void atm_prewake(qxproc* proc);
void atm_postsleep(qxproc* proc);
f32 p_kata_events();
// The number of the solo form after `number` in the attract mode (form 3 only while open).
s32 next_kata_number(s32 number, bool form3_open);
