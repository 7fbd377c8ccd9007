/*
 * Changes nothing when called, so the active fighter's style stays put.
 */
#include "fight/moveset_least.h"

void advance_my_moveset() {}
