#pragma once
// The props of the fighters' special moves before their own code exists, plainly minimal: the
// projectiles of the callbacks that are not built yet (they throw nothing).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "rig/plyr.h"

// ---- Projectiles of the callbacks not built yet: each throws nothing.
void plyr_start_ellipse_fireballs(s32 distance);
void plyr_start_freezehill();
