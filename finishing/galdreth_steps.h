#pragma once
// The steps the finishing routines share, called as straight-line code on the attacker's main
// process (victim reactions run on the victim's). Either process may be ended or restarted at
// any tick, so nothing here holds a resource across a sleep.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct bone_matcher;
struct qxa_hdr;
struct qxobj;

// A victim's death-cry group by his fighter id.
enum class scream_group : u8 { none, m, w, r };
scream_group scream_group_of(s32 fighter);
// The group's sound from a routine's three (0 for a victim of no group).
s32 scream_sound(s32 fighter, s32 m, s32 w, s32 r);

// Own animation n of the attacker's table (special_anims), or 0.
const qxa_hdr* special_anim(u32 n);

// The attacker's own animation k on his body player: set at frame 0, or cross-faded (which sleeps
// a tick). False when his table has no entry k: the routine ends there.
bool set_own_anim(u32 k, u32 flags);
bool blend_own_anim(u32 k, u32 mode, f32 blend);
// The attacker's animation k on the victim's player: cross-faded from a frame (below 0: from
// the start), or set at once. A missing entry or player skips the step.
void victim_to_anim(u32 k, u32 flags, f32 blend, f32 from_frame = -1.0f);
void set_victim_anim(u32 k, u32 flags);
// The victim's animation process stopped (frames left still), and stepping again.
void stop_victim_anim();
void restart_victim_anim();
// The animation rate of the victim's player, when he has one.
void set_victim_anim_rate(f32 rate);

// A bone hidden with everything below it, and shown again; an index off the bones table is
// ignored.
void hide_bone(qxobj* obj, s32 bone);
void show_bone(qxobj* obj, s32 bone);
// The bone's world position (the object's position for an index off its table).
RwV3d bone_world_pos(qxobj* obj, s32 bone);
// Grounding (second flag byte 0x80) on or off.
void set_grounded(qxobj* obj, bool on);
// The matcher kept in handle (cleared when none was made) with its position-follow weight.
void keep_matcher(qxitem* handle, bone_matcher* m, f32 follow);

// The victim's finishing columns of the fighter table: the head offset a prop on his head is
// carried at, and the neck stretch of a pulled head.
RwV3d finishing_head_offset(s32 fighter);
f32 finishing_neck_stretch(s32 fighter);

// Sleeps a tick at a time while the handle's record lives.
void wait_on_process(const qxitem* handle);
// Sleeps a tick at a time while *flag is set and the victim's main process lives.
void wait_on_victim_flag(const volatile u32* flag);
// Sleeps a tick at a time until the victim's main process runs the routine, or is gone.
void wait_on_victim_at(qxproc_code routine);
// Ends a matcher, stretcher or side process through its destroy operation while the handle
// holds, then clears it: a record that already died is never destroyed again.
void end_side_process(qxitem* handle);

// The victim's main process restarted at a reaction (with the victim as the active fighter).
void victim_reaction(qxproc_code reaction);
// The inline end: the victim to his last reaction, the loop sound stopped, the end sound, the
// finished flag.
void end_galdreth_with(qxproc_code last_reaction);

// The opponent made the active fighter for the guard's scope, and back: the only way the
// routines swap, so swaps always pair. What runs inside must not sleep (debug builds check).
class galdreth_swap {
  public:
    galdreth_swap();
    ~galdreth_swap();
    galdreth_swap(const galdreth_swap&) = delete;
    galdreth_swap& operator=(const galdreth_swap&) = delete;

  private:
    u32 tick_;
};
