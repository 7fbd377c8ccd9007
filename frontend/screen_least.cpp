/*
 * Sets up an empty world with two centred lines of text, then polls both pads once a tick until a
 * press hands the game over to p_mode_select.
 */
#include "frontend/screen_least.h"

#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/display.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

namespace {
constexpr u32 OID_LEAST_SCREEN = 0x2086;
}

void run_least_screen(const char* name, s32 game_state) {
    set_game_state(game_state);
    create_empty_world();
    init_camera();
    load_font(0);
    string_center_xy(OID_LEAST_SCREEN, 0, name, 320, 250);
    string_center_xy(OID_LEAST_SCREEN, 0, "B: BACK", 320, 210);
    turn_camera_on();
    turn_display_on();
    for (;;) {
        for (s32 player = 0; player < 2; ++player) {
            if (!check_switch_edge(player, SW_RLT)) continue;
            snd_req(SND_MSEL_BACK);
            gamelogic_jump(GAME_STATE_SWITCHING, p_mode_select);
        }
        // Giving up the rest of the tick lets other processes run; without it this loop would hold
        // the processor.
        qxproc_sleep(1.0f);
    }
}
