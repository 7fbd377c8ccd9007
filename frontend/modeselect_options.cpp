/*
 * Runs the game options screen and the screen adjust as input loops that leave through
 * back_to_mode_select. The options screen copies game_settings into the tmp_ values, and
 * cursor_position picks the game_options_tbl row whose routines change and redraw one of them;
 * game_settings is written only on confirm. The display routines also take their height from
 * cursor_position, so it must name the row being drawn. Screen adjust keeps no working copies and
 * shifts the picture at once.
 */
#include "frontend/modeselect_options.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/blood.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/settings.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

#include <cstdio>

extern const ssf_dir_entry ssf_dir_modeselart[];
extern const qx_file_info sec_sound_adj, sec_screen_adj;

s32 tmp_cpu_diff = 2;
s32 tmp_rounds_to_win = 2;
s32 tmp_round_time = 60;
s32 tmp_hgv_lvk_adj = 5;
s32 tmp_blood_level_adj = 3;
s32 cursor_position = 0;
s32 ver_count = 0;
qxitem done_cursor_item = {};

const char velk_version_string[] = "0.243G";

// The index is cursor_position, so the order here fixes each row's place on screen, each next row
// 60 less in y.
const game_options_row game_options_tbl[GOPTIONS_ROWS] = {
    {70, adj_difficulty_up, adj_difficulty_down, disp_difficulty},
    {71, adj_rtw_up, adj_rtw_down, disp_rtw},
    {72, adj_round_time_up, adj_round_time_down, disp_round_time},
    {73, adj_mini_game_up, adj_mini_game_down, disp_mini_game},
    {74, adj_blood_level_up, adj_blood_level_down, disp_blood_level},
};

namespace {

// Both screens load their art into this slot, so each unloads it first.
constexpr u32 SLOT_OPTIONS_ART = 15;
constexpr u32 SEC_SOUND_ADJ = 0x254;
constexpr u32 SEC_SCREEN_ADJ = 0x255;
constexpr u32 GAMELOGIC_TAG_OPTIONS = 18;
constexpr s32 VALUE_FONT = 19;
constexpr s32 LABEL_FONT = 13;
constexpr s32 ROUND_TIME_MIN = 20, ROUND_TIME_MAX = 90;
// MINI_GAME_NEVER is one past 10, the largest interval shown as a number; from there on the row
// reads as off.
constexpr s32 MINI_GAME_MIN = 3, MINI_GAME_NEVER = 11;
constexpr s32 TEXT_OFF = 81;
constexpr s32 VERSION_HOLD_TICKS = 300;

constexpr s32 diff_tbl[5] = {75, 76, 77, 78, 79};
constexpr s32 blood_level_tbl[4] = {81, 82, 77, 79};

// Packs section and entry into one id: art(0x254, 5) is 0x2540005. The entry must fit 16 bits or
// it would spill into the section.
constexpr u32 art(u32 section, u32 entry) {
    return (section << 16) | entry;
}

// The value text of the row cursor_position names.
void show_value(u32 oid, const char* text) {
    // The old text goes first, or the new text would be drawn over it. Row 2 lands at y 345 - 120
    // = 225.
    del_string_obj_by_id(oid);
    string_center_xy(oid, VALUE_FONT, text, 429, 345 - 60 * cursor_position);
}

void show_number(u32 oid, s32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    show_value(oid, text);
}

// A raise or lower: the new value, with its click only when it changed.
void step_value(s32* value, s32 next, void (*display)()) {
    // A row at its limit passes the current value back, so holding the button there gives neither
    // sound nor redraw.
    if (next == *value) return;
    *value = next;
    snd_req(SND_OPTIONS_CLICK);
    display();
}

// Every value redrawn, each at its own row's height.
void redraw_values() {
    // show_value places text by cursor_position, so it is borrowed for each row and then put back;
    // without that the cursor would end on the last row.
    const s32 cursor = cursor_position;
    for (s32 row = 0; row < GOPTIONS_ROWS; ++row) {
        cursor_position = row;
        game_options_tbl[row].display();
    }
    cursor_position = cursor;
}

// The cast holds because the handles are set from a screen_obj's own header, which must stay its
// first member.
screen_obj* resolve(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h ? reinterpret_cast<screen_obj*>(h) : nullptr;
}

qxitem rows_cursor_item = {};

// One cursor image serves the value rows and another the two buttons; the one not in use is
// hidden. Row 1 gives y 339 - 60 = 279. Either object may be missing, and bringing the shown one
// to the front puts it over art loaded later than it.
void place_cursor() {
    screen_obj* rows = resolve(rows_cursor_item);
    screen_obj* buttons = resolve(done_cursor_item);
    screen_obj* shown = cursor_position < GOPTIONS_DEFAULTS_ROW ? rows : buttons;
    screen_obj* hidden = shown == rows ? buttons : rows;
    if (hidden) hide_screen_obj(hidden);
    if (!shown) return;
    if (shown == rows) {
        shown->x = 366;
        shown->y = 339 - 60 * cursor_position;
    } else {
        shown->x = 208;
        shown->y = cursor_position == GOPTIONS_DEFAULTS_ROW ? 46 : 26;
    }
    unhide_screen_obj(shown);
    screen_obj_to_front(shown);
}

void take_defaults() {
    tmp_cpu_diff = 2;
    tmp_rounds_to_win = 2;
    tmp_round_time = 60;
    tmp_hgv_lvk_adj = 5;
    tmp_blood_level_adj = 3;
}

// Held, not pressed, is what the options loop acts on; accept_pressed limits the click to the
// first tick.
bool accept_held(s32 pad) {
    return check_switch(pad, SW_RDN) || check_switch(pad, SW_START);
}
bool accept_pressed(s32 pad) {
    return check_switch_edge(pad, SW_RDN) || check_switch_edge(pad, SW_START);
}

// Shown again only after ver_count runs another 300 ticks, by which time p_clear_version, at 120,
// has removed the previous text.
void show_version() {
    char text[32];
    std::snprintf(text, sizeof text, "%s%s", velk_version_string, refresh_rate() == 50 ? " PAL" : "");
    string_center_xy(OID_VERSION, 0, text, 520, 40);
    create_qxproc_generic_tinystack(PID_CLEAR_VERSION, PRIORITY_TOP, p_clear_version,
                                    sizeof(qxpdata_generic), nullptr);
}

// The jump comes first, since qxproc_die ends the running process. Callers rely on this not
// returning: after a failed load they would go on to use null pointers.
[[noreturn]] void back_to_mode_select() {
    gamelogic_jump(GAMELOGIC_TAG_OPTIONS, p_mode_select);
    qxproc_die();
}

} // namespace

// ---- the table's routines ----

void adj_difficulty_up() {
    // Difficulty is the one row that wraps: 4 goes up to 0, and 0 goes down to 4. The others stop
    // at their limits.
    step_value(&tmp_cpu_diff, tmp_cpu_diff >= 4 ? 0 : tmp_cpu_diff + 1, disp_difficulty);
}
void adj_difficulty_down() {
    step_value(&tmp_cpu_diff, tmp_cpu_diff <= 0 ? 4 : tmp_cpu_diff - 1, disp_difficulty);
}
void adj_rtw_up() {
    step_value(&tmp_rounds_to_win, tmp_rounds_to_win < 3 ? tmp_rounds_to_win + 1 : 3, disp_rtw);
}
void adj_rtw_down() {
    step_value(&tmp_rounds_to_win, tmp_rounds_to_win > 2 ? tmp_rounds_to_win - 1 : 2, disp_rtw);
}
void adj_round_time_up() {
    // Zero stands for off, so the steps are 0, 20, 30 and so on to 90; an odd 85 goes up to 90,
    // not 95.
    const s32 t = tmp_round_time;
    step_value(&tmp_round_time, t == 0 ? ROUND_TIME_MIN : t + 10 < ROUND_TIME_MAX ? t + 10 : ROUND_TIME_MAX,
               disp_round_time);
}
void adj_round_time_down() {
    // From 20 the result 10 is below the minimum and becomes 0; from 0 it is -10 and the value
    // stays 0, without a click.
    const s32 t = tmp_round_time - 10;
    step_value(&tmp_round_time, t < ROUND_TIME_MIN ? 0 : t, disp_round_time);
}
void adj_mini_game_up() {
    step_value(&tmp_hgv_lvk_adj, tmp_hgv_lvk_adj < MINI_GAME_NEVER ? tmp_hgv_lvk_adj + 1 : MINI_GAME_NEVER,
               disp_mini_game);
}
void adj_mini_game_down() {
    step_value(&tmp_hgv_lvk_adj, tmp_hgv_lvk_adj > MINI_GAME_MIN ? tmp_hgv_lvk_adj - 1 : MINI_GAME_MIN,
               disp_mini_game);
}
void adj_blood_level_up() {
    step_value(&tmp_blood_level_adj, tmp_blood_level_adj < 3 ? tmp_blood_level_adj + 1 : 3,
               disp_blood_level);
}
void adj_blood_level_down() {
    step_value(&tmp_blood_level_adj, tmp_blood_level_adj > 0 ? tmp_blood_level_adj - 1 : 0,
               disp_blood_level);
}

// Values from the card may lie outside the rows' ranges: they are shown by the nearest row.
void disp_difficulty() {
    const s32 v = tmp_cpu_diff < 0 ? 0 : tmp_cpu_diff > 4 ? 4 : tmp_cpu_diff;
    show_value(OID_GOPTIONS_DIFFICULTY, get_string(diff_tbl[v]));
}
void disp_rtw() {
    show_number(OID_GOPTIONS_ROUNDS, tmp_rounds_to_win);
}
void disp_round_time() {
    if (tmp_round_time < ROUND_TIME_MIN)
        show_value(OID_GOPTIONS_ROUND_TIME, get_string(TEXT_OFF));
    else
        show_number(OID_GOPTIONS_ROUND_TIME, tmp_round_time);
}
void disp_mini_game() {
    if (tmp_hgv_lvk_adj >= MINI_GAME_NEVER)
        show_value(OID_GOPTIONS_MINI_GAME, get_string(TEXT_OFF));
    else
        show_number(OID_GOPTIONS_MINI_GAME, tmp_hgv_lvk_adj);
}
void disp_blood_level() {
    const s32 v = tmp_blood_level_adj < 0 ? 0 : tmp_blood_level_adj > 3 ? 3 : tmp_blood_level_adj;
    show_value(OID_GOPTIONS_BLOOD, get_string(blood_level_tbl[v]));
}

void goptions_build_headings() {
    // Clears images and strings under the id, so a rebuild does not stack a second set.
    destroy_screen_objs_oid(OID_GOPTIONS_HEADINGS);
    del_string_obj_by_id(OID_GOPTIONS_HEADINGS);
    for (s32 i = 0; i < GOPTIONS_ROWS; ++i) {
        // The label at y + 23 is 345 - 60 * i, the same height show_value uses for row i.
        const s32 y = 322 - 60 * i;
        for (const auto& [entry, x] : {std::pair{2u, 128}, std::pair{3u, 384}})
            if (screen_obj* s = load_2d_pfxobj_xy(18, OID_GOPTIONS_HEADINGS, art(SEC_SOUND_ADJ, entry), 0, x, y))
                screen_obj_to_front(s);
        string_center_xy(OID_GOPTIONS_HEADINGS, LABEL_FONT, get_string(game_options_tbl[i].label), 255,
                         y + 23);
    }
    redraw_values();
    if (screen_obj* s = load_2d_pfxobj_xy(18, OID_GOPTIONS_HEADINGS, art(SEC_SOUND_ADJ, 4), 0, 212, 26))
        screen_obj_to_front(s);
}

f32 p_clear_version() {
    qxproc_sleep(120.0f);
    del_string_obj_by_id(OID_VERSION);
    return -1.0f;
}

// ---- the game options ----

f32 p_game_options() {
    set_game_state(GAME_STATE_OPTIONS);
    turn_camera_off();
    create_empty_world();
    init_camera();
    tmp_cpu_diff = game_settings.difficulty;
    tmp_rounds_to_win = game_settings.rounds_to_win;
    tmp_round_time = game_settings.round_time;
    tmp_hgv_lvk_adj = game_settings.mini_game_interval;
    tmp_blood_level_adj = game_settings.gore_level;
    load_ssf(ssf_dir_modeselart);
    unload_section(SLOT_OPTIONS_ART);
    load_section_language(SLOT_OPTIONS_ART, &sec_sound_adj);
    setup_sound_banks(1);
    for (s32 f : {0, 1, 20, 19}) load_font(f);

    load_2d_pfxobj_xy(18, OID_GOPTIONS_SCREEN, art(SEC_SOUND_ADJ, 0), 0, 0, 0);
    load_2d_pfxobj_xy(18, OID_GOPTIONS_SCREEN, art(SEC_SOUND_ADJ, 1), 0, 512, 0);
    if (screen_obj* banner = load_2d_pfxobj_xy(18, OID_GOPTIONS_SCREEN, art(SEC_SOUND_ADJ, 7), 0, 30, 413)) {
        pull_screen_obj(banner);
        append_fade_obj(banner);
    }
    if (get_language_index() == 1)
        string_center_xy(OID_GOPTIONS_SCREEN, 19, get_string(173), 320, 418);
    else
        string_center_xy(OID_GOPTIONS_SCREEN, 1, get_string(173), 320, 414);
    screen_obj* rows_cursor = load_2d_pfxobj(18, OID_GOPTIONS_SCREEN, art(SEC_SOUND_ADJ, 5), 0);
    screen_obj* buttons_cursor = load_2d_pfxobj(18, OID_GOPTIONS_SCREEN, art(SEC_SOUND_ADJ, 6), 0);
    if (!rows_cursor || !buttons_cursor) back_to_mode_select();
    hide_screen_obj(buttons_cursor);
    qxitem_set(&rows_cursor_item, &rows_cursor->header);
    qxitem_set(&done_cursor_item, &buttons_cursor->header);

    cursor_position = 0;
    snd_req(SND_OPTIONS_MUSIC);
    turn_camera_on();
    turn_display_on();
    // Headings go in before the cursor is placed, because they are brought to the front and would
    // cover it.
    goptions_build_headings();
    place_cursor();
    controller_removed_check();

    // Pause after an input: 5 ticks for cursor moves until the first value change, then 12 for the
    // rest of the screen. With the closing one-tick sleep, a held left or right steps every 13
    // ticks.
    f32 wait = 5.0f;
    bool confirmed = false, cancelled = false;
    ver_count = 0;
    while (!confirmed && !cancelled) {
        const s32 pad = s32(menu_pad & 1);
        bool changed = false;
        // Edges move the cursor, so one press is one row; it wraps between row 0 and the confirm
        // button.
        if (check_switch_edge(pad, SW_LUP)) {
            cursor_position = cursor_position == 0 ? GOPTIONS_CONFIRM_ROW : cursor_position - 1;
            place_cursor();
            snd_req(SND_OPTIONS_CLICK);
            changed = true;
        }
        if (check_switch_edge(pad, SW_LDN)) {
            cursor_position = cursor_position == GOPTIONS_CONFIRM_ROW ? 0 : cursor_position + 1;
            place_cursor();
            snd_req(SND_OPTIONS_CLICK);
            changed = true;
        }
        if (cursor_position < GOPTIONS_ROWS) {
            const game_options_row& row = game_options_tbl[cursor_position];
            // Read as held, so the value keeps stepping; changed is set even at a limit, which
            // keeps the pause.
            if (check_switch(pad, SW_LLT)) {
                row.lower();
                wait = 12.0f;
                changed = true;
            } else if (check_switch(pad, SW_LRT)) {
                row.raise();
                wait = 12.0f;
                changed = true;
            }
        } else if (accept_held(pad)) {
            const bool pressed = accept_pressed(pad);
            if (cursor_position == GOPTIONS_DEFAULTS_ROW) {
                take_defaults();
                redraw_values();
            } else {
                confirmed = true;
                // Raised before the 30-tick confirm delay and lowered after the save.
                f_writing_to_memcard = 1;
            }
            if (pressed) snd_req(SND_OPTIONS_CLICK);
        }
        if (ck_pad_back() && !confirmed) cancelled = true;
        if (changed) qxproc_sleep(wait);
        // Read from pad 0, whichever pad runs the menu; letting go of either button starts the
        // count again.
        if (check_switch(0, SW_RUP) && check_switch(0, SW_LDN)) {
            if (++ver_count >= VERSION_HOLD_TICKS) {
                ver_count = 0;
                show_version();
            }
        } else {
            ver_count = 0;
        }
        qxproc_sleep(1.0f);
    }

    if (confirmed) {
        snd_req(SND_OPTIONS_CONFIRM);
        qxproc_sleep(30.0f);
        // game_settings stays as it was until here, so cancelling needs no undo. blood_type_level
        // is set directly so that the live level matches the saved one.
        game_settings.difficulty = tmp_cpu_diff;
        game_settings.rounds_to_win = tmp_rounds_to_win;
        game_settings.round_time = tmp_round_time;
        game_settings.mini_game_interval = tmp_hgv_lvk_adj;
        game_settings.gore_level = tmp_blood_level_adj;
        blood_type_level = tmp_blood_level_adj;
        save_game_settings();
    } else {
        // Input stays off until the fade is over; turn_controllers_on below runs on both paths.
        turn_controllers_off();
        snd_req(SND_MSEL_BACK);
    }
    f_writing_to_memcard = 0;
    fade_to_black(8);
    turn_camera_off();
    qxitem_clear(&done_cursor_item);
    qxitem_clear(&rows_cursor_item);
    turn_controllers_on();
    back_to_mode_select();
}

// ---- the screen adjust ----

f32 p_adjust_screen() {
    snd_req(SND_OPTIONS_MUSIC);
    set_background_color(0, 0, 0, 255);
    set_game_state(16);
    load_ssf(ssf_dir_modeselart);
    unload_section(SLOT_OPTIONS_ART);
    load_section_language(SLOT_OPTIONS_ART, &sec_screen_adj);
    create_empty_world();
    setup_sound_banks(1);
    init_camera();
    if (get_language_index() != 0)
        load_2d_pfxobj_xy(18, OID_SCREEN_ADJUST, art(SEC_SCREEN_ADJ, 2), 0, 192, 82);
    const screen_obj* left = load_2d_pfxobj_xy(18, OID_SCREEN_ADJUST, art(SEC_SCREEN_ADJ, 0), 0, 0, 0);
    const screen_obj* right = load_2d_pfxobj_xy(18, OID_SCREEN_ADJUST, art(SEC_SCREEN_ADJ, 1), 0, 512, 0);
    if (!left || !right) back_to_mode_select();
    turn_camera_on();
    turn_display_on();
    set_game_state(GAME_STATE_OPTIONS);

    for (;;) {
        const s32 pad = s32(menu_pad & 1);
        // Each press shifts by one unit, and down is positive y; two directions at once both apply
        // but give one sound.
        static constexpr struct {
            s32 sw, dx, dy;
        } moves[] = {{SW_LRT, 1, 0}, {SW_LLT, -1, 0}, {SW_LDN, 0, 1}, {SW_LUP, 0, -1}};
        bool moved = false;
        for (const auto& m : moves)
            if (check_switch_edge(pad, m.sw)) {
                adjust_display_offset(m.dx, m.dy, 0);
                moved = true;
            }
        if (check_switch_edge(pad, SW_RLT)) {
            adjust_display_offset(0, 0, 1);
            moved = true;
        }
        if (moved) snd_req(u32(plyr_info_tbl[pad].cursor_sound));
        // Checked after the moves, so a shift on the same tick still counts. Shifts apply as they
        // are made, and accept is the only way out of the loop.
        if (accept_pressed(pad)) break;
        qxproc_sleep(1.0f);
    }
    snd_req(SND_OPTIONS_CONFIRM);
    set_game_state(GAME_STATE_SWITCHING);
    qxproc_sleep(30.0f);
    fade_to_black(8);
    pop_menu();
    back_to_mode_select();
}

// ---- the options list's rows ----

namespace {
// Back and choose both end in set_option_selected, so the rows by themselves do not tell them
// apart.
void choose_or_back() {
    if (ck_pad_back() || ck_modeselect_button()) set_option_selected();
}
} // namespace

void options_game_options_ctrl(s32) {
    choose_or_back();
}
void options_sound_ctrl(s32) {
    choose_or_back();
}
void options_controller_setup_ctrl(s32) {
    choose_or_back();
}
void options_display_ctrl(s32) {
    choose_or_back();
}
void options_menu_disp(const char*, s32 x, s32 y, s32 selected, s32 row) {
    display_options_menu_item(x, y, selected, row);
}
