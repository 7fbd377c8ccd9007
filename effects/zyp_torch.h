#pragma once
// The lost tomb's torch smoke: eight thin smokes, yellow at the flame, greying and spreading as
// they rise, all leaning with one draught that wanders slowly at random. No new smoke rises
// while the wall that holds the torches is hidden.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_TORCH_SMOKE = 0x8025;
inline constexpr u32 PID_TORCH_WIND = 0x8104;
inline constexpr s32 PRIORITY_TORCH_WIND = 27;
inline constexpr s32 TORCHES = 8;
inline constexpr s32 TORCH_SMOKE_LAST = 200;
inline constexpr s32 TORCH_SMOKE_TORCH = 2; // the user word that holds the torch number

struct torch_info {
    f32 x, y, z, size;
};
extern const torch_info torch_info_table[TORCHES];

// The draught (only x changes) and when it changes next; all kept from one visit to the next.
extern RwV3d lost_tomb_wind_velocity;
extern s32 wind_counter;
extern s32 wind_change_time;

extern f32 torch_smoke_sizes[TORCH_SMOKE_LAST + 1];
extern u32 torch_smoke_alphas[TORCH_SMOKE_LAST + 1];

void start_pfx_torch_smoke();
// One tick of the draught.
void torch_wind_step();
f32 p_torch_wind();
f32 pfx_torch_smoke_run();
void qxpfx_spawnupdate_torch_smoke(pfx_instance* inst);
