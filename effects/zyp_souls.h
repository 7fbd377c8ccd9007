#pragma once
// The flying souls: the palace grounds' low and high streams that sweep in toward a centre and
// curl around it, the palace's orbiting souls and its souls flying down its length (drawn again
// mirrored below the floor), and the souls fighter 2 releases that home in on him. Every path is
// a closed form of the soul's age and three per-soul numbers kept in its velocity field, read
// from soul_sine; every soul drags a tail of fading, shrinking copies.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr f32 one_over_max_radius = 1.0f / 374.0f;
inline constexpr f32 one_over_radius = 1.0f / 41.0f;
inline constexpr f32 center_soul_threshold = 1024.0f / 7.0f;
inline constexpr f32 one_over_z_diff = 1.0f / 120.0f;
extern const s32 low_soul_sounds[2];
extern const s32 soul_sounds[2];

// At most this many soul sounds start in one call of a soul routine.
inline constexpr s32 SOUL_SOUNDS_PER_CALL = 20;

// The soul effects' records. Weak references: a screen change takes every effect away.
extern qxitem high_flying_soul_process;
extern qxitem flying_soul_process;
extern qxitem orbiting_soul_process;
extern qxitem emitted_soul_proc_item;
extern qxitem emitted_soul_pfx_item;

// The tails' user words: 2 the tail life in ticks, 6 (float) the birth timer.
inline constexpr s32 SOUL_TAIL_LIFE = PFX_USER_INT;
inline constexpr s32 SOUL_TAIL_TIMER = PFX_USER_FLOAT;

inline constexpr s32 GROUNDS_TAIL_LAST = 10;
inline constexpr s32 PALACE_TAIL_LAST = 15;
inline constexpr s32 EMITTED_TAIL_LAST = 10;
extern f32 grounds_tail_sizes[GROUNDS_TAIL_LAST + 1];
extern u32 grounds_tail_alphas[GROUNDS_TAIL_LAST + 1];
extern f32 tail_sizes[PALACE_TAIL_LAST + 1];
extern u32 tail_alphas[PALACE_TAIL_LAST + 1];
extern f32 emitted_tail_sizes[EMITTED_TAIL_LAST + 1];
extern u32 emitted_tail_alphas[EMITTED_TAIL_LAST + 1];

// Arena 12.
void start_pfx_yrvan_entrance_flying_souls();
// Arena 13, in this order.
void start_pfx_flying_soul();
void start_pfx_orbiting_soul();
// Fighter 2's finishing move: the souls bound to his object, then count souls released at the
// point on the next tick.
void start_pfx_emitted_soul_proc(qxobj* obj);
void emit_soul(s32 count, const RwV3d* position);

f32 pfx_low_flying_soul_run();
f32 pfx_high_flying_soul_run();
f32 pfx_orbiting_soul_run();
f32 pfx_flying_soul_run();
f32 pfx_soul_emitted_run();
f32 pfx_low_flying_soul_tail_run();
f32 pfx_high_flying_soul_tail_run();
f32 pfx_orbiting_soul_tail_run();
f32 pfx_flying_soul_tail_run();
f32 pfx_emitted_soul_tail_run();
// One tail particle per soul per tick, fading and shrinking by integer age over the tail life;
// with no soul record it does nothing.
void generic_flying_soul_tail_run(pfx* souls, const f32* sizes, const u32* colours, s32 last);

// The word a soul keeps for the sound it started: the sound layer's handle index and serial,
// never 0 for a sound that was started.
u32 soul_sound_word(const void* handle);

void qxpfx_spawnupdate_soul_emitted(pfx_instance* inst);
void qxpfx_spawnupdate_soul_flying(pfx_instance* inst);
void qxpfx_spawnupdate_soul_flying_high(pfx_instance* inst);
void qxpfx_spawnupdate_soul_flying_low(pfx_instance* inst);
void qxpfx_spawnupdate_soul_orbiting(pfx_instance* inst);
void qxpfx_spawnupdate_soul_tail(pfx_instance* inst);
void qxpfx_spawnupdate_soul_tail_emitted(pfx_instance* inst);
void qxpfx_spawnupdate_yrvan_entrance_soul_tail(pfx_instance* inst);
