#pragma once
// Per-player chores the round loop calls before they exist, plainly minimal.
void player_postround_chores();
void create_wall_monitor();
