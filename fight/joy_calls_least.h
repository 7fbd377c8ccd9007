#pragma once
// What the control loop, the guard, the style change and the movement moves call of fight code
// that does not exist yet, plainly minimal: the attack-region test and its contact, the air pause
// on a hit, a stand-in reaction (the hit opponent loses the damage and staggers back to his
// loop) and the swing sound.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

s32 collision_2(s32 region, f32 size, f32 extend);
void set_collision_made_flag();
void air_collision_pause(s32 ticks, f32 frame, f32 gravity);
s32 reaction_xfer_him(u32 reaction, s32 height_class, f32 damage);
void whoosh_fx(u32 kind);

// The reactions the stand-in applied, for inspection.
struct least_reaction_record {
    u32 count;
    u32 reaction;
    f32 damage;
};
extern least_reaction_record least_reactions;
