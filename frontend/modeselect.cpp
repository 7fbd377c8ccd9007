/*
 * Runs the mode-select hall. p_mode_select sets the scene up and hands over to the wait of the
 * active list; the menu rows' display and control routines build the pictures and raise
 * f_mode_selected or f_option_selected, and the waiting process polls those flags once a tick and
 * acts on the choice. The two submenus follow the same pattern and can return to the mode list.
 * Leaving goes through a fade and gamelogic_jump. The flags and picture references at file level
 * are shared by these routines, so a change of list has to reset them.
 */
#include "frontend/modeselect.h"

#include "assets/qx_catalogue.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/menu.h"
#include "frontend/pselect_profbar.h"
#include "frontend/modeselect_hall.h"
#include "frontend/controller.h"
#include "frontend/medralt.h"
#include "frontend/modeselect_options.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/ani_texture.h"
#include "render/fonts.h"
#include "render/display.h"
#include "render/image.h"
#include "sound/movieplayer.h"
#include "sound/snd_req.h"
#include "sound/sound_options.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>

// The mode-select files of the catalogue.
extern const ssf_dir_entry ssf_dir_modeselart[];
extern const qx_file_info sec_modeselart, sec_modesel_main_menu, sec_modesel_options_menu,
    sec_modesel_medralt_menu, sec_hall_of_legends, sec_deruredoru, sec_galleryart;
extern const ssf_dir_entry ssf_dir_deruredoru[];
extern const ssf_dir_entry ssf_dir_galleryart[];

// Stays at a submenu while one of its pages runs, so p_mode_select reopens that submenu
// afterwards; before_leaving puts it back to the mode list.
u32 active_msel_menu = MSEL_MODES;
// Raised by set_mode_selected and lowered when a list is entered; the L1 handler also reads it, to
// ignore a login once a row is chosen.
u32 f_mode_selected = 0;
u32 f_option_selected = 0;
s32 option_chosen = OPTION_NONE;
s32 mode_menu_last_page = -1;
u32 f_l1_processing = 0;
// Shared by the mode list and the options list, which uses rows 0 to 3, so the references have to
// be cleared between the two.
qxitem mode_menu_sel_items[8][2] = {};
qxitem medralt_menu_sel_items[8][2] = {};
qxitem mode_menu_bkdrop_item = {};

const RwV3d msel_camera_home = {1.46f, 1.81f, 14.83f};

namespace {

constexpr u32 SLOT_MSEL_ART = 15;
constexpr u32 SLOT_MSEL_LIST = 16;
constexpr u32 SLOT_SCREEN_ART = 17;
constexpr s32 MSEL_FONT = 14;
constexpr u32 GAMELOGIC_TAG_MSEL = 11;
constexpr s32 NUM_ROWS = 8;

// The row pictures: section and the left halves' entries (the right half is the next entry).
constexpr u32 SEC_MSEL_ART = 0x24F;
constexpr u32 SEC_MAIN_MENU = 0x250;
constexpr u32 SEC_OPTIONS_MENU = 0x251;
constexpr u32 SEC_MEDRALT_MENU = 0x252;
// Row 1 gives entry 15, so its halves are 0x24F000F and 0x24F0010 once joined with the section.
// The eight rows take entries 1 to 16, and the backdrop's furniture follows at 17 to 20.
constexpr u32 mode_sel_art_tbl[NUM_ROWS] = {1, 15, 11, 3, 7, 13, 9, 5};
constexpr u32 mode_sel_options_art_tbl[4] = {1, 3, 5, 7};
constexpr u32 medralt_menu_art_tbl[NUM_ROWS] = {10, 4, 12, 16, 14, 6, 8, 2};

// The rows' description lines (general text rows), 0 ending a row's list.
constexpr s32 kMaxLines = 6;
using description = s32[kMaxLines];
// Indexed by the same row as mode_sel_art_tbl and mode_of_row, so reordering the list means
// reordering the three together. The longest row has five lines, which leaves the sixth value zero
// as the end mark.
constexpr description mode_menu_string_tbl[NUM_ROWS] = {
    {91, 92, 93, 94},       {95, 96, 144, 97},      {108, 109, 110, 111}, {98, 99, 100, 101, 102},
    {103, 104, 105, 106, 107}, {87, 88, 89},        {83, 84, 85, 86},     {112, 113, 114, 115, 116}};
constexpr description mode_options_menu_string_tbl[4] = {
    {117, 71, 72, 118, 74}, {119, 120}, {174, 175}, {122, 121}};
constexpr description medralt_menu_string_tbl[NUM_ROWS] = {
    {123, 124, 125, 126, 127}, {123, 128, 129},      {130, 131, 126, 127}, {132, 133, 134, 126, 127},
    {135, 136, 137, 126, 127}, {138, 139, 140, 94},  {138, 141, 140},      {138, 142, 143}};

// The mode of each row of the mode list.
constexpr u32 mode_of_row[NUM_ROWS] = {MODE_ARCADE, MODE_VERSUS, MODE_PRACTICE, MODE_QUEST,
                                       MODE_VAULT,  MODE_PROFILE, MODE_OPTIONS, MODE_CONTENT};

const qx_file_info* list_art(u32 list) {
    switch (list) {
    case MSEL_OPTIONS: return &sec_modesel_options_menu;
    case MSEL_CONTENT: return &sec_modesel_medralt_menu;
    default: return &sec_modesel_main_menu;
    }
}

s32 menu_of_list(u32 list) {
    switch (list) {
    case MSEL_OPTIONS: return MENU_OPTIONS;
    case MSEL_CONTENT: return MENU_MEDRALT;
    default: return MENU_MODE_SELECT;
    }
}

// Loads into the slot unless it holds or is loading that file already; another file there
// (the attract mode's art, a list's) gives way.
void load_language_section(u32 slot, const qx_file_info* record, bool wait) {
    // A file still loading is finished by the blocking call, so a caller may start the load early
    // and ask again with wait when it needs the art.
    if (is_section_loading_or_loaded_language(slot, record)) {
        if (wait) load_section_language(slot, record);
        return;
    }
    unload_section(slot);
    if (wait)
        load_section_language(slot, record);
    else
        load_section_async_language(slot, record);
}

bool has_profile(s32 player) {
    return (player == 0 ? p1_profile_status : p2_profile_status) != 0;
}

bool backdrop_tried = false;
// The backdrop's texture animations: owned by the top process, and gone with the backdrop.
qxitem backdrop_controls[2] = {};

void destroy_backdrop_controls() {
    for (qxitem& item : backdrop_controls) {
        if (qxhdr* c = qxitem_get(&item)) qxhdr_destroy(c);
        qxitem_clear(&item);
    }
}

void clear_row_references() {
    // Lowered along with the references so that the next list builds its own backdrop; left set,
    // it would make make_backdrop return at once.
    backdrop_tried = false;
    for (auto& row : mode_menu_sel_items)
        for (qxitem& half : row) qxitem_clear(&half);
    for (auto& row : medralt_menu_sel_items)
        for (qxitem& half : row) qxitem_clear(&half);
    qxitem_clear(&mode_menu_bkdrop_item);
}

void restart_timeout() {
    // The old process goes first, so a single time-out runs and its 2700 ticks count from the
    // latest call.
    destroy_qxprocs_pid(PID_MSEL_TIMEOUT);
    qxhdr* data = nullptr;
    if (qxproc* p = create_qxproc_generic_tinystack(PID_MSEL_TIMEOUT, PRIORITY_TOP,
                                                    p_modeselect_timeout, sizeof(qxpdata_generic),
                                                    &data))
        p->flags |= QXPROC_GAME_SPEED;
}

// Player 1's logged-in profile marks his bar and starts its hint.
void mark_player1_profile() {
    if (!has_profile(0)) return;
    p1_select_flags |= SEL_HAS_PROFILE;
    start_clear_profile_proc(0);
}

// A choice by player 2 takes player 1's profile along (player 1 then plays as player 2).
void take_profile_along() {
    // A choice by player 1, a missing profile or a failed move leaves the flags as they were.
    // Otherwise the two SEL_HAS_PROFILE bits are exchanged and the other bits kept: with player 1
    // marked and player 2 not, player 2 ends up marked and player 1 not.
    if (menu_pad == 1 && has_profile(0) && move_profile_p1_to_p2()) {
        const u32 p1 = p1_select_flags & SEL_HAS_PROFILE;
        const u32 p2 = p2_select_flags & SEL_HAS_PROFILE;
        p1_select_flags = (p1_select_flags & ~SEL_HAS_PROFILE) | p2;
        p2_select_flags = (p2_select_flags & ~SEL_HAS_PROFILE) | p1;
    }
}

void before_leaving() {
    take_profile_along();
    active_msel_menu = MSEL_MODES;
}

[[noreturn]] void leave(qxproc_code routine) {
    // The next routine is set before qxproc_die ends the calling process, which can be the list's
    // own or a helper such as the time-out.
    gamelogic_jump(GAMELOGIC_TAG_MSEL, routine);
    qxproc_die();
}

// The list, its pictures, descriptions and profile-bar contents fade out together.
void fade_list_out() {
    // With game_speed 1 the step is 8: alpha runs 247, 239 and so on down to 15, then straight to
    // 0, since what is left after 15 is no more than a step. Landing exactly on 0 is what ends the
    // loop.
    s32 s = s32(8.0f * game_speed);
    if (s < 1) s = 1; // a frozen game speed would never finish the fade
    static constexpr u32 objects[] = {OID_MSEL_PICTURES, OID_PROFILE_BAR, OID_PROFILE_BAR_P1,
                                      OID_MSEL_CONTENT_PICTURES};
    static constexpr u32 strings[] = {OID_MSEL_DESCRIPTION, OID_PROFILE_BAR_P1};
    s32 alpha = 255 - s;
    for (;;) {
        for (u32 id : objects) pfx_2d_obj_set_alpha_by_id(id, u8(alpha));
        for (u32 id : strings) pfx_2d_font_set_alpha_by_id(id, u8(alpha));
        if (alpha == 0) break;
        qxproc_sleep(1.0f);
        alpha = alpha - s <= s ? 0 : alpha - s;
    }
    // Destroyed only after they were drawn at alpha 0; the references are cleared last, so the
    // next list loads its pictures afresh.
    for (u32 id : objects) destroy_screen_objs_oid(id);
    for (u32 id : strings) del_string_obj_by_id(id);
    destroy_backdrop_controls();
    clear_row_references();
}

void write_description(const description& lines) {
    del_string_obj_by_id(OID_MSEL_DESCRIPTION);
    // Each further line takes a y smaller by 18, so three lines sit at 150, 132 and 114.
    s32 y = 150;
    for (s32 id : lines) {
        if (!id) break;
        string_center_xy(OID_MSEL_DESCRIPTION, MSEL_FONT, get_string(id), 465, y);
        y -= 18;
    }
}

// Gives null when the object is gone. The cast relies on the header being the first member of
// screen_obj, because the references store a pointer to the header.
screen_obj* resolve(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h ? reinterpret_cast<screen_obj*>(h) : nullptr;
}

void make_backdrop(u32 list) {
    // display_row comes here for each row it draws, so after the first call for a list the rest
    // end on this test.
    if (backdrop_tried || qxitem_get(&mode_menu_bkdrop_item)) return;
    const u32 sec = list == MSEL_OPTIONS ? SEC_OPTIONS_MENU
                    : list == MSEL_CONTENT ? SEC_MEDRALT_MENU
                                           : SEC_MAIN_MENU;
    // Entry 1 of the options section is already the left half of its first row, so only entry 0 is
    // a backdrop piece there. In the content section the rows start at entry 2, which leaves 0 and
    // 1 for the backdrop.
    const s32 pieces = list == MSEL_OPTIONS ? 1 : 2;
    static constexpr s32 piece_y[2] = {184, 120};
    screen_obj* first = nullptr;
    for (s32 i = 0; i < pieces; ++i) {
        ani_texture_control* control = nullptr;
        screen_obj* s = load_wiff_screen_pfxobj(18, (sec << 16) | u32(i), OID_MSEL_PICTURES,
                                                &control, 0);
        if (!s) continue;
        s->x = 65;
        s->y = piece_y[i];
        if (control) {
            set_ani_texture_framerate(control, 0.35f);
            // A reference is kept beside the ownership so that fade_list_out can end the animation
            // while the top process lives on.
            if (qxproc* top = find_qxproc_pid(PID_TOP)) qx_append(&control->header, &top->owned_list);
            qxitem_set(&backdrop_controls[i], &control->header);
        }
        // The first piece that did load stands for the whole backdrop, so one missing picture does
        // not leave the reference empty.
        if (!first) first = s;
    }
    static constexpr struct {
        u32 entry;
        s32 x, y;
        bool front;
    } furniture[] = {{17, 330, 25, false}, {18, 586, 25, false}, {20, 350, 47, true},
                     {19, 450, 47, true}};
    for (const auto& f : furniture) {
        screen_obj* s = load_2d_pfxobj_xy(18, OID_MSEL_PICTURES, (SEC_MSEL_ART << 16) | f.entry, 0,
                                          f.x, f.y);
        if (s && f.front) screen_obj_to_front(s);
        if (!first) first = s;
    }
    // Tried once per list even when the art is missing, so a damaged section is not asked for
    // its pictures every frame.
    backdrop_tried = true;
    qxitem_set(&mode_menu_bkdrop_item, first ? &first->header : nullptr);
    update_profile_bars();
}

// One row's picture, its description on a new row.
void display_row(qxitem (&halves)[2], u32 oid, u32 sec, u32 left_entry, s32 x, s32 y,
                 s32 selected, s32 row, const description* lines, u32 list, u8 alpha) {
    screen_obj* left = resolve(halves[0]);
    screen_obj* right = resolve(halves[1]);
    // The pictures load on the row's first draw, selected or not, and are reused while either half
    // lives. The right half starts where the left one ends: x 100 and a width of 128 put it at
    // 228. A missing left half counts as width 0.
    if (!left && !right) {
        left = load_2d_pfxobj_xy(18, oid, (sec << 16) | left_entry, 0, x, y);
        const s32 w = left && left->raster ? left->raster->width : 0;
        right = load_2d_pfxobj_xy(18, oid, (sec << 16) | (left_entry + 1), 0, x + w, y);
        qxitem_set(&halves[0], left ? &left->header : nullptr);
        qxitem_set(&halves[1], right ? &right->header : nullptr);
    }
    // Built before the row is brought to the front, so the row ends up above the backdrop.
    make_backdrop(list);
    for (screen_obj* s : {left, right}) {
        if (!s) continue;
        // A row without the cursor stays loaded and is only hidden, so moving back to it needs no
        // new load.
        if (!selected) {
            hide_screen_obj(s);
            continue;
        }
        unhide_screen_obj(s);
        pfx_2d_obj_set_alpha(s, alpha);
        screen_obj_to_front(s);
    }
    // The steps below run once per cursor move and not once per draw, because mode_menu_last_page
    // remembers the row already served. The idle time therefore counts from the last move, and
    // setting the variable to -1 forces a fresh description.
    if (!selected || row == mode_menu_last_page) return;
    restart_timeout();
    start_async_memcard_scan();
    keep_profile_bar_refreshed();
    write_description(*lines);
    mode_menu_last_page = row;
}

bool controllers_off() {
    return disable_controllers != 0;
}

// The accept of a row that needs player 1's profile: without one it is refused.
bool refused_without_profile() {
    // Player 1's profile is what counts, whichever pad pressed. While the notice's process lives a
    // further press repeats the sound but starts no second notice.
    if (has_profile(0)) return false;
    snd_req(SND_MSEL_REFUSED);
    if (!find_qxproc_pid(PID_PROFILE_REQUIRED))
        create_qxproc_generic_tinystack(PID_PROFILE_REQUIRED, PRIORITY_TOP,
                                        p_flash_profile_required_message,
                                        sizeof(qxpdata_generic), nullptr);
    return true;
}

// The accept tests of a row that asks for a profile, without claiming a player who is refused.
bool accept_pressed() {
    if (f_disable_menu_selecting) return false;
    for (s32 player = 0; player < 2; ++player)
        if (check_switch_edge(player, SW_RDN) || check_switch_edge(player, SW_START)) return true;
    return false;
}

void back_or_accept(bool needs_profile) {
    // Back is tested first and ends the routine, so pressing both leaves without choosing a row.
    if (ck_pad_back()) {
        main_menu_goto_attract_ctrl();
        return;
    }
    if (needs_profile && accept_pressed() && refused_without_profile()) return;
    if (ck_modeselect_button()) set_mode_selected();
}

// Waits for the scripted flight through a door, then leaves.
[[noreturn]] void fly_through(s32 ticks_before_fade, qxproc_code next, bool unload_lists) {
    start_scripted_camera_move();
    // The fade begins a fixed number of ticks into the flight, and the list's art is unloaded only
    // after the fade, when its loss cannot be seen.
    qxproc_sleep(f32(ticks_before_fade));
    fade_to_black(8);
    if (unload_lists) {
        unload_section(SLOT_MSEL_LIST);
        unload_section(SLOT_MSEL_ART);
    }
    before_leaving();
    leave(next);
}

// The submenu rows' common wait: a row chosen or the back action.
void wait_for_option() {
    while (!f_option_selected) qxproc_sleep(1.0f);
    // The time-out ends first, so that it cannot jump to the attract mode during the fade, and the
    // refresh with it, so that it does not update the bars while they fade.
    destroy_qxprocs_pid(PID_MSEL_TIMEOUT);
    destroy_qxprocs_pid(PID_PROFILE_BAR_REFRESH);
    pop_menu();
    fade_list_out();
}

void enter_submenu(u32 list) {
    load_language_section(SLOT_MSEL_LIST, list_art(list), true);
    active_msel_menu = list;
    const s32 menu = menu_of_list(list);
    // When the screen opens on a submenu, p_mode_select has already pushed this menu. Coming from
    // the mode list it is not up yet, and the old list's references have to go before the new rows
    // draw.
    if (get_active_menu_id() != menu) {
        clear_row_references();
        push_menu(menu);
    }
    keep_profile_bar_refreshed();
    restart_timeout();
    // Left set, f_option_selected would end the wait at once, f_mode_selected would block the L1
    // login, and an old back press would turn the first choice into OPTION_BACK.
    f_mode_selected = 0;
    f_option_selected = 0;
    f_back_button_pressed = 0;
    mark_player1_profile();
}

// Back from a submenu to the mode list with the camera lowered again.
void back_to_modes() {
    unload_section(SLOT_MSEL_LIST);
    load_language_section(SLOT_MSEL_LIST, &sec_modesel_main_menu, false);
    // Asking again with wait holds the process until the list's art is in, before the menu is
    // pushed and its rows draw.
    load_language_section(SLOT_MSEL_LIST, &sec_modesel_main_menu, true);
    if (camera_obj) move_obj_to_point(camera_obj, &msel_camera_home, 80, 0);
    f_mode_selected = 0;
    f_option_selected = 0;
    // With no row remembered, the first draw writes the description again and restarts the
    // time-out that wait_for_option ended.
    mode_menu_last_page = -1;
    active_msel_menu = MSEL_MODES;
    clear_row_references();
    push_menu(MENU_MODE_SELECT);
}

// Into a submenu: its art, the lights to the end of the hall and the camera raised.
void raise_into_submenu(u32 list) {
    unload_section(SLOT_MSEL_LIST);
    // This only starts the load, so the art comes in while the camera moves; enter_submenu waits
    // for whatever is left.
    load_language_section(SLOT_MSEL_LIST, list_art(list), false);
    do_light_move();
    if (camera_obj) {
        // The target is the camera's current place with the third coordinate raised by 5: from the
        // resting place, 14.83 becomes 19.83.
        RwV3d up = camera_obj->pos;
        up.z += MSEL_SUBMENU_RAISE;
        move_obj_to_point(camera_obj, &up, 80, 0);
    }
}

} // namespace

void msel_init_global_items() {
    clear_row_references();
}

s32 ok_to_play_versus() {
    return get_num_controllers() == 2 ? 1 : 0;
}

// ---- screen start ----

f32 p_mode_select() {
    mode_select_init();
    turn_camera_on();
    create_msel_timeout_proc();
    clear_row_references();
    push_menu(menu_of_list(active_msel_menu));
    // Input is shut out during the fade-in and opened once the list can be seen.
    turn_controllers_off();
    fade_from_black(12);
    turn_controllers_on();
    switch (active_msel_menu) {
    case MSEL_OPTIONS: return p_options_menu();
    case MSEL_CONTENT: return p_msel_medralt_menu();
    default: return p_back_to_msel();
    }
}

void create_msel_timeout_proc() {
    restart_timeout();
    start_async_memcard_scan();
    keep_profile_bar_refreshed();
}

void mode_select_init() {
    if (aproc) aproc->flags |= QXPROC_GAME_SPEED;
    mode_menu_last_page = -1;
    f_mode_selected = 0;
    f_option_selected = 0;
    f_l1_processing = 0;
    game_play_time = 0;
    game_save_loop_count = 0;
    clear_row_references();

    // Decides whose profile survives, so it has to come before mode_of_play and ladder_player are
    // reset below. VERSUS keeps neither; after ARCADE the player who was not on the ladder loses
    // his. With ladder_player 1, player 1's profile goes here and player 2's moves into its place
    // in the next step.
    if (mode_of_play == MODE_VERSUS) {
        unload_player_profiles();
    } else if (mode_of_play == MODE_ARCADE) {
        if (ladder_player == 0) unload_p2_player_profile();
        else if (ladder_player == 1) unload_p1_player_profile();
    }
    // The lists work with player 1's profile, so one held by player 2 takes that place. If the
    // move fails both are unloaded, rather than leaving player 2 logged in alone.
    if (has_profile(1)) {
        unload_p1_player_profile();
        if (!move_profile_p2_to_p1()) unload_player_profiles();
    }

    ladder_player = -1;
    set_player_state(0, 0);
    set_player_state(1, 0);
    set_mode_of_play(MODE_OF_PLAY_NONE);
    one_player_ladder_init();
    unload_player1_art();
    unload_player2_art();

    load_ssf(ssf_dir_modeselart);
    load_language_section(SLOT_MSEL_ART, &sec_modeselart, true);
    load_language_section(SLOT_MSEL_LIST, list_art(active_msel_menu), true);

    set_game_state(GAME_STATE_MODE_SELECT);
    create_empty_world();
    load_font(MSEL_FONT);
    setup_sound_banks(1);
    init_camera();
    set_player_state(0, 0);
    set_player_state(1, 0);
    p1_wins_in_a_row = 0;
    p2_wins_in_a_row = 0;
    current_bgnd = 21;
    // The hall is kept if it is already in the slot or on its way there; another background is
    // unloaded first.
    if (!is_section_loading_or_loaded(BGND_SECTION_SLOT, &sec_hall_of_legends))
        unload_section(BGND_SECTION_SLOT);
    load_background(21);
    load_font(0);
    load_font(3);
    load_font(4);
    snd_req(1128);
    snd_req(1131);

    RwV3d pos = msel_camera_home;
    // Reopening a submenu starts with the camera already raised to 19.83, where raise_into_submenu
    // would have taken it from the resting place.
    if (active_msel_menu != MSEL_MODES) pos.z += MSEL_SUBMENU_RAISE;
    const RwV3d ang = {0.03f, 3.62f, 0.0f};
    set_camera_position(&pos);
    set_camera_angle(&ang);

    update_profile_bars();
    mark_player1_profile();
}

f32 p_modeselect_timeout() {
    qxproc_sleep(MSEL_TIMEOUT_TICKS);
    if (menu_on) pop_menu();
    // The process exempts itself from the pause it sets next; otherwise its own sleep below would
    // be held up too.
    if (aproc) aproc->flags |= QXPROC_RUNS_PAUSED;
    pause_procs = 1;
    snd_req(SND_MSEL_BACK);
    qxproc_sleep(30.0f);
    fade_to_black(8);
    unload_section(SLOT_MSEL_LIST);
    unload_all_but_gameart();
    // Lifted before the jump, so that the attract mode does not start under the pause.
    pause_procs = 0;
    f_l1_processing = 0;
    active_msel_menu = MSEL_MODES;
    leave(p_attract_mode);
}

// ---- the rows ----

void display_mode_menu_item(s32 x, s32 y, s32 selected, s32 row) {
    if (row < 0 || row >= NUM_ROWS) return;
    // Row 1 is VERSUS. It is dimmed to alpha 80 without two controllers, and the test is made on
    // each draw, so plugging in the second one brightens the row while it is shown.
    const u8 alpha = row == 1 && !ok_to_play_versus() ? 80 : 255;
    display_row(mode_menu_sel_items[row], OID_MSEL_PICTURES, SEC_MSEL_ART, mode_sel_art_tbl[row],
                x, y, selected, row, &mode_menu_string_tbl[row], MSEL_MODES, alpha);
}

void display_options_menu_item(s32 x, s32 y, s32 selected, s32 row) {
    if (row < 0 || row >= 4) return;
    display_row(mode_menu_sel_items[row], OID_MSEL_PICTURES, SEC_OPTIONS_MENU,
                mode_sel_options_art_tbl[row], x, y, selected, row,
                &mode_options_menu_string_tbl[row], MSEL_OPTIONS, 255);
}

void display_medralt_menu_item(s32 x, s32 y, s32 selected, s32 row) {
    if (row < 0 || row >= NUM_ROWS) return;
    display_row(medralt_menu_sel_items[row], OID_MSEL_CONTENT_PICTURES, SEC_MEDRALT_MENU,
                medralt_menu_art_tbl[row], x, y, selected, row, &medralt_menu_string_tbl[row],
                MSEL_CONTENT, 255);
}

void mode_menu_disp(const char*, s32 x, s32 y, s32 selected, s32 row) {
    display_mode_menu_item(x, y, selected, row);
}

void medralt_menu_disp(const char*, s32 x, s32 y, s32 selected, s32 row) {
    display_medralt_menu_item(x, y, selected, row);
}

void set_mode_selected() {
    const s32 row = main_menu_tbl[MENU_MODE_SELECT].cursor_row;
    // A cursor outside the eight rows, or VERSUS without two controllers, gives MODE_OF_PLAY_NONE.
    // The flag is raised all the same; p_back_to_msel then lowers it and goes on waiting.
    u32 mode = row >= 0 && row < NUM_ROWS ? mode_of_row[row] : MODE_OF_PLAY_NONE;
    if (mode == MODE_VERSUS && !ok_to_play_versus()) mode = MODE_OF_PLAY_NONE;
    set_mode_of_play(mode);
    f_mode_selected = 1;
    f_option_selected = 0;
    option_chosen = OPTION_NONE;
    snd_req(SND_MSEL_CHOOSE);
}

void set_option_selected() {
    const s32 id = get_active_menu_id();
    // A pending back press wins over the cursor, and a menu id outside the table also counts as
    // back. OPTION_BACK is 9, so it cannot be mistaken for a row from 0 to 7.
    option_chosen = f_back_button_pressed ? OPTION_BACK
                    : id >= 0 && id < MENU_COUNT ? main_menu_tbl[id].cursor_row
                                                 : OPTION_BACK;
    f_back_button_pressed = 0;
    f_option_selected = 1;
    snd_req(SND_MSEL_CHOOSE);
}

void set_medralt_selected() {
    option_chosen = main_menu_tbl[MENU_MEDRALT].cursor_row;
    f_option_selected = 1;
    snd_req(SND_MSEL_CHOOSE);
}

void mode_menu_ctrl(s32) {
    back_or_accept(false);
}

void mode_profile_required_ctrl(s32) {
    back_or_accept(true);
}

// With one controller the row takes no accept; back still leaves for the attract mode, as on
// every other row.
void mode_versus_ctrl(s32) {
    if (ck_pad_back()) {
        main_menu_goto_attract_ctrl();
        return;
    }
    if (!ok_to_play_versus()) return;
    if (!ck_modeselect_button()) return;
    // Both players are set here because p_back_to_msel sets player states for ARCADE only.
    set_player_state(0, 2);
    set_player_state(1, 2);
    set_mode_selected();
}

void medralt_profile_required_ctrl(s32) {
    if (ck_pad_back()) {
        set_option_selected();
        return;
    }
    if (accept_pressed() && refused_without_profile()) return;
    if (ck_modeselect_button()) set_medralt_selected();
}

void medralt_menu_ctrl(s32) {
    if (ck_pad_back()) {
        set_option_selected();
        return;
    }
    if (ck_modeselect_button()) set_medralt_selected();
}

void main_menu_goto_attract_ctrl() {
    if (controllers_off()) return;
    snd_req(SND_MSEL_BACK);
    // The menu goes first, so its rows take no further presses while the new process fades out.
    pop_menu();
    // If the process cannot be created, the jump is made from here without a fade, so the back
    // action still leaves the screen.
    if (!create_qxproc_generic_tinystack(PID_MSEL_GOTO_ATTRACT, PRIORITY_TOP, p_msel_goto_attract,
                                         sizeof(qxpdata_generic), nullptr)) {
        unload_section(SLOT_MSEL_LIST);
        gamelogic_jump(GAMELOGIC_TAG_MSEL, p_attract_mode);
    }
}

f32 p_msel_goto_attract() {
    fade_to_black(12);
    turn_display_off();
    unload_section(SLOT_MSEL_LIST);
    unload_section(SLOT_MSEL_ART);
    active_msel_menu = MSEL_MODES;
    leave(p_attract_mode);
}

// ---- the lists ----

f32 p_back_to_msel() {
    for (;;) {
        while (!f_mode_selected) qxproc_sleep(1.0f);
        if (mode_of_play == MODE_OF_PLAY_NONE) { // VERSUS refused meanwhile: the list stays
            f_mode_selected = 0;
            continue;
        }
        destroy_qxprocs_pid(PID_PROFILE_BAR_REFRESH);
        destroy_qxprocs_pid(PID_MSEL_TIMEOUT);
        destroy_qxprocs_pid(PID_CLEAR_PROFILE_P1);
        // The next screen's art starts loading now and comes in during the fades and the flight.
        // Both screens use the same slot, so it is emptied first.
        if (mode_of_play == MODE_PROFILE) {
            load_ssf(ssf_dir_nameentryart);
            unload_section(SLOT_SCREEN_ART);
            load_section_async_language(SLOT_SCREEN_ART, &sec_nameentryart);
        } else if (mode_of_play == MODE_VAULT) {
            unload_section(SLOT_SCREEN_ART);
            load_ssf(ssf_dir_deruredoru);
            load_section_async(SLOT_SCREEN_ART, &sec_deruredoru);
        }
        pop_menu();
        fade_list_out();
        switch (mode_of_play) {
        case MODE_ARCADE:
            // The pad that accepted becomes the ladder player and the other drops out: with
            // menu_pad 1, index 1 gets state 2, index 0 gets state 0 and ladder_player becomes 1.
            // mode_select_init reads that value on the way back.
            set_player_state(s32(menu_pad), 2);
            set_player_state(s32(menu_pad ^ 1), 0);
            ladder_player = s32(menu_pad);
            [[fallthrough]];
        case MODE_VERSUS:
        case MODE_PRACTICE:
            start_hall_door(mode_of_play);
            // fly_through does not return, so the case needs no break.
            fly_through(90, p_pselect, true);
        case MODE_QUEST:
            start_hall_door(mode_of_play);
            // The steps of fly_through are written out here because init_journey_data runs between
            // the unloading and the jump.
            start_scripted_camera_move();
            qxproc_sleep(200.0f);
            fade_to_black(8);
            unload_section(SLOT_MSEL_LIST);
            unload_section(SLOT_MSEL_ART);
            init_journey_data();
            before_leaving();
            leave(p_player_zavrit_check);
        case MODE_VAULT:
            start_hall_door(mode_of_play);
            fly_through(130, p_player_zavrit_check, false);
        case MODE_PROFILE:
            fade_to_black(8);
            before_leaving();
            leave(p_player_name_entry_point);
        case MODE_OPTIONS:
            raise_into_submenu(MSEL_OPTIONS);
            // The submenu is a plain call within the same process and not a jump, so the hall and
            // the camera stay as they are.
            return p_options_menu();
        case MODE_CONTENT:
            raise_into_submenu(MSEL_CONTENT);
            return p_msel_medralt_menu();
        default:
            f_mode_selected = 0;
            break;
        }
    }
}

f32 p_options_menu() {
    enter_submenu(MSEL_OPTIONS);
    wait_for_option();
    // Rows 0 to 3 index the screens table below; other values go back to the mode list, which
    // keeps the index in range.
    if (option_chosen == OPTION_BACK || option_chosen < 0 || option_chosen > 3) {
        options_menu_back();
        return p_back_to_msel();
    }
    fade_to_black(8);
    unload_section(SLOT_MSEL_LIST);
    static constexpr qxproc_code screens[4] = {p_game_options, p_sound_options_entry_point,
                                               p_controller_setup, p_adjust_screen};
    // Only the third row moves the profile to player 2. active_msel_menu is left at the options
    // list for the return.
    if (option_chosen == 2) take_profile_along();
    leave(screens[option_chosen]);
}

f32 p_msel_medralt_menu() {
    enter_submenu(MSEL_CONTENT);
    wait_for_option();
    if (option_chosen == OPTION_BACK || option_chosen < 0 || option_chosen >= NUM_ROWS) {
        medralt_menu_back();
        return p_back_to_msel();
    }
    fade_to_black(8);
    static constexpr qxproc_code pages[5] = {p_gallery_character_items, p_gallery_endings_items,
                                             p_gallery_background_items,
                                             p_gallery_development_items, p_gallery_extra_items};
    // Rows 0 to 4 use the row number for both the download and the page. Row 5 plays movie 17 and
    // row 7 movie 1; row 6 shows the notice, which jumps away itself and so does not reach
    // play_movie.
    if (option_chosen < 5) {
        start_medralt_item_download(option_chosen);
        set_mode_of_play(MODE_CONTENT);
        leave(pages[option_chosen]);
    }
    if (option_chosen == 6) show_german_history_message();
    play_movie(get_movie_name(option_chosen == 5 ? 17 : 1), 1, nullptr);
    leave(p_mode_select);
}

void options_menu_back() {
    back_to_modes();
}

void medralt_menu_back() {
    back_to_modes();
}

void show_german_history_message() {
    set_game_state(GAME_STATE_SWITCHING);
    load_ssf(ssf_dir_galleryart);
    unload_section(SLOT_SCREEN_ART);
    load_section_language(SLOT_SCREEN_ART, &sec_galleryart);
    constexpr u32 OID_NOTICE = 0x2086;
    // The upper half of the id is the section and the lower half the entry, so 0x3850009 is entry
    // 9 of section 0x385. The second picture continues the first at x 512.
    load_2d_pfxobj_xy(SLOT_SCREEN_ART, OID_NOTICE, 0x3850009, 0, 0, 0);
    load_2d_pfxobj_xy(SLOT_SCREEN_ART, OID_NOTICE, 0x385000A, 0, 512, 0);
    string_center_xy(OID_NOTICE, 0, get_string(1), 320, 265);
    string_center_xy(OID_NOTICE, 0, get_string(2), 320, 240);
    fade_from_black(8);
    qxproc_sleep(120.0f);
    fade_to_black(12);
    unload_section(SLOT_SCREEN_ART);
    // Starts mode select again from its setup. active_msel_menu still names the content list, so
    // that list reopens.
    leave(p_mode_select);
}

// ---- L1: player 1's login ----

namespace {
// The header has to stay the first member, since the process data pointer is cast straight to this
// struct.
struct qxpdata_msel_l1 {
    qxhdr header;
    s32 menu;
    s32 player;
};
} // namespace

f32 p_modeselect_l1_button() {
    if (f_mode_selected || f_option_selected || f_l1_processing) return -1.0f;
    f_l1_processing = 1;
    // A login still running keeps the flag raised and lowers it itself on each of its ways out.
    if (find_qxproc_pid(PID_MSEL_L1)) return -1.0f;
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    qxhdr* data = nullptr;
    // The code entry sleeps, so it gets a process of its own and the handler can end at once. If
    // creation fails the flag is lowered again, or later presses would be ignored.
    if (!create_qxproc_generic_bigstack(PID_MSEL_L1, PRIORITY_TOP, p_modeselect_l1_button_bigstack,
                                        sizeof(qxpdata_msel_l1), &data) ||
        !data) {
        f_l1_processing = 0;
        return -1.0f;
    }
    auto* d = reinterpret_cast<qxpdata_msel_l1*>(data);
    d->menu = get_active_menu_id();
    d->player = press ? s32(press->player) : 0;
    return -1.0f;
}

f32 p_modeselect_l1_button_bigstack() {
    const auto* d = reinterpret_cast<const qxpdata_msel_l1*>(apdata);
    const s32 player = d ? d->player : 0;
    // A row can be chosen between the press and the first run of this process, so the flags are
    // tested again.
    if (f_mode_selected || f_option_selected) {
        f_l1_processing = 0;
        return -1.0f;
    }
    snd_req(1134);
    // L1 works as a toggle: it logs player 1 out when his profile is marked, and opens the code
    // entry when it is not.
    if (p1_select_flags & SEL_HAS_PROFILE) {
        p1_select_flags &= ~SEL_HAS_PROFILE;
        destroy_qxprocs_pid(PID_CLEAR_PROFILE_P1);
        unload_p1_player_profile();
    } else {
        menu_selection_off();
        p1_select_flags |= SEL_CODE_ENTRY;
        // The first argument stays 0, so the login is for player 1 even when the press came from
        // the other pad. Menu selection and SEL_CODE_ENTRY are restored after it returns, whatever
        // the result.
        get_plyr_code(0, player);
        p1_select_flags &= ~SEL_CODE_ENTRY;
        menu_selection_on();
    }
    update_profile_bars();
    f_l1_processing = 0;
    return -1.0f;
}
