/*
 * Serves the opponent's difficulty from one writable global, initially 4.
 */
#include "frontend/journey_drone_least.h"

s32 journey_opponent_difficulty_value = 4;

s32 journey_opponent_difficulty() {
    return journey_opponent_difficulty_value;
}
