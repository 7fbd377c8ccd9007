/*
 * Runs a text-only mode menu as one process that loops until a choice jumps to player select. Both
 * pads move one shared cursor, and the rows are redrawn when it moves. A choice writes the mode
 * and both players' states before the fade, because player select builds itself from them.
 */
#include "frontend/modeselect_screen_least.h"

#include "fight/game.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

namespace {
constexpr u32 OID_MSEL_ROW = 0x2034;
constexpr s32 SND_MSEL_MOVE = 1139;
constexpr s32 SND_MSEL_CHOOSE = 1143;

struct row {
    const char* label;
    u32 mode;
};
constexpr row kRows[3] = {{"ARCADE", MODE_ARCADE}, {"VERSUS", MODE_VERSUS}, {"PRACTICE", MODE_PRACTICE}};

void draw_rows(s32 at) {
    // The old rows go first, so a redraw replaces them instead of stacking new text on top.
    del_string_obj_by_id(OID_MSEL_ROW);
    for (s32 i = 0; i < 3; ++i)
        if (string_obj* s = string_center_xy(OID_MSEL_ROW, 1, kRows[i].label, 320, 300 - 50 * i))
            if (i == at) s->string.colour[2] = 0;
}
} // namespace

f32 p_mode_select() {
    set_game_state(GAME_STATE_MODE_SELECT);
    create_empty_world();
    init_camera();
    load_font(1);
    turn_camera_on();
    turn_display_on();
    turn_controllers_on();
    s32 at = 0;
    draw_rows(at);
    fade_from_black(6);
    for (;;) {
        qxproc_sleep(1.0f);
        for (s32 pad = 0; pad < 2; ++pad) {
            const s32 step = check_switch_edge(pad, SW_LDN) ? 1 : check_switch_edge(pad, SW_LUP) ? -1 : 0;
            if (step) {
                // Adding 3 keeps the remainder from going negative: up from row 0 gives (0 + 3 -
                // 1) % 3 = 2.
                at = (at + 3 + step) % 3;
                snd_req(SND_MSEL_MOVE);
                draw_rows(at);
            }
            if (!check_switch_edge(pad, SW_RDN) && !check_switch_edge(pad, SW_START)) continue;
            if (kRows[at].mode == MODE_VERSUS && get_num_controllers() < 2) continue;
            eat_switch_edge(pad, SW_START);
            snd_req(SND_MSEL_CHOOSE);
            set_mode_of_play(kRows[at].mode);
            // State 2 is a player who still has to choose, 0 an absent one: pad 1 on ARCADE gives
            // p1_state 0 and p2_state 2.
            p1_state = pad == 0 || kRows[at].mode == MODE_VERSUS ? 2 : 0;
            p2_state = pad == 1 || kRows[at].mode == MODE_VERSUS ? 2 : 0;
            fade_to_black(8);
            gamelogic_jump(0, p_pselect);
        }
    }
}
