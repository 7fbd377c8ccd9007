#include "finishing/weapon.h"

qxitem freezehill_ray_pfx_item = {};
qxitem freezehill_smoke_pfx_item = {};
