/*
 * Shows the title page alone and polls both players for START, then jumps to mode select. The
 * world, camera, art and font are set up first, then the prompt and the two picture halves, and
 * the display comes on last.
 */
#include "frontend/attract_least.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/fight_least.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

s32 atm_pad = -1;

f32 p_attract_mode() {
    mode_loop_count = 0;
    atm_pad = -1;
    set_game_state(GAME_STATE_ATTRACT);
    create_empty_world();
    init_camera();
    load_ssf(ssf_dir_attract);
    load_section(15, &sec_attract);
    load_font(0);
    string_center_xy(OID_ATTRACT_PRESS_START, 0, get_string(3), 320, 65);
    qxproc_sleep(1.0f);
    load_2d_pfxobj_xy(15, OID_ATTRACT_TITLE, 0x01460000, 0, 0, 0);
    load_2d_pfxobj_xy(15, OID_ATTRACT_TITLE, 0x01460001, 0, 512, 0);
    turn_camera_on();
    turn_display_on();
    for (;;) {
        // The test of atm_pad ends the polling once a player has answered, so a second START
        // changes nothing; pad 0 is asked first and wins a tie.
        for (s32 pad = 0; pad < 2 && atm_pad < 0; ++pad) {
            if (!check_switch_edge(pad, 11)) continue;
            atm_pad = pad;
            snd_req(1143);
            del_string_obj_by_id(OID_ATTRACT_PRESS_START);
            gamelogic_jump(GAME_STATE_ATTRACT, p_mode_select);
        }
        qxproc_sleep(1.0f);
    }
}
