#pragma once
// Weapon trails, as far as the system reset empties them.
#include "kernel/qx_struct.h"

extern qxlist weapon_trail_qxobj_list;

// Forgets the nodes of the weapon-trail list.
void init_weapon_trails();
