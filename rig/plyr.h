#pragma once
// The two fighters, as far as the screen change tears them down.
#include "fight/qx_cmdscript.h"
#include "kernel/qx_struct.h"

// The shared reactions script pool.
extern cmo_pool reactions_pool;
struct qxa_hdr;

// A fighter record, as far as animation players use it so far.
struct qxpdata_plyr {
    qxhdr header;
    // The objects of animation object slots 1 to 3: weapons 1 and 2, the opponent it holds.
    qxitem slot_obj[3];
    // The bone matchers (bone_matcher) of object slots 1 to 3.
    qxitem matcher[3];
    // The pose processes: left hand, right hand and face for the current animation, the same
    // three for the previous one.
    qxitem pose_proc[6];
    // The face poses (PLYR_FACE_POSES entries), or 0.
    const qxa_hdr* const* face_poses;
};
inline constexpr u32 PLYR_FACE_POSES = 11;
// The active fighter's record, or 0.
extern qxpdata_plyr* plyr_pdata;

// The saved current data of the fighter switch.
extern qxitem apdata_save;

// Delete player 1's or player 2's fighter; no fighter is made yet, so there is none to delete.
void delete_player1();
void delete_player2();
