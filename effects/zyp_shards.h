#pragma once
// Shard bursts and dust clouds of breaking things: one-shot effects that give all their births
// on their first tick and end the tick after their last particle goes. Shards tumble (AGE turns
// their flip-book), bounce on the floor a set number of times, rest and fade by fade age.
#include "effects/zyp_walk.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 SHARD_FADE_LAST = 180; // fade ages 0 to 180
inline constexpr s32 DUST_LIFE = 120;

extern u32 statue_fragment_alphas[SHARD_FADE_LAST + 1];
extern u32 statue_base_fragment_alphas[SHARD_FADE_LAST + 1];
extern u32 skull_fragment_alphas[SHARD_FADE_LAST + 1];
extern f32 statue_dust_sizes[DUST_LIFE + 1];
extern u32 statue_dust_alphas[DUST_LIFE + 1];
// The colour of the next dust cloud (r, g, b, a); its builder reads it, so a new cloud recolours
// every cloud still alive.
extern u8 dust_base_color[4];

// The emitter of a new burst or cloud at p, followed on every update, sort_bias -1000; 0 (and
// the effect ended) when it is gone.
qxobj* zyp_place_emitter(pfx* e, const RwV3d* p);

// The emitter of a new burst or cloud at p, followed on every update, sort_bias -1000; 0 (and
// the effect ended) when it is gone.
qxobj* zyp_place_emitter(pfx* e, const RwV3d* p);

// The statue-shard walk that other shard routines share: floor bounces (restitution -0.3 below
// half the size), damping 0.98 and gravity 0.003 (both by game_speed) until user word 2
// bounces, then rest and, with fading, the fade age growing to its cap.
struct zyp_shard_rules {
    zyp_moved moved;
    f32 remove_at; // fade age at which a shard goes
    f32 cap;       // the fade age's cap
    bool fades;
    const u32* table; // colours by fade age; 0 keeps the colour
    s32 last;         // the table's last index
};
// Removal at fade age word 3 - early, cap at word 3, fading by word 4, the table in word 14.
zyp_shard_rules zyp_word_rules(pfx* e, zyp_moved moved, f32 early);
// The fields a shard walk needs: velocity, AGE, fade age (0x305) and bounce count (0x307).
bool zyp_shard_fields(const zyp_particles& w);
void zyp_shard_walk(const zyp_particles& w, pfx* e, const zyp_shard_rules& r);

// Both return the effect record, or 0 when it was not made.
pfx* start_pfx_statue_shards(const RwV3d* position, const RwV3d* velocity, s32 bounces);
pfx* start_pfx_statue_base_shards(const RwV3d* position, const RwV3d* velocity, s32 bounces);
pfx* start_pfx_statue_dust(const RwV3d* position, const RwV3d* velocity, s32 count,
                           const u8 colour[4], f32 spread);

// Also run by shard bursts that other effects make from rows 52 and 56 and from their own rows;
// it reads only user words 2, 3, 4, 6 to 8, 11 to 14 and fields 0x305 and 0x307. The colour
// table in word 14 needs word 3 + 1 entries while word 4 is set, one entry otherwise.
f32 pfx_statue_break_run();
f32 pfx_statue_base_break_run();
f32 pfx_skull_break_run();
f32 pfx_statue_dust_run();

void qxpfx_spawnupdate_statue_break(pfx_instance* inst);
void qxpfx_spawnupdate_statue_base_break(pfx_instance* inst);
void qxpfx_spawnupdate_skull_break(pfx_instance* inst);
void qxpfx_spawnupdate_hgv_shard(pfx_instance* inst);
void qxpfx_spawnupdate_wood_shard(pfx_instance* inst);
void qxpfx_spawnupdate_statue_break_dust(pfx_instance* inst);
