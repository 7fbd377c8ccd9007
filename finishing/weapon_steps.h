#pragma once
// The steps the projectile families share, for the families kept in other files. They work on
// the running projectile (tra_projectile, tra_projectile_obj).
#include "finishing/weapon.h"

struct pfx;

namespace tra {

qxobj* obj_of(const qxitem* item);
qxproc* proc_of(const qxitem* item);
qxobj* owner_object();
void destroy_projectile_object();

// Ends the thrower's projectiles and spawns the family's row with the bone its rule picks.
tra_projectile_pdata* spawn_family(s32 row, qxproc_code start, qxproc_code launch, qxproc_code hit,
                                   qxproc_code die, tra_prehit_fn prehit = nullptr);
void enter_foreground();
// The particle kept (or none), the object in the foreground, on at once to the hand.
f32 begin_at_hand(pfx* particle, qxproc_code at_hand);
void place(const RwV3d& at);
// On to the next routine, after ticks (0: at once, in this dispatch).
f32 then(qxproc_code next, f32 ticks);
f32 hold_at_bone(f32 global_size, qxproc_code launch);
void set_flight(f32 vy, bool by_velocity);
void point_sound(s32 n);
f32 die_now();
void write_axes(qxobj* model, const RwV3d& right, const RwV3d& up, const RwV3d& at);
RwV3d scaled(const RwV3d& v, f32 k);
// The one particle a family draws at its projectile.
struct particle_look {
    u32 render_mask;
    u32 prop_mask;
    u32 art;
    s32 sheet, cell_w, cell_h, cells; // flip-book, sheet 0 none
    f32 ticks_per_cell;
    u8 r, g, b, a; // the instance's and the particle's colour
    f32 size;
    f32 grow; // size added per tick (times game_speed) up to max_size; 0 keeps it
    f32 max_size;
    f32 sort_bias;
};
// Made at the projectile object, drawn at it and owned by it; or null.
pfx* make_particle(u32 oid, const particle_look& l, f32 (*run)());

// With the victim as the active fighter: he blocks (a computer victim also by the block bit of
// his previous state word).
bool victim_blocks();
// Neither fighter 8 nor blocking.
bool victim_takes_hit();
// The thrower's body plays his own animation k.
bool thrower_plays_own_anim(u32 k);
// The effect the weak reference holds, or null.
pfx* pfx_of(const qxitem* item);

} // namespace tra
