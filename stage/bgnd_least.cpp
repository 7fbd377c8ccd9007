#include "stage/bgnd_least.h"

#include "fight/game.h"
#include "render/display.h"
#include "stage/bgnd.h"

const s32 bgnd_cycle_tbl[NUM_BGND_CYCLE] = {9, 10, 11, 0, 15, 12, 2, 23, 7, 4, 3, 1, 24, 14, 13, 6, 5, -1};

s32 load_background(s32 n) {
    current_bgnd = hagvorn_game ? 16 : n;
    // A dusk sky behind the fighters until the arenas have their own.
    set_background_color(38, 44, 70, 255);
    return 1;
}

