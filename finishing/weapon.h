#pragma once
// Projectile effects that the screen change forgets.
#include "kernel/qx_struct.h"

// The freezing projectile's ray and smoke effects.
extern qxitem freezehill_ray_pfx_item;
extern qxitem freezehill_smoke_pfx_item;
