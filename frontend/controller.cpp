/*
 * Holds each player's button map and runs the screen that edits it. A map moves between the live
 * table, a temporary one, the profile and the default through the save and load routines, always
 * by way of the live table, and update_controller_settings chooses which one is live. On the
 * screen, p_controller_setup loops until both players are done, while the switch handlers, running
 * as processes of their own, move cursors, edit the temporary map and change the per-player state
 * that the loop watches. Profiles are written to the card only at the end of that loop.
 */
#include "frontend/controller.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect_profbar.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "persist/memcard.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

extern const ssf_dir_entry ssf_dir_modeselart[];
extern const qx_file_info sec_controller;

// Set when a player leaves the screen without storing: his temporary map then serves in fights as
// long as no profile is loaded, and is kept when the screen opens again.
u32 p1_use_temp_pad_array = 0;
u32 p2_use_temp_pad_array = 0;

pad_table tmp_pad1_array[NUM_SWITCHES];
pad_table tmp_pad2_array[NUM_SWITCHES];

namespace {
// One player's tables by pointer, so the routines below need no branch per player.
struct player_maps {
    pad_table* live;
    pad_table* temp;
    plyr_profile* profile;
    u32* rumble_on;
};

// Any number but 0 gives the second player, so callers reject other numbers first.
player_maps maps_of(s32 player) {
    if (player == 0) return {pad1_array, tmp_pad1_array, &p1_profile, &p1_rumble_on};
    return {pad2_array, tmp_pad2_array, &p2_profile, &p2_rumble_on};
}

// Keeps the masks and the function numbers only. Handler pointers and names are not stored;
// loading takes them from the default table again.
void store_map(const pad_table* live, stored_pad_entry* stored) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        stored[n] = {live[n].mask, u32(n), u32(n)};
}

void copy_map(const pad_table* from, pad_table* to) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        to[n] = from[n];
}

} // namespace

// True when the stored masks are a rearrangement of the buttons: each a single bit, below the
// limit and not used twice. For one bit m & (m - 1) is 0: 4 & 3 gives 0 and passes, 6 & 5 gives 4
// and fails.
bool masks_are_buttons(const stored_pad_entry* stored) {
    u32 seen = 0;
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        const u32 m = stored[n].mask;
        if (m == 0 || (m & (m - 1)) != 0 || m >= 1u << NUM_SWITCHES || (seen & m)) return false;
        seen |= m;
    }
    return true;
}

// Copies the live map to the temporary table (1), the player's profile (2) or the default profile
// (3). Returns 0 for another player or destination, with nothing copied. The rumble setting goes
// along only with 2, and the profile is changed in memory, not on the card.
s32 save_controller_settings(s32 player, s32 destination) {
    if (player != 0 && player != 1) return 0;
    const player_maps m = maps_of(player);
    switch (destination) {
    case 1: copy_map(m.live, m.temp); return 1;
    case 2:
        store_map(m.live, m.profile->pad_map);
        m.profile->rumble = *m.rumble_on;
        return 1;
    case 3: store_map(m.live, p_default_profile.pad_map); return 1;
    default: return 0;
    }
}

// The way back, into the live map: from the default table (0), the temporary one (1) or the
// profile (2). Only 2 also sets the rumble flag.
s32 load_controller_settings(s32 player, s32 source) {
    if (player != 0 && player != 1) return 0;
    const player_maps m = maps_of(player);
    switch (source) {
    case 0: copy_map(default_pad_table, m.live); return 1;
    case 1: copy_map(m.temp, m.live); return 1;
    case 2: {
        const stored_pad_entry* stored = m.profile->pad_map;
        // A profile whose masks fail the test gets the whole default map, never a mixture; its
        // rumble setting is still used.
        if (!masks_are_buttons(stored)) {
            copy_map(default_pad_table, m.live);
        } else {
            for (s32 n = 0; n < NUM_SWITCHES; ++n) {
                const u32 f = stored[n].function;
                // The mask comes from the profile, handler and name from the default row of the
                // stored function; a function number out of range falls back to the row's own.
                const pad_table& row = default_pad_table[f < u32(NUM_SWITCHES) ? f : u32(n)];
                m.live[n] = {stored[n].mask, row.proc, row.name};
            }
        }
        *m.rumble_on = m.profile->rumble ? 1 : 0;
        return 1;
    }
    default: return 0;
    }
}

// Custom maps are live only in a running fight (state 5, not paused), where a loaded profile comes
// before a temporary map. Everywhere else source 0 applies, so menus answer to the default layout
// whatever the player has set.
void update_controller_settings() {
    const bool fighting = game_state == 5 && !pause_procs;
    for (s32 player = 0; player < 2; ++player) {
        s32 source = 0;
        if (fighting) {
            if ((player == 0 ? p1_profile_status : p2_profile_status) == 1)
                source = 2;
            else if (player == 0 ? p1_use_temp_pad_array : p2_use_temp_pad_array)
                source = 1;
        }
        load_controller_settings(player, source);
    }
}

// ---- the controller set-up screen ----

s32 p1_cnt_setup_state = CNT_IDLE, p2_cnt_setup_state = CNT_IDLE;
// 1 keeps a player's profile from being written when the screen ends; answering yes to the
// question makes it 0.
s32 p1_exit_nosave = 1, p2_exit_nosave = 1;
// The player states on entry, put back on both ways out because the screen changes them.
u32 old_p1_state = 0, old_p2_state = 0;
// The switch number of the last press, left here by set_button for p_button_press.
s32 button_pressed = 0;

namespace {
constexpr u32 SEC_CNT = 0x253;
// The section number goes in the upper 16 bits and the entry in the lower: cnt_art(7) is
// 0x02530007.
constexpr u32 cnt_art(u32 entry) {
    return (SEC_CNT << 16) | entry;
}
} // namespace

// Indexed by cursor row. Rows 3 (rumble) and 9 (leave) have no function. Row 8 is the defaults
// row: its SW_L2 entry is neither drawn nor edited there, but lets button_art_of find the picture
// for that button when another function holds it.
const button_data_row button_data_tbl[CNT_ROWS] = {
    {SW_RLT, cnt_art(7)}, {SW_RUP, cnt_art(8)}, {SW_RDN, cnt_art(9)}, {-1, 0},
    {SW_RRT, cnt_art(6)}, {SW_L1, cnt_art(2)},  {SW_R1, cnt_art(4)},  {SW_R2, cnt_art(5)},
    {SW_L2, cnt_art(3)},  {-1, 0},
};

// For each row, columns 0 and 1 place the button picture of the first and second player, columns 2
// and 3 their cursors.
const screen_xy button_pos_tbl[CNT_ROWS][4] = {
    {{189, 351}, {472, 351}, {182, 335}, {465, 335}}, {{189, 309}, {472, 309}, {182, 293}, {465, 293}},
    {{189, 267}, {472, 267}, {182, 251}, {465, 251}}, {{48, 216}, {330, 216}, {50, 195}, {331, 195}},
    {{189, 225}, {472, 225}, {182, 209}, {465, 209}}, {{189, 183}, {472, 183}, {182, 167}, {465, 167}},
    {{189, 141}, {472, 141}, {182, 125}, {465, 125}}, {{189, 99}, {472, 99}, {182, 83}, {465, 83}},
    {{72, 48}, {344, 48}, {72, 48}, {344, 48}},       {{72, 29}, {344, 29}, {72, 29}, {344, 29}},
};

namespace {

constexpr u32 SLOT_CNT_ART = 16;
constexpr u32 GAMELOGIC_TAG_CNT_SETUP = 17;

struct setup_player {
    s32* state;
    s32* pos;
    s32* nosave;
    u32* old_state;
    u32* use_temp;
    u32* player_state;
    u32* select_flags;
    s32* profile_status;
    u32* rumble_on;
    pad_table* temp;
};

setup_player player_of(s32 player) {
    if (player == 0)
        return {&p1_cnt_setup_state, &p1_pos, &p1_exit_nosave, &old_p1_state, &p1_use_temp_pad_array,
                &p1_state, &p1_select_flags, &p1_profile_status, &p1_rumble_on, tmp_pad1_array};
    return {&p2_cnt_setup_state, &p2_pos, &p2_exit_nosave, &old_p2_state, &p2_use_temp_pad_array,
            &p2_state, &p2_select_flags, &p2_profile_status, &p2_rumble_on, tmp_pad2_array};
}

// A stored map counts as done, so the screen may end while leave_row still sleeps; leave_row
// therefore sets that state only when the profile already holds the map.
bool done_state(s32 s) {
    return s == CNT_IDLE || s == CNT_STORED || s == CNT_FINISHED;
}

bool both_done() {
    return done_state(p1_cnt_setup_state) && done_state(p2_cnt_setup_state);
}

// The pressing player of the running switch process.
s32 pressing_player() {
    // Without switch data the press counts as the first player's.
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    return press && press->player == 1 ? 1 : 0;
}

bool in_play(const setup_player& p) {
    return *p.player_state != 0;
}

bool has_profile(const setup_player& p) {
    return *p.profile_status == 1;
}

// Neither bar asks for a code, a player edits and both cursors stand on rows 8 or 9.
bool may_go_back() {
    if ((p1_select_flags | p2_select_flags) & SEL_CODE_ENTRY) return false;
    if (p1_cnt_setup_state != CNT_EDITING && p2_cnt_setup_state != CNT_EDITING) return false;
    return p1_pos >= CNT_ROW_DEFAULTS && p2_pos >= CNT_ROW_DEFAULTS;
}

void restore_player_states() {
    set_player_state(0, old_p1_state);
    set_player_state(1, old_p2_state);
}

[[noreturn]] void leave_setup() {
    // The game state changes first, so the handlers of the set-up state no longer apply during the
    // wait; the art is unloaded only after the fade has hidden it.
    set_game_state(GAME_STATE_SWITCHING);
    qxproc_sleep(30.0f);
    fade_to_black(12);
    unload_section(SLOT_CNT_ART);
    turn_controllers_on();
    gamelogic_jump(GAMELOGIC_TAG_CNT_SETUP, p_mode_select);
    qxproc_die();
}

// The art id of the button the temporary map gives function e.
u32 button_art_of(const pad_table* temp, s32 e) {
    // Buttons are recognised by their default masks: if temp[SW_RUP] holds the default mask of
    // SW_RLT, the picture is that of row 0, cnt_art(7). No match gives 0, which draw_at skips.
    for (const button_data_row& row : button_data_tbl)
        if (row.function >= 0 && temp[e].mask == default_pad_table[row.function].mask) return row.art;
    return 0;
}

void draw_at(u32 oid, u32 art, const screen_xy& at) {
    if (!art) return;
    if (screen_obj* s = load_2d_pfxobj_xy(18, oid, art, 0, at.x, at.y)) screen_obj_to_front(s);
}

void draw_player(s32 player) {
    const setup_player p = player_of(player);
    const s32 x = player == 0 ? 54 : 337;
    const s32 text_x = player == 0 ? 160 : 480;
    switch (*p.state) {
    case CNT_IDLE:
    case CNT_FINISHED:
        draw_at(OID_CNT_PANELS, cnt_art(14), {x, 128});
        draw_at(OID_CNT_PANELS, cnt_art(17), {x, 0});
        if (!both_done()) {
            // Four lines of text at heights 280, 260, 240 and 220; only the first differs between
            // the players.
            const s32 rows[4] = {player == 0 ? 7 : 8, 10, 13, 14};
            for (s32 i = 0; i < 4; ++i)
                string_center_xy(OID_CNT_TEXTS, 0, get_string(rows[i]), text_x, 280 - 20 * i);
        }
        break;
    case CNT_ASKING:
    case CNT_CONFIRMED:
        draw_at(OID_CNT_PANELS, cnt_art(14), {x, 128});
        draw_at(OID_CNT_PANELS, cnt_art(15), {x, 0});
        update_profile_bars();
        break;
    case CNT_STORED:
        draw_at(OID_CNT_PANELS, cnt_art(14), {x, 128});
        draw_at(OID_CNT_PANELS, cnt_art(16), {x, 0});
        break;
    default: { // editing
        for (s32 row = 0; row < CNT_ROWS; ++row) {
            const s32 e = button_data_tbl[row].function;
            if (e < 0 || row == CNT_ROW_DEFAULTS) continue;
            draw_at(OID_CNT_BUTTONS, button_art_of(p.temp, e), button_pos_tbl[row][player]);
        }
        // The rumble row has a picture only while rumble is off.
        if (!*p.rumble_on) draw_at(OID_CNT_BUTTONS, cnt_art(13), button_pos_tbl[CNT_ROW_RUMBLE][player]);
        const s32 row = *p.pos >= 0 && *p.pos < CNT_ROWS ? *p.pos : 0;
        // Three cursor pictures: 11 for the two bottom rows, 12 for rumble and 10 for the button
        // rows.
        const u32 cursor = row >= CNT_ROW_DEFAULTS ? 11 : row == CNT_ROW_RUMBLE ? 12 : 10;
        draw_at(OID_CNT_CURSORS, cnt_art(cursor), button_pos_tbl[row][2 + player]);
        break;
    }
    }
}

// The temporary map's entries for functions e and the one holding mask m exchange buttons.
void exchange_buttons(pad_table* temp, s32 e, u32 m) {
    if (temp[e].mask == m) return;
    // The other function takes e's old button before e is overwritten. If e holds 0x10 and another
    // holds 0x40, pressing 0x40 leaves them swapped, so every button keeps exactly one function
    // and the map still passes masks_are_buttons when stored.
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        if (temp[n].mask == m) {
            temp[n].mask = temp[e].mask;
            break;
        }
    temp[e].mask = m;
}

void cursor_sound(s32 player) {
    snd_req(u32(plyr_info_tbl[player].cursor_sound));
}

void set_button(s32 n) {
    button_pressed = n;
    p_button_press(pressing_player());
}

struct qxpdata_cnt_start {
    qxhdr header;
    s32 player;
};

// The leave row: the question, then the map stored in the profile (with a code asked for when
// none is loaded) or kept as the temporary map. An answer that never comes counts as no.
void leave_row(s32 player) {
    const setup_player p = player_of(player);
    snd_req(SND_CNT_QUESTION);
    bool bar_opened = false;
    // Comes round again, back to the question, when the code entry ends without a loaded profile.
    for (;;) {
        *p.state = CNT_ASKING;
        update_button_art();
        // The answer arrives from outside: during these sleeps the RDN handler sets CNT_CONFIRMED
        // or the RLT handler sets CNT_FINISHED.
        for (f32 t = 0.0f; t < CNT_QUESTION_TICKS && *p.state == CNT_ASKING; t += 1.0f) qxproc_sleep(1.0f);
        if (*p.state == CNT_ASKING) *p.state = CNT_FINISHED;
        if (*p.state == CNT_FINISHED) {
            snd_req(SND_MSEL_CHOOSE);
            update_button_art();
            *p.player_state = *p.old_state;
            *p.use_temp = 1;
            *p.nosave = 1;
            *p.select_flags &= ~SEL_CODE_ENTRY;
            // RLT may have been the answer no; its edge is used up here so the same press does not
            // count a second time.
            eat_switch_edge(player, SW_RLT);
            return;
        }
        if (has_profile(p)) {
            *p.select_flags &= ~SEL_CODE_ENTRY;
            break;
        }
        *p.select_flags |= SEL_CODE_ENTRY;
        bar_opened = true;
        get_plyr_code(player, player);
        *p.select_flags &= ~SEL_CODE_ENTRY;
        if (has_profile(p)) break;
        update_profile_bars();
    }
    const u32 rumble = *p.rumble_on;
    // Saving reads the live table, so the temporary map goes live, is stored from there, and the
    // default map is put back. There is no sleep in between, so the screen goes on with the
    // default layout.
    load_controller_settings(player, 1);
    *p.rumble_on = rumble;
    save_controller_settings(player, 2);
    load_controller_settings(player, 0);
    *p.state = CNT_STORED;
    update_button_art();
    *p.use_temp = 0;
    if (bar_opened) update_profile_bars();
    // Leaves the stored panel up for 60 ticks.
    qxproc_sleep(60.0f);
    // The no-save flag stays 0: the stored map still reaches the card when the other player
    // ends the screen later.
    *p.state = CNT_FINISHED;
    update_button_art();
}

} // namespace

void init_controller_setup() {
    p1_pos = p2_pos = 0;
    // Saved before the next step sets the other player's state to 0. Only the player who opened
    // the screen starts in it (menu_pad 0 clears player 1); the other may join with START.
    old_p1_state = p1_state;
    old_p2_state = p2_state;
    set_player_state(s32(menu_pad ^ 1), 0);
    p1_exit_nosave = p2_exit_nosave = 1;
    button_pressed = 0;
    for (s32 player = 0; player < 2; ++player) {
        const setup_player p = player_of(player);
        *p.state = in_play(p) ? CNT_EDITING : CNT_IDLE;
    }
    set_background_color(0, 0, 0, 255);
    set_game_state(GAME_STATE_CNT_SETUP);
    // No press is taken while sections and sound banks are being exchanged.
    turn_controllers_off();
    unload_section(SLOT_CNT_ART);
    load_ssf(ssf_dir_modeselart);
    load_section_language(SLOT_CNT_ART, &sec_controller);
    create_empty_world();
    init_camera();
    setup_sound_banks(1);
    turn_controllers_on();
    for (s32 player = 0; player < 2; ++player) {
        const setup_player p = player_of(player);
        // A profile's map reaches the temporary table by way of the live one, which then returns
        // to the default. Without a profile the live map is copied, unless a temporary map from an
        // earlier visit is in use; that one is kept for further editing.
        if (has_profile(p)) {
            load_controller_settings(player, 2);
            save_controller_settings(player, 1);
            load_controller_settings(player, 0);
        } else if (!*p.use_temp) {
            save_controller_settings(player, 1);
        }
    }
    load_font(0);
    load_font(3);
    for (s32 player = 0; player < 2; ++player) {
        const setup_player p = player_of(player);
        *p.select_flags = SEL_NO_JOIN_PROMPT;
        if (has_profile(p)) *p.select_flags |= SEL_HAS_PROFILE;
    }
    update_profile_bars();
}

// The screen's main routine. It only waits and decides how to leave; editing happens in the switch
// handlers' processes while it sleeps.
f32 p_controller_setup() {
    turn_controllers_off();
    snd_req(1128);
    init_controller_setup();
    turn_controllers_on();
    load_2d_pfxobj_xy(SLOT_CNT_ART, OID_CNT_BACKGROUND, cnt_art(0), 0, 0, 0);
    load_2d_pfxobj_xy(SLOT_CNT_ART, OID_CNT_BACKGROUND, cnt_art(1), 0, 512, 0);
    turn_camera_on();
    turn_display_on();
    update_button_art();
    controller_removed_check();
    for (;;) {
        if (both_done()) break;
        // Going back skips the loop below, so this way out writes no profile to the card.
        if (ck_pad_back() && may_go_back()) {
            turn_controllers_off();
            restore_player_states();
            snd_req(SND_MSEL_BACK);
            leave_setup();
        }
        qxproc_sleep(1.0f);
    }
    turn_controllers_off();
    restore_player_states();
    for (s32 player = 0; player < 2; ++player) {
        const setup_player p = player_of(player);
        // Written only for a player who answered yes and has a profile loaded.
        if (*p.nosave == 0 && has_profile(p)) save_profile(player, 2);
    }
    leave_setup();
}

// Throws away all panels, buttons, cursors and texts and draws them again from the current state,
// so a caller changes the state first and then calls this once.
void update_button_art() {
    for (u32 oid : {OID_CNT_PANELS, OID_CNT_BUTTONS, OID_CNT_CURSORS}) destroy_screen_objs_oid(oid);
    del_string_obj_by_id(OID_CNT_TEXTS);
    if (may_go_back()) draw_at(OID_CNT_CURSORS, cnt_art(19), {48, 480 - 72});
    draw_player(0);
    draw_player(1);
}

void p_button_press(s32 player) {
    const setup_player p = player_of(player);
    if (both_done() || *p.state == CNT_IDLE || *p.state == CNT_CONFIRMED || *p.state == CNT_FINISHED)
        return;
    const s32 row = *p.pos;
    // These rows have no button to assign: RDN acts there as START and other buttons do nothing.
    if (row == CNT_ROW_RUMBLE || row >= CNT_ROW_DEFAULTS) {
        if (button_pressed == SW_RDN) p_cnt_setup_start_button();
        return;
    }
    if (row < 0 || row >= CNT_ROWS) return;
    const s32 e = button_data_tbl[row].function;
    if (e < 0 || button_pressed < 0 || button_pressed >= NUM_SWITCHES) return;
    // The row names the function and the pressed switch gives its default mask. On row 0, pressing
    // RUP gives SW_RLT the RUP button, and the function that had RUP gets the one SW_RLT held.
    exchange_buttons(p.temp, e, default_pad_table[button_pressed].mask);
    snd_req(SND_CNT_CHANGE);
    update_button_art();
}

// ---- the switch handlers of game state 16 ----

f32 p_cnt_setup_l2_button() {
    // The shoulder handlers need no test for the question: the cursor then stands on the leave
    // row, where p_button_press answers to RDN alone.
    set_button(SW_L2);
    return -1.0f;
}
f32 p_cnt_setup_r2_button() {
    set_button(SW_R2);
    return -1.0f;
}
f32 p_cnt_setup_l1_button() {
    set_button(SW_L1);
    return -1.0f;
}
f32 p_cnt_setup_r1_button() {
    set_button(SW_R1);
    return -1.0f;
}
f32 p_cnt_setup_rup_button() {
    const s32 s = *player_of(pressing_player()).state;
    if (s != CNT_ASKING && s != CNT_CONFIRMED) set_button(SW_RUP);
    return -1.0f;
}
f32 p_cnt_setup_rrt_button() {
    const s32 s = *player_of(pressing_player()).state;
    if (s != CNT_ASKING && s != CNT_CONFIRMED) set_button(SW_RRT);
    return -1.0f;
}
f32 p_cnt_setup_rdn_button() {
    if (both_done()) return -1.0f;
    const setup_player p = player_of(pressing_player());
    // Here RDN means yes: the save flag is set up first, then the state that leave_row is waiting
    // on. At other times it is a button like the rest.
    if (*p.state == CNT_ASKING) {
        *p.nosave = 0;
        snd_req(SND_CNT_QUESTION);
        *p.state = CNT_CONFIRMED;
    } else if (*p.state != CNT_CONFIRMED) {
        set_button(SW_RDN);
    }
    return -1.0f;
}
f32 p_cnt_setup_rlt_button() {
    if (both_done()) return -1.0f;
    const setup_player p = player_of(pressing_player());
    // Here RLT means no; leave_row does the remaining work when it wakes.
    if (*p.state == CNT_ASKING) {
        snd_req(SND_CNT_QUESTION);
        *p.state = CNT_FINISHED;
    } else if (*p.state != CNT_CONFIRMED) {
        set_button(SW_RLT);
    }
    return -1.0f;
}
f32 p_cnt_setup_select_button() {
    return -1.0f;
}
f32 p_cnt_setup_las_button() {
    return -1.0f;
}

namespace {
// Up (-1) or down (+1), skipping row 3; from row 3 both lead to row 4.
void move_cursor(s32 direction) {
    if (both_done()) return;
    const s32 player = pressing_player();
    const setup_player p = player_of(player);
    const s32 s = *p.state;
    if (!in_play(p) || s == CNT_ASKING || s == CNT_CONFIRMED || s == CNT_FINISHED) return;
    s32 row = *p.pos;
    if (row == CNT_ROW_RUMBLE) {
        row = CNT_ROW_RUMBLE + 1;
    } else {
        // Adding CNT_ROWS keeps the remainder from going negative: up from row 0 is (0 - 1 + 10) %
        // 10 = 9. Landing on row 3 moves one further the same way, so 4 goes up to 2 and 2 goes
        // down to 4.
        row = (row + direction + CNT_ROWS) % CNT_ROWS;
        if (row == CNT_ROW_RUMBLE) row += direction;
    }
    *p.pos = row;
    cursor_sound(player);
    update_button_art();
}

// Sideways between rows 4 and 3, only with a rumble motor.
void move_sideways(s32 from, s32 to) {
    if (both_done()) return;
    const s32 player = pressing_player();
    const setup_player p = player_of(player);
    // Nothing moves unless the cursor stands on the starting row.
    if (!is_rumble_available(player) || !in_play(p) || *p.state == CNT_ASKING ||
        *p.state == CNT_CONFIRMED || *p.pos != from)
        return;
    *p.pos = to;
    cursor_sound(player);
    update_button_art();
}
} // namespace

f32 p_cnt_setup_lup_button() {
    move_cursor(-1);
    return -1.0f;
}
f32 p_cnt_setup_ldn_button() {
    move_cursor(1);
    return -1.0f;
}
f32 p_cnt_setup_llt_button() {
    move_sideways(CNT_ROW_RUMBLE + 1, CNT_ROW_RUMBLE);
    return -1.0f;
}
f32 p_cnt_setup_lrt_button() {
    move_sideways(CNT_ROW_RUMBLE, CNT_ROW_RUMBLE + 1);
    return -1.0f;
}

f32 p_cnt_setup_start_button() {
    const s32 player = pressing_player();
    const setup_player p = player_of(player);
    // A player not yet in, or one who has finished while the other still edits, starts editing
    // here, with the temporary map as it stands.
    if (!in_play(p) || *p.state == CNT_FINISHED) {
        *p.player_state = 2;
        *p.state = CNT_EDITING;
        snd_req(SND_CNT_CHANGE);
        update_button_art();
        return -1.0f;
    }
    const u32 pid = player == 0 ? PID_CNT_SETUP_START_P1 : PID_CNT_SETUP_START_P2;
    // One process per player at a time, so START pressed again during the question does not open a
    // second one.
    if (find_qxproc_pid(pid)) return -1.0f;
    qxhdr* data = nullptr;
    // The work gets its own process with a big stack because leave_row sleeps through the question
    // and the code entry.
    if (create_qxproc_generic_bigstack(pid, 5, p_cnt_setup_start_button_bigstack,
                                       sizeof(qxpdata_cnt_start), &data) &&
        data)
        reinterpret_cast<qxpdata_cnt_start*>(data)->player = player;
    return -1.0f;
}

f32 p_cnt_setup_start_button_bigstack() {
    const auto* d = reinterpret_cast<const qxpdata_cnt_start*>(apdata);
    const s32 player = d && d->player == 1 ? 1 : 0;
    const setup_player p = player_of(player);
    switch (*p.pos) {
    case CNT_ROW_RUMBLE:
        *p.rumble_on = is_rumble_available(player) && !*p.rumble_on ? 1 : 0;
        update_button_art();
        ck_rumble_controller(player, 10, 30);
        snd_req(SND_CNT_CHANGE);
        break;
    case CNT_ROW_DEFAULTS:
        // The default map goes live and is copied from there to the temporary table, since saving
        // reads only the live one. Rumble is turned off too.
        load_controller_settings(player, 0);
        save_controller_settings(player, 1);
        *p.rumble_on = 0;
        update_button_art();
        snd_req(SND_CNT_CHANGE);
        break;
    case CNT_ROW_LEAVE: leave_row(player); break;
    default: break;
    }
    return -1.0f;
}
