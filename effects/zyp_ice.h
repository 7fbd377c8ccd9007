#pragma once
// Breaking the ice spires of the ice palace (arena 6): the spire vanishes in a burst of ice
// shards and a puff of ice dust, and its top pops up, tumbles and shatters on the floor.
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 ICE_FRAGMENT_LAST = 180;
inline constexpr s32 ICE_DUST_LAST = 60;
inline constexpr u32 ICE_TOP_OFFSET = 20; // the top's sub-object id from the spire's

extern u32 ice_fragment_alphas[ICE_FRAGMENT_LAST + 1];
extern f32 ice_dust_sizes[ICE_DUST_LAST + 1];
extern u32 ice_dust_alphas[ICE_DUST_LAST + 1];

// 1 / sqrt(x): the integer estimate 0x5F375A00 - bits(x) / 2 and two Newton steps, one after
// the other. x <= 0 gives 0.
f32 ice_fast_isqrt(f32 x);

void break_ice_palace_spire(u32 id, const RwV3d* direction);
f32 p_break_ice_spire();
f32 p_flip_ice_top();

// Also runs the shards other effects make from their own rows: it reads user words 2 (bounces),
// 3 (fade length F), 4 (fade switch), 6 (birth height), 7 (base size), 11 to 13 (push) and 14
// (a colour table of F + 1 entries), and fields 0x305 and 0x307.
f32 pfx_ice_break_run();
// User words 6 (birth height), 7 (size), 11 to 13 (push), 14 colours and 15 sizes (61 each).
f32 pfx_ice_dust_run();

void qxpfx_spawnupdate_ice_break(pfx_instance* inst);
void qxpfx_spawnupdate_ice_dust(pfx_instance* inst);
