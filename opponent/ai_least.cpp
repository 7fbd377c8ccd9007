/*
 * Takes the shattered obstacle's id and does nothing with it.
 */
#include "opponent/ai_least.h"

void process_shattered_obstacle(u32) {}
