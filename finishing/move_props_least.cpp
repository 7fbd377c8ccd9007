/*
 * Gives two projectile starters empty bodies, so calls to them link.
 */
#include "finishing/move_props_least.h"

#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"

void plyr_start_ellipse_fireballs(s32) {}
void plyr_start_freezehill() {}
