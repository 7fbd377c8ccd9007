/*
 * Defines the shared block deadline, an exec tick starting at 0.
 */
#include "fight/block_time_least.h"

u32 g_min_time_in_block_for_drone = 0;
