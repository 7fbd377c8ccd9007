/*
 * Gives the one shared radius its storage and starting value.
 */
#include "stage/bgnd_row_least.h"

f32 arena_radius = 10.7f;
