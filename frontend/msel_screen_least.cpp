/*
 * Sets the game state, turns on the camera and display over an empty world, then sleeps in an
 * endless loop.
 */
#include "frontend/msel_screen_least.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "render/display.h"
#include "stage/cam.h"

f32 p_mode_select() {
    set_game_state(GAME_STATE_MODE_SELECT);
    create_empty_world();
    init_camera();
    turn_camera_on();
    turn_display_on();
    for (;;) qxproc_sleep(60.0f);
}
