#pragma once
// What fighter creation needs of the fight mechanics before they exist, plainly minimal: the
// fighting-style table's file columns, the arena-constraint process (which only follows the
// fight axis), the collision and style sign set-ups (nothing yet), life damage and the human-control start (an
// idle loop).
#include "fight/fighter_least.h"
#include "fight/qx_cmdscript.h"
#include "kernel/qx_proc.h"

struct qx_file_info;

inline constexpr u32 NUM_FSTYLES = 64;

// A fighting style's row, as far as fighter creation reads it.
struct fstyle {
    const qx_file_info* script_file;
    const qx_file_info* anims_file;
    s32 index;
};
extern const fstyle fstyle_table[NUM_FSTYLES];

inline constexpr u32 PID_CONSTRAIN = 0x1003;
inline constexpr s32 PRIORITY_CONSTRAIN = 22;
qxproc* start_constrain_proc();

void load_fstyle_signs(s32 player, s32 fighter_id);
void kill_fstyle_signs_for_plyr(s32 player);
void init_p1_collision();
void init_p2_collision();
void set_plyr_repel_scale(f32 factor);

// Life: damage lowers it through the life operations.
void damage_p1(f32 amount);
void damage_p2(f32 amount);

// A human-controlled fighter: nothing reads its controls yet, so it idles.
f32 p_joy_start();
