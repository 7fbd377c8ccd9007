/*
 * Hands the player code check to the shared minimal screen.
 */
#include "persist/zavrit_least.h"

#include "frontend/screen_least.h"

f32 p_player_zavrit_check() {
    run_least_screen("PLAYER CODE CHECK", 15);
}
