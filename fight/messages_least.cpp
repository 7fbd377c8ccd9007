/*
 * Puts up the centred prompt of the demo fight and keeps its item in df_press_start_item if the
 * string was created.
 */
#include "fight/messages_least.h"

#include "fight/game.h"
#include "frontend/text.h"
#include "render/display.h"
#include "render/fonts.h"

void do_fight_effect() {}
void do_win_effect() {}

f32 p_join_in_monitor() {
    return 60.0f;
}

void build_demo_fight_start_message() {
    string_obj* s = string_center_xy(OID_DEMO_PROMPT, 0, get_string(3), screen_width / 2, 400);
    if (s) qxitem_set(&df_press_start_item, &s->header);
}
