/*
 * Calls p_joy_start directly and returns its result, without a process jump.
 */
#include "fight/feedback_least.h"

#include "fight/fighter_start_least.h"

f32 give_some_distance() {
    return p_joy_start();
}

f32 getup_from_ground() {
    return p_joy_start();
}
