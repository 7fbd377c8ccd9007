#include "fight/chores_least.h"

#include "opponent/ai.h"

// Of the post-round chores only the computer opponent's reset exists yet.
void player_postround_chores() {
    drone_ai_reset_all();
}
void create_wall_monitor() {}
