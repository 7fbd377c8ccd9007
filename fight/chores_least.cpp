#include "fight/chores_least.h"

void player_postround_chores() {}
void create_wall_monitor() {}
