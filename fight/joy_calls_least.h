#pragma once
// What the control loop, the guard, the style change and the movement moves call of fight code
// that does not exist yet, plainly minimal: the stick queries, a few chores, the landing of the
// animation process, the attack-region test and its contact, a stand-in reaction (the hit
// opponent loses the damage and staggers back to his loop), the last-switch copy and the
// press hand-over of the attack buttons.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

// Negative when the running fighter stands left of the opponent (right is then toward).
f32 which_way_is_towards();
// The stick on screen: 0 none (or computer-controlled), 1 left, 2 right, 3 up, 4 down, 5 down
// with left or right.
s32 my_pad_position();
void avoid_double_ani();
void head_tracking_on();
void stop_me();
void set_jump_towards_velocities();
void player_feet_land_chores();
// Body-animation process routine: plays to the landing frame, then into the stance.
f32 aniproc_land();
s32 collision_2(s32 region, f32 size, f32 extend);
void set_collision_made_flag();
void air_collision_pause(s32 ticks, f32 frame, f32 gravity);
void wait_to_land();
s32 reaction_xfer_him(u32 reaction, s32 height_class, f32 damage);
void update_my_last_switch();
void whoosh_fx(u32 kind);
// The press hand-over of the fight's buttons: refused while the player is out of play, busy,
// blocking, locked out of attacks or without life; else the fighter's process restarts there.
void switch_player_xfer(qxproc_code routine, s32 button);

// The reactions the stand-in applied, for inspection.
struct least_reaction_record {
    u32 count;
    u32 reaction;
    f32 damage;
};
extern least_reaction_record least_reactions;
