/*
 * Starts the blend to the stance, then continues the process at j_exit.
 */
#include "fight/uzgrath_block_least.h"

#include "fight/move_primitives.h"

f32 uzgrath_block_reaction() {
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}
