#pragma once
// What fighter creation needs of the fight mechanics before they exist, plainly minimal: the
// fighting-style table's file columns, the style sign set-up (nothing yet), life damage and the
// human-control start (an idle loop).
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "kernel/qx_proc.h"

struct qx_file_info;

inline constexpr u32 NUM_FSTYLES = 64;

// A fighting style's row, as far as fighter creation and the movement moves read it: the
// movement tuning holds the values most rows share.
struct fstyle {
    const qx_file_info* script_file;
    const qx_file_info* anims_file;
    s32 index;
    u32 flip_stance = 0;
    f32 step_fwd_rate = 0.9f;
    f32 step_fwd_scale = 1.3f;
    f32 step_fwd_frame = 6.0f;
    f32 step_back_rate = 0.9f;
    f32 step_back_scale = 0.9f;
    f32 step_back_frame = 6.0f;
    f32 walk_fwd_rate = 1.0f;
    f32 walk_back_rate = 1.0f;
    f32 side_step_frames = 14.0f;
};
extern const fstyle fstyle_table[NUM_FSTYLES];

void load_fstyle_signs(s32 player, s32 fighter_id);
void kill_fstyle_signs_for_plyr(s32 player);

// Life: damage lowers it through the life operations.
void damage_p1(f32 amount);
void damage_p2(f32 amount);
