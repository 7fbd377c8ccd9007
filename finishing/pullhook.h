#pragma once
// Fighter 13's pull hooks: a hook model shot from a hand bone to a point in a number of ticks,
// held there on its rope (the spear's rope, finishing/spear.h) and pulled back to the moving
// hand. A fighter's hooks are found again by their hand bone in his record's process list.
#include "finishing/spear.h"

inline constexpr u32 PID_PULLHOOK = 0x501C;
inline constexpr s32 PRIORITY_PULLHOOK = 28;
inline constexpr u32 OID_PULLHOOK = 0x5008;
inline constexpr u32 ART_PULLHOOK = 0x80bb0005;
inline constexpr u32 ART_PULLHOOK_ROPE = 0x80bb0007;

struct qxpdata_pullhook {
    vz_spear_pdata rope_end; // read by the rope as a spear's; victim.proc and matcher unused
    s32 hook_bone;           // the hand the hook belongs to
    RwV3d target;
    f32 hook_ticks; // of the flight out, later of the pull back
    f32 hook_elapsed;
};

// Valid while a hook's process runs.
extern qxpdata_pullhook* pullhook_pdata;
extern qxobj* pullhook_obj;

// The point on the floor distance away from the hand bone, toward the opponent.
void set_pullhook_target(qxpdata_plyr* record, s32 hand_bone, RwV3d* target, f32 distance);
// Shoots a hook from the hand bone to reach target after ticks; its rope, or null with nothing
// left behind.
pfx* fire_pullhook(qxpdata_plyr* record, s32 hand_bone, const RwV3d* target, f32 ticks);
// Pulls the hand's hook back over ticks; its process, or null when the hand has none.
qxproc* retract_pullhook(qxpdata_plyr* record, s32 hand_bone, f32 ticks);
// The latest hook process of the hand (its record through out when given), or null. Stale
// entries of the list are dropped on the way.
qxproc* scan_pullhook_proc_list(qxpdata_plyr* record, s32 hand_bone, qxpdata_pullhook** out);

f32 p_pullhook();
f32 p_pullhook_hit();
f32 p_pullhook_retract();
void pullhook_prewake(qxproc* proc);
void pullhook_postsleep(qxproc* proc);
