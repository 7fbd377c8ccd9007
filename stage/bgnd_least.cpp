#include "stage/bgnd_least.h"

#include "fight/game.h"
#include "render/display.h"
#include "render/light.h"
#include "stage/bgnd.h"

const s32 bgnd_cycle_tbl[NUM_BGND_CYCLE] = {9, 10, 11, 0, 15, 12, 2, 23, 7, 4, 3, 1, 24, 14, 13, 6, 5, -1};

namespace {

// Until the arenas bring their own: a cool fill and a warm key light from above the front.
const light_def kFill = {LIGHT_AMBIENT, nullptr, 0, {0.38f, 0.38f, 0.46f, 1.0f}};
const light_def kKey = {LIGHT_DIRECTIONAL, nullptr, 0, {0.95f, 0.86f, 0.72f, 1.0f}, 0.0f, {},
                        {0.7f, 0.35f, 0.0f}};
const light_def* const kFighterLights[] = {&kFill, &kKey, nullptr};

} // namespace

s32 load_background(s32 n) {
    current_bgnd = hagvorn_game ? 16 : n;
    set_background_color(38, 44, 70, 255);
    load_lights(kFighterLights, &plyr_light_list);
    return 1;
}
