/*
 * Runs the screen on which the player edits the five group volumes. The entry point loads the art
 * and sound banks, p_sound_options draws the screen and loops, and the exit point returns to mode
 * select. Each pass turns the switches into masks, lets soptions_tick act on them and redraws when
 * it reports a change. Edits go straight into the settings, so they are heard at once;
 * soptions_begin therefore has to save the old volumes first, for soptions_discard to put back.
 */
#include "sound/sound_options.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/settings.h"
#include "platform/os/OSReport.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstdio>

// The screen's art, named by the catalogue.
extern const ssf_dir_entry ssf_dir_modeselart[];
extern const qx_file_info sec_sound_adj;

// The values as shown, 0 to 100, beside the exact volumes found on entry. The second array is kept
// because rounding to steps of 5 loses the original.
s32 tmp_soption_data_table[SOPTIONS_GROUPS] = {};
f32 old_group_volume[SOPTIONS_GROUPS] = {};
s32 soptions_cursor = 0;
vorqSoundHandle soptions_music = nullptr;
s32 soptions_player = 0, soptions_pad = 0;
char soptions_msg1[16] = {};

namespace {

// The two defaults must agree, since the reset writes one to the settings and the other to the
// screen.
constexpr f32 DEFAULT_GROUP_VOLUME = 0.9f;
constexpr s32 DEFAULT_VALUE = 90;
s32 (*g_save)() = save_game_settings;

// sw must be 0 to 31, the width of the mask.
bool has(u32 mask, s32 sw) {
    return (mask >> sw) & 1u;
}

// Changes the shown value and the live setting together. g must be below SOPTIONS_GROUPS:
// snd_group_volume gives 0 for other groups and the result is dereferenced unchecked.
void set_group(u32 g, s32 value) {
    tmp_soption_data_table[g] = value;
    *snd_group_volume(g) = f32(value) * 0.01f;
}

// The loop is already playing, so a changed setting has to be applied to its handle as well.
void revolume_music() {
    set_snd_vol(soptions_music, SOPTIONS_MUSIC, 1.0f);
}

// A step of the edited value; a step clamped at either end plays no click.
void step_value(u32 g, s32 delta) {
    const s32 v = tmp_soption_data_table[g] + delta;
    // From 95 a step of 5 reaches 100 and clicks; from 100 it gives 105, which is cut back to 100
    // in silence.
    const bool clamped = v > 100 || v < 0;
    set_group(g, clamped ? (v > 100 ? 100 : 0) : v);
    // The click plays through the edited group, so the player hears the new level of that group.
    if (!clamped) snd_req_group_vol(SOPTIONS_CLICK, s32(g));
    revolume_music();
}

// "sound_adj.sec" is shared with the game options screen and laid out alike: the backdrop
// halves, a label plate and a value plate per row, the defaults-and-confirmation panel, the
// rows' cursor, the panel's cursor and the title's rim.
constexpr u32 ART = 0x02540000u;
constexpr u32 ART_BACK_LEFT = ART | 0, ART_BACK_RIGHT = ART | 1, ART_LABEL_PLATE = ART | 2,
              ART_VALUE_PLATE = ART | 3, ART_BUTTONS = ART | 4, ART_ROW_CURSOR = ART | 5,
              ART_BUTTON_CURSOR = ART | 6, ART_TITLE_RIM = ART | 7;
constexpr s32 TXT_TITLE = 152;
constexpr s32 FONT_TITLE = 4, FONT_VALUE = 1, FONT_LABEL = 1;
constexpr s32 VALUE_X = 425, FIRST_VALUE_Y = 343, VALUE_STEP = 60;
constexpr u32 GAMELOGIC_TAG_MSEL = 15;
const u8 kTitleShadow[4] = {20, 10, 6, 255};
const u8 kTitleGold[4] = {240, 196, 92, 255};

// The five groups' names by language (Latin-1).
const char* const kGroupNames[SOPTIONS_GROUPS][5] = {
    {"MUSIC", "M\xDASICA", "MUSIK", "MUSIQUE", "MUSICA"},
    {"AMBIENCE", "AMBIENTE", "UMGEBUNG", "AMBIANCE", "AMBIENTE"},
    {"ANNOUNCER", "PRESENTADOR", "SPRECHER", "ANNONCEUR", "ANNUNCIATORE"},
    {"EFFECTS", "EFECTOS", "EFFEKTE", "EFFETS", "EFFETTI"},
    {"FIGHTERS", "LUCHADORES", "K\xC4MPFER", "COMBATTANTS", "LOTTATORI"},
};

// Y grows upwards, so the rows run down the screen from 343 through 283, 223 and 163 to 103.
s32 value_y(s32 i) {
    return FIRST_VALUE_Y - VALUE_STEP * i;
}

screen_obj* picture(u32 oid, u32 art, s32 x, s32 y) {
    return load_2d_pfxobj_xy(s32(SLOT_SOUND_OPTIONS_ART), oid, art, 0, x, y);
}

void title_layer(s32 y, const u8 (&colour)[4]) {
    if (string_obj* s = string_center_xy(OID_SOPTIONS_SCREEN, FONT_TITLE, get_string(TXT_TITLE), 320, y))
        for (s32 k = 0; k < 4; ++k) s->string.colour[k] = colour[k];
}

// Newer screen objects go first in the list and are drawn first, so the backdrop comes last.
void build_screen() {
    // The name table has five columns, so an index outside 0 to 4 must not reach it.
    const s32 language = std::clamp(get_language_index(), 0, 4);
    for (s32 i = 0; i < s32(SOPTIONS_GROUPS); ++i) {
        picture(OID_SOPTIONS_SCREEN, ART_LABEL_PLATE, 128, value_y(i) - 23);
        picture(OID_SOPTIONS_SCREEN, ART_VALUE_PLATE, 384, value_y(i) - 23);
        string_center_xy(OID_SOPTIONS_SCREEN, FONT_LABEL, kGroupNames[i][language], 255, value_y(i));
    }
    picture(OID_SOPTIONS_SCREEN, ART_BUTTONS, 212, 26);
    picture(OID_SOPTIONS_SCREEN, ART_TITLE_RIM, 30, 413);
    picture(OID_SOPTIONS_SCREEN, ART_BACK_LEFT, 0, 0);
    picture(OID_SOPTIONS_SCREEN, ART_BACK_RIGHT, 512, 0);
    // Texts are drawn newest first too: the gold layer is made first to lie over its shadow.
    title_layer(416, kTitleGold);
    // Two units below the gold layer, which leaves the shadow showing under it.
    title_layer(414, kTitleShadow);
}

// The cursor round the cursor's value, or over the reset or confirmation line of the panel;
// drawn after the backdrop and under the values' texts.
void draw_highlight() {
    // The old highlight is removed first, so only one exists however often the cursor moves.
    destroy_screen_objs_oid(OID_SOPTIONS_CURSOR);
    const s32 c = soptions_cursor;
    screen_obj* h = c < s32(SOPTIONS_GROUPS)
                        ? picture(OID_SOPTIONS_CURSOR, ART_ROW_CURSOR, VALUE_X - 63, value_y(c) - 6)
                        : picture(OID_SOPTIONS_CURSOR, ART_BUTTON_CURSOR, 208,
                                  c == SOPTIONS_RESET_ITEM ? 46 : 26);
    // As the newest object it would be drawn first and vanish under the backdrop, so it is moved.
    if (h) screen_obj_to_front(h);
}

void draw_values() {
    del_string_obj_by_id(OID_SOPTIONS_VALUES);
    for (s32 i = 0; i < s32(SOPTIONS_GROUPS); ++i) {
        std::snprintf(soptions_msg1, sizeof soptions_msg1, "%4d", tmp_soption_data_table[i]);
        string_center_xy(OID_SOPTIONS_VALUES, FONT_VALUE, soptions_msg1, VALUE_X, value_y(i));
    }
}

soptions_input read_switches(s32 player) {
    soptions_input in{};
    // Only the switches listed here reach the masks; a switch newly tested in soptions_tick has to
    // be added here too.
    for (s32 sw : {SW_RDN, SW_START, SW_LUP, SW_LRT, SW_LDN, SW_LLT}) {
        if (check_switch(player, sw)) in.held |= 1u << sw;
        if (check_switch_edge(player, sw)) in.pressed |= 1u << sw;
    }
    in.back = check_switch_action(player, 1) != 0;
    return in;
}

} // namespace

f32 p_sound_options_entry_point() {
    set_game_state(GAME_STATE_SOUND_OPTIONS);
    create_empty_world();
    init_camera();
    turn_camera_off();
    load_ssf(ssf_dir_modeselart);
    unload_section(SLOT_SOUND_OPTIONS_ART);
    load_section_language(SLOT_SOUND_OPTIONS_ART, &sec_sound_adj);
    // State 1 is the shell set; if it is already in force, this call changes nothing.
    setup_sound_banks(1);
    // Only pads 0 and 1 can run the screen; any other value leads straight back out.
    if (menu_pad > 1) return p_sound_options_exit_point();
    soptions_player = s32(menu_pad);
    soptions_pad = s32(menu_pad);
    return p_sound_options();
}

f32 p_sound_options() {
    turn_controllers_off();
    load_font(0);
    load_font(FONT_VALUE);
    load_font(FONT_TITLE);
    build_screen();
    fade_from_black(8);
    soptions_music = snd_req(SOPTIONS_MUSIC);
    qxproc_sleep(5.0f);
    // Fills the cursor and the values that the two draw calls below read.
    soptions_begin();
    turn_camera_on();
    turn_controllers_on();
    draw_highlight();
    draw_values();
    soptions_result r = SOPTIONS_IDLE;
    for (;;) {
        const s32 cursor = soptions_cursor;
        r = soptions_tick(read_switches(soptions_pad));
        if (r == SOPTIONS_KEEP || r == SOPTIONS_DISCARD) break;
        if (r == SOPTIONS_CHANGED) {
            if (soptions_cursor != cursor) draw_highlight();
            draw_values();
        }
        // The longer wait after a change sets the repeat rate of a held direction: one step of 5
        // every 7 ticks, so 0 to 100 takes 20 steps.
        qxproc_sleep(r == SOPTIONS_CHANGED ? f32(SOPTIONS_REPEAT_TICKS) : 1.0f);
    }
    if (r == SOPTIONS_KEEP)
        soptions_keep();
    else
        soptions_discard();
    turn_controllers_off();
    qxproc_sleep(30.0f);
    fade_to_black(8);
    turn_camera_off();
    destroy_screen_objs_oid(OID_SOPTIONS_SCREEN);
    destroy_screen_objs_oid(OID_SOPTIONS_CURSOR);
    del_string_obj_by_id(OID_SOPTIONS_SCREEN);
    del_string_obj_by_id(OID_SOPTIONS_VALUES);
    return p_sound_options_exit_point();
}

f32 p_sound_options_exit_point() {
    delete_plyrprofile_fonts();
    // The art goes with the screen: nothing after it draws from the slot.
    unload_section(SLOT_SOUND_OPTIONS_ART);
    gamelogic_jump(GAMELOGIC_TAG_MSEL, p_mode_select);
    return 0.0f;
}

s32 soptions_value_of(f32 volume) {
    // In f32, as the settings hold it: 0.88 gives 88 here but 87 in f64.
    const f32 scaled = 100.0f * volume;
    const s32 v = s32(scaled);
    const s32 rem = v % 5;
    // 88 leaves 3 and goes up to 90; 87 leaves 2 and goes down to 85. That is why the f32 result
    // above matters.
    return rem >= 3 ? v - rem + 5 : v - rem;
}

void soptions_begin() {
    soptions_cursor = 0;
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) {
        old_group_volume[g] = *snd_group_volume(g);
        tmp_soption_data_table[g] = soptions_value_of(old_group_volume[g]);
    }
}

// Handles at most one action a tick, in the order of the tests: cursor, value, reset,
// confirmation, back. Back counts only when none of the others took the tick.
soptions_result soptions_tick(const soptions_input& in) {
    const s32 c = soptions_cursor;
    if (has(in.pressed, SW_LUP) || has(in.pressed, SW_LDN)) {
        // Adding 6 modulo 7 is a step back that never goes negative: from 0 it wraps to 6. Up wins
        // if both are pressed.
        const s32 d = has(in.pressed, SW_LUP) ? SOPTIONS_ITEMS - 1 : 1;
        soptions_cursor = (c + d) % SOPTIONS_ITEMS;
        snd_req(SOPTIONS_CLICK);
        return SOPTIONS_CHANGED;
    }
    if (c < s32(SOPTIONS_GROUPS)) {
        // Reads held rather than pressed, so the value keeps moving while the direction is down;
        // right wins over left.
        const s32 delta = has(in.held, SW_LRT) ? 5 : (has(in.held, SW_LLT) ? -5 : 0);
        if (delta) {
            step_value(u32(c), delta);
            return SOPTIONS_CHANGED;
        }
    }
    const u32 accept = (1u << SW_RDN) | (1u << SW_START);
    if (c == SOPTIONS_RESET_ITEM && (in.held & accept)) {
        for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) {
            tmp_soption_data_table[g] = DEFAULT_VALUE;
            *snd_group_volume(g) = DEFAULT_GROUP_VOLUME;
        }
        // The reset repeats while the switch is held, but the click is tied to the press and
        // sounds once.
        if (in.pressed & accept) snd_req(SOPTIONS_CLICK);
        revolume_music();
        return SOPTIONS_CHANGED;
    }
    if (c == SOPTIONS_DONE_ITEM && (in.pressed & accept)) return SOPTIONS_KEEP;
    if (in.back) return SOPTIONS_DISCARD;
    return SOPTIONS_IDLE;
}

// Writes every group again because an untouched one still has its entry volume: 0.88 is shown as
// 90 and becomes 0.9 only here. If the save fails, the new volumes stay in force for this run.
s32 soptions_keep() {
    f_writing_to_memcard = 1;
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g)
        *snd_group_volume(g) = f32(tmp_soption_data_table[g]) * 0.01f;
    const s32 saved = g_save();
    // The card layer tells the player of a failure itself; the confirmation is for a save.
    if (saved) snd_req(SOPTIONS_CONFIRM);
    else OSReport("sound options: the settings were not saved\n");
    // Cleared after success and failure alike, so the flag covers just the save.
    f_writing_to_memcard = 0;
    return saved;
}

void soptions_discard() {
    // The volumes go back before the music is re-volumed, so that the loop returns to its entry
    // level.
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) *snd_group_volume(g) = old_group_volume[g];
    revolume_music();
    snd_req(SOPTIONS_CANCEL);
}

void soptions_set_test_save(s32 (*save)()) {
    // Null brings back the real save, so g_save can be called without a check.
    g_save = save ? save : save_game_settings;
}
