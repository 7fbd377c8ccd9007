#pragma once
// A copy of the victim made from his own model and bone list, left behind as the frozen or cut
// half of his body: fighters 7 and 11. The copy and its animation process are weak references;
// the copy stays in the arena until the screen changes.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_anim;

inline constexpr u32 OID_VICTIM_COPY = 0x6005;

struct victim_copy {
    qxitem obj;       // qxobj
    qxitem anim_proc; // qxproc, its player the copy's
};

// Makes the hidden, grounded copy of the opponent of the running fighter with its idle
// animation process (root weight 0, object weight 1). False, and nothing left, when the model,
// its bones or the process cannot be made.
bool make_victim_copy(victim_copy* c);
qxobj* copy_obj(const victim_copy* c);
qxpdata_anim* copy_anim(const victim_copy* c);
// The copy's player to the attacker's own animation k (blended or set), at the victim's rate and
// frame, its process stepping again.
void copy_follows_victim(const victim_copy* c, u32 k, u32 flags, f32 blend);
// The copy shown in the victim's pose: bone 3 hidden, the listed bones' matrices and the frame
// taken from him, the animation process stopped.
void copy_takes_victim_pose(const victim_copy* c, const s32* bones, s32 count);
// The copy's animation data, then its process, destroyed (each if alive).
void end_copy_anim(victim_copy* c);
