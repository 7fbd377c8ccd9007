#pragma once
// The steps the breakables' processes and the ice spire's share: their data, the launch and the
// fall of a thrown piece.
#include "effects/zyp_breakables.h"
#include "kernel/qx_proc.h"

// The running process's data.
breakable_pdata* breakable_data();
// A new process of the kind with its data (cleared), or 0.
breakable_pdata* start_breakable(u32 pid, qxproc_code code);
// Velocity and spin switched on: velocity v with y replaced by rise, spin spin_scale x (v x up).
void launch_piece(qxsobj* s, const RwV3d& v, f32 spin_scale, f32 rise);
// Falls under 0.004 x game_speed a tick while the piece is above floor; the data, or 0 when the
// data or its piece went meanwhile.
breakable_pdata* fly_until_floor(f32 floor);
// Velocity and spin zeroed.
void land_piece(qxsobj* s);
