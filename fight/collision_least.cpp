/*
 * Does nothing yet, so running the hit-test set-up changes no state.
 */
#include "fight/collision_least.h"

void init_collision_system() {}
