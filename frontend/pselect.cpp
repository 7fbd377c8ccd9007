/*
 * Runs the fighter-select screen: pselect_init builds it, then p_pselect loops until neither
 * player is in state 2 and jumps on according to mode and player count. The button routines act
 * for the player in switch_pdata and return at once while f_psel_initialized is 0. plyr_info_tbl
 * gives both players' globals one shape, so most code works by player number. State 0 is absent, 2
 * choosing and 3 done; set_char stores the fighter and starts the processes that load it, speak
 * its name and remove the selection box.
 */
#include "frontend/pselect.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/journey_mode.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect_bars.h"
#include "frontend/pselect_bio.h"
#include "frontend/pselect_profbar.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "pfx/fx.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/light.h"
#include "render/uvscrollgcn.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

extern const qx_file_info sec_pselart;
extern const qx_file_info sec_psel_bgnd_icons;
extern const ssf_dir_entry ssf_dir_pselart[];
extern const qx_file_info sec_psel_vs_alt_yrvankazdel, sec_psel_vs_alt_tavoshnembu,
    sec_psel_vs_alt_duskelvehra, sec_psel_vs_alt_weskagholan, sec_psel_vs_alt_vezhrak,
    sec_psel_vs_alt_irbeth, sec_psel_vs_alt_orbelth, sec_psel_vs_alt_gozram, sec_psel_vs_alt_ulvent,
    sec_psel_vs_alt_volkrash, sec_psel_vs_alt_vrego, sec_psel_vs_alt_zehnupavro,
    sec_psel_vs_alt_vespryn, sec_psel_vs_alt_keshult, sec_psel_vs_alt_tevronusk,
    sec_psel_vs_alt_zirvela, sec_psel_vs_alt_hexmor, sec_psel_vs_alt_seluvra,
    sec_psel_vs_alt_okthar, sec_psel_vs_alt_zogmar, sec_psel_vs_alt_pelskor;

u32 p1_select_flags = 0;
u32 p2_select_flags = 0;
s32 p1_pos = 0, p2_pos = 2;
qxitem p1_selbox_item = {}, p2_selbox_item = {};
u8 p1_code[6] = {}, p2_code[6] = {};

s32 f_psel_initialized = 0;
// Set by the first choice. From then on START no longer brings in an absent player, and
// p_flash_text draws no prompts.
s32 f_no_joinin = 0;
s32 plyr_joining = 0;
// Both are -1 outside practice. In practice the practising player's variable holds his own number,
// so practice_p1 is 0 or practice_p2 is 1.
s32 practice_p1 = -1, practice_p2 = -1;
s32 f_name_snd_speaking = 0;

qxitem fire_wif_item = {};
qxitem psel_flames_item = {};

namespace {

qxitem p1_accept_item, p1_refuse_item, p2_accept_item, p2_refuse_item;
qxitem p1_bar_left_item, p1_bar_right_item, p2_bar_left_item, p2_bar_right_item;
qxitem psel_emblem_item;
qxitem psel_backdrop_item;

// The section goes into the high 16 bits and the entry into the low 16: art(0x14B, 75) is
// 0x014B004B. slot_of_art takes the section back out.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}
constexpr u32 A14B(u32 entry) {
    return art(0x14B, entry);
}
constexpr u32 A161(u32 entry) {
    return art(0x161, entry);
}

constexpr u32 ART_EMBLEM = A14B(0);
constexpr u32 ART_FLAMES = A14B(1);
constexpr u32 ART_BACKDROP = A14B(2);
constexpr u32 ART_JOIN_PROMPT_P1 = A14B(69); // the absent player 1's prompt, left half
constexpr u32 ART_JOIN_PROMPT_P2 = A14B(70); // the absent player 2's prompt, right half
constexpr u32 ART_BOX_P2 = A14B(75);
constexpr u32 ART_BOX_P1 = A14B(76);

} // namespace

// Indexed by player number. The rows are constant but hold pointers, so a write through a row
// changes the player's global itself.
const plyr_info plyr_info_tbl[2] = {
    {&p1_state, &p1_char, &p1_pos, &p1_select_flags, 0x2043, 0x2041, &p1_selbox_item,
     &p1_accept_item, &p1_refuse_item, SND_PSEL_CURSOR_P1, &p1_handicap, p1_code,
     {&p1_bar_left_item, &p1_bar_right_item}},
    {&p2_state, &p2_char, &p2_pos, &p2_select_flags, 0x2044, 0x2042, &p2_selbox_item,
     &p2_accept_item, &p2_refuse_item, SND_PSEL_CURSOR_P2, &p2_handicap, p2_code,
     {&p2_bar_left_item, &p2_bar_right_item}},
};

#define ALT(sec) &sec_psel_vs_alt_##sec
// Cells run row by row, three to a row: cell 7 is column 7 % 3 = 1 of the third row, at x 294 and
// y 285. psel_step_cell counts on this order. The first number is the fighter, which is not the
// cell's index, and the PLYR_NO_FIGHTER row ends the loop that draws the grid.
const char_data_row char_data_tbl[NUM_PSEL_CELLS + 1] = {
    {2, A161(2), A161(3), A14B(16), A14B(15), 7, 240, 385, ALT(yrvankazdel), art(0x8159, 0), art(0x8159, 1)},
    {20, A161(8), A161(9), A14B(42), A14B(41), 10, 294, 385, ALT(tavoshnembu), art(0x8154, 0), art(0x8154, 1)},
    {12, A14B(57), A14B(58), A14B(14), A14B(13), 4, 348, 385, ALT(duskelvehra), art(0x8155, 0), art(0x8155, 1)},
    {4, A14B(67), A14B(68), A14B(12), A14B(11), 5, 240, 335, ALT(weskagholan), art(0x8153, 0), art(0x8153, 1)},
    {0, A14B(45), A14B(46), A14B(4), A14B(3), 0, 294, 335, ALT(vezhrak), art(0x8158, 0), art(0x8158, 1)},
    {9, A161(10), A161(11), A14B(18), A14B(17), 1, 348, 335, ALT(irbeth), art(0x815A, 0), art(0x815A, 1)},
    {5, A14B(49), A14B(50), A14B(8), A14B(7), 3, 240, 285, ALT(orbelth), art(0x814C, 0), art(0x814C, 1)},
    {13, A14B(55), A14B(56), A14B(38), A14B(37), 8, 294, 285, ALT(gozram), art(0x815F, 0), art(0x815F, 1)},
    {14, A14B(61), A14B(62), A14B(24), A14B(23), 9, 348, 285, ALT(ulvent), art(0x814D, 0), art(0x814D, 1)},
    {19, A14B(47), A14B(48), A14B(20), A14B(19), 6, 240, 235, ALT(volkrash), art(0x815C, 0), art(0x815C, 1)},
    {21, A14B(59), A14B(60), A14B(26), A14B(25), 13, 294, 235, ALT(vrego), art(0x8150, 0), art(0x8150, 1)},
    {3, A161(6), A161(7), A14B(30), A14B(29), 11, 348, 235, ALT(zehnupavro), art(0x8152, 0), art(0x8152, 1)},
    {17, A161(16), A161(17), A14B(6), A14B(5), 14, 240, 185, ALT(vespryn), art(0x815D, 0), art(0x815D, 1)},
    {18, A14B(51), A14B(52), A14B(36), A14B(35), 20, 294, 185, ALT(keshult), art(0x815E, 0), art(0x815E, 1)},
    {7, A14B(65), A14B(66), A14B(40), A14B(39), 16, 348, 185, ALT(tevronusk), art(0x8160, 0), art(0x8160, 1)},
    {11, A161(0), A161(1), A14B(34), A14B(33), 18, 240, 135, ALT(zirvela), art(0x815B, 0), art(0x815B, 1)},
    {1, A161(12), A161(13), A14B(10), A14B(9), 2, 294, 135, ALT(hexmor), art(0x814F, 0), art(0x814F, 1)},
    {15, A14B(53), A14B(54), A14B(28), A14B(27), 21, 348, 135, ALT(seluvra), art(0x8151, 0), art(0x8151, 1)},
    {10, A161(4), A161(5), A14B(32), A14B(31), 12, 240, 85, ALT(okthar), art(0x8156, 0), art(0x8156, 1)},
    {16, A161(14), A161(15), A14B(44), A14B(43), 15, 294, 85, ALT(zogmar), art(0x8157, 0), art(0x8157, 1)},
    {6, A14B(63), A14B(64), A14B(22), A14B(21), 19, 348, 85, ALT(pelskor), art(0x814E, 0), art(0x814E, 1)},
    {PLYR_NO_FIGHTER, 0, 0, 0, 0, 0, -1, -1, nullptr, 0, 0},
};
#undef ALT

const misc_image_row misc_image_tbl[5] = {
    {A14B(71), 225, 324}, {A14B(72), 353, 324}, {A14B(73), 225, 68}, {A14B(74), 353, 68}, {0, 0, 0}};

// The waits grow, so the random cursor slows down before it stops. The -1 ends the loop in
// do_random_select, which makes 18 jumps.
const s32 rnd_sleep_tbl_1[19] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 10, 10, 15, 20, 30, 40, -1};

// Bit n opens fighter n whatever gp_data holds: 0x38723D opens 0, 2 to 5, 9, 12 to 14 and 19 to
// 21. The two sets below work the same way, for alternate costumes and arenas.
const u32 default_char_bits = 0x38723D;
const u32 default_alt_char_bits = 0;
const u32 default_bgnd_bits = 0x2EF3;

namespace {

const light_def psel_ambient_light = {LIGHT_AMBIENT, nullptr, 0x10, {1.0f, 1.0f, 1.0f, 1.0f}};

// Hidden fighters chosen with DOWN held on their cells.
constexpr s32 HIDDEN_CELL_A = 18, HIDDEN_FIGHTER_A = 22;
// Cells 18 and 20 are the outer two of the bottom row, where DOWN cannot move the cursor, so
// holding it is free to mean something else. Fighters 22 and 23 have no cell of their own in
// char_data_tbl.
constexpr s32 HIDDEN_CELL_B = 20, HIDDEN_FIGHTER_B = 23;

struct qxpdata_psel {
    qxhdr header;
    // Also used as a plain argument: p_name_snd_active is given a fighter number here.
    s32 player;
    s32 direction; // move processes: 0 left, 1 right, 2 up, 3 down
};

const plyr_info& row_of(s32 player) {
    return plyr_info_tbl[player ? 1 : 0];
}
u32& flags_of(s32 player) {
    return *row_of(player).select_flags;
}
bool has(s32 player, u32 bits) {
    return (flags_of(player) & bits) != 0;
}
bool either_has(u32 bits) {
    return has(0, bits) || has(1, bits);
}
u32 state_of(s32 player) {
    return *row_of(player).state;
}
bool quest() {
    return mode_of_play == MODE_QUEST;
}
bool practice() {
    return mode_of_play == MODE_PRACTICE;
}

qxpdata_psel* my_data() {
    return reinterpret_cast<qxpdata_psel*>(apdata);
}

// Process routines take no arguments, so the player and direction travel in the process's record,
// which the routine reads through my_data. If the process or its record could not be made, nothing
// is filled in and the callers carry on.
qxproc* start_psel_proc(u32 pid, s32 priority, qxproc_code code, bool big, s32 player,
                        s32 direction = 0) {
    qxhdr* data = nullptr;
    qxproc* p = big ? create_qxproc_generic_bigstack(pid, priority, code, sizeof(qxpdata_psel), &data)
                    : create_qxproc_generic_tinystack(pid, priority, code, sizeof(qxpdata_psel),
                                                      &data);
    if (p && data) {
        auto* d = reinterpret_cast<qxpdata_psel*>(data);
        d->player = player;
        d->direction = direction;
    }
    return p;
}

screen_obj* selbox_of(s32 player) {
    qxhdr* h = qxitem_get(row_of(player).selection_box);
    return h ? reinterpret_cast<screen_obj*>(h) : nullptr;
}

void place_selbox(s32 player, s32 cell) {
    if (screen_obj* box = selbox_of(player)) {
        // The offset of 5 must match the one in make_selbox, so that a moved box lands exactly
        // where a new one would.
        box->x = char_data_tbl[cell].x - 5;
        box->y = char_data_tbl[cell].y - 5;
    }
}

// Player 1's kind of box is entry 76, player 2's entry 75.
screen_obj* make_selbox(s32 kind, s32 cell) {
    return load_2d_pfxobj_xy(PSEL_ART_SLOT, kind ? OID_PSEL_BOX_P2 : OID_PSEL_BOX_P1,
                             kind ? ART_BOX_P2 : ART_BOX_P1, 0, char_data_tbl[cell].x - 5,
                             char_data_tbl[cell].y - 5);
}

// Portrait ids in char_data_tbl come from two sections that are held in different slots, so the id
// alone has to tell which slot to read.
s32 slot_of_art(u32 art_id) {
    return s32(art_id >> 16) == 0x161 ? s32(PSEL_ICONS_SLOT) : s32(PSEL_ART_SLOT);
}

// The two pictures of a portrait, the first at (x, 320) and the second below it.
void show_portrait(s32 slot, u32 oid, u32 first, u32 second, s32 x, bool mirrored) {
    const u32 flags = mirrored ? SCREEN_OBJ_MIRRORED : 0;
    load_2d_pfxobj_xy(slot, oid, first, flags, x, 320);
    if (screen_obj* b = load_2d_pfxobj_xy(slot, oid, second, flags, x, 320)) {
        // The second picture's height is known only once it is loaded, so it is made at 320 and
        // then moved down by its scaled height: 256 high at scale 1 puts it at y 64. Without a
        // raster it stays at 320.
        const s32 h = b->raster ? s32(f32(b->raster->originalHeight) * b->scale_y) : 0;
        b->y = 320 - h;
    }
}

void show_cell_portrait(s32 player) {
    const char_data_row& r = char_data_tbl[*row_of(player).cursor_cell];
    const u32 oid = player ? OID_PSEL_PORTRAIT_P2 : OID_PSEL_PORTRAIT_P1;
    // Both halves of a portrait share one id, so this removes the earlier portrait whole. The
    // costume portrait uses the same id and goes as well.
    destroy_screen_objs_oid(oid);
    show_portrait(slot_of_art(r.portrait_lower), oid, r.portrait_lower, r.portrait_upper,
                  player ? 384 : 0, player != 0);
}

void unload_fighter_art(s32 player) {
    if (player)
        unload_player2_art();
    else
        unload_player1_art();
    // The loading processes of both players share this id, so this stops a load that is waiting
    // for either of them.
    destroy_qxprocs_pid(PID_PSEL_LOAD_FILES);
}

// Both players' fighter art goes, both fighters none.
void drop_both_fighters() {
    unload_fighter_art(0);
    unload_fighter_art(1);
    p1_char = p2_char = PLYR_NO_FIGHTER;
}

// Called when leaving backwards and on the timeout. Clearing the count makes a later call do
// nothing.
void run_pending_profile_save() {
    if (game_save_loop_count > 0) {
        ck_do_profile_save(0);
        game_save_loop_count = 0;
    }
}

bool move_process_running(s32 player, u32 base) {
    return find_qxproc_pid(base + u32(player)) != nullptr;
}

bool any_vertical_move_running() {
    for (u32 pid : {PID_PSEL_MOVE_UP, PID_PSEL_MOVE_UP + 1, PID_PSEL_MOVE_DOWN, PID_PSEL_MOVE_DOWN + 1})
        if (find_qxproc_pid(pid)) return true;
    return false;
}

// Indexed by direction. The player number is added to the base, so the id after each base must be
// kept for player 2.
constexpr u32 kMoveBase[4] = {PID_PSEL_MOVE_LEFT, PID_PSEL_MOVE_RIGHT, PID_PSEL_MOVE_UP,
                              PID_PSEL_MOVE_DOWN};

// Starts a cursor move for the pressing player unless one is still under way. A press is dropped
// while his lock process lives or the same move is pending, and left and right are also dropped
// while an up or down move of either player is pending. Even a dropped press restarts the timeout.
f32 press_move(s32 direction) {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    const s32 player = psel_pressing_player();
    if (find_qxproc_pid(player ? PID_PSEL_MOVE_LOCK_P2 : PID_PSEL_MOVE_LOCK_P1)) return -1.0f;
    if (move_process_running(player, kMoveBase[direction])) return -1.0f;
    if (direction < 2 && any_vertical_move_running()) return -1.0f;
    start_psel_proc(kMoveBase[direction] + u32(player), 5, p_psel_move, true, player, direction);
    return -1.0f;
}

} // namespace

s32 is_char_locked(s32 fighter, s32 alt) {
    if (fighter < 0 || fighter > 24) return 1;
    // A fighter is open when either word has his bit, so gp_data can add to the defaults but not
    // take from them. Fighter 2 finds bit 2 of 0x38723D set and is open in any case; fighter 8
    // depends on gp_data[0]. Numbers outside 0 to 24 count as locked.
    const u32 bits = alt ? gp_data[1] | default_alt_char_bits : gp_data[0] | default_char_bits;
    return fighter < 32 && (bits >> fighter & 1) ? 0 : 1;
}

s32 is_bgnd_locked(s32 arena) {
    if (arena < 0 || arena > 25) return 1;
    return ((gp_data[2] | default_bgnd_bits) >> arena & 1) ? 0 : 1;
}

// Runs when the screen is built and again before p_pselect jumps on, so that handles and flags
// kept in globals do not carry over from one visit to the next.
void psel_init_global_vars() {
    for (const plyr_info& r : plyr_info_tbl) {
        qxitem_clear(r.selection_box);
        qxitem_clear(r.accept_button);
        qxitem_clear(r.refuse_button);
        qxitem_clear(r.profile_bar[0]);
        qxitem_clear(r.profile_bar[1]);
    }
    qxitem_clear(&psel_flames_item);
    qxitem_clear(&psel_emblem_item);
    qxitem_clear(&psel_backdrop_item);
    qxitem_clear(&fire_wif_item);
    clear_psel_bar_items();
    clear_journey_items();
    f_psel_initialized = 0;
    f_no_joinin = 0;
    f_name_snd_speaking = 0;
    f_bet_screen_active = 0;
    fight_on = 0;
    plyr_joining = 0;
}

// Steps over locked cells and goes on in the same direction: down from cell 4 with the fighter of
// cell 7 locked tries cell 10 next. The grid does not wrap, so reaching an edge gives -1 and the
// caller leaves the cursor alone. cell must be 0 to 20.
s32 psel_step_cell(s32 cell, s32 direction) {
    for (;;) {
        switch (direction) {
        case 0:
            if (cell % 3 == 0) return -1;
            --cell;
            break;
        case 1:
            if (cell % 3 == 2) return -1;
            ++cell;
            break;
        case 2:
            if (cell < 3) return -1;
            cell -= 3;
            break;
        default:
            if (cell >= 18) return -1;
            cell += 3;
            break;
        }
        if (!is_char_locked(char_data_tbl[cell].fighter, 0)) return cell;
    }
}

// Without a switch record the press counts as player 0's.
s32 psel_pressing_player() {
    const auto* sw = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    return sw && sw->player == 1 ? 1 : 0;
}

// The wait is restarted by ending the waiting process and making a new one, which sleeps the full
// time from the beginning.
void restart_psel_timeout() {
    destroy_qxprocs_pid(PID_PSEL_TIMEOUT);
    create_qxproc_generic_bigstack(PID_PSEL_TIMEOUT, PRIORITY_TOP, p_pselect_timeout,
                                   sizeof(qxpdata_generic), nullptr);
}

void ck_add_selbox(s32 player) {
    if (selbox_of(player)) return;
    if (screen_obj* box = make_selbox(player, *row_of(player).cursor_cell))
        qxitem_set(row_of(player).selection_box, &box->header);
}

// Redraws what depends on the cursors and states, so it must follow a change to either. The
// flashing prompts run in a process of their own, which is started here if it is not there, except
// in practice.
void update_header_art() {
    destroy_screen_objs_oid(OID_PSEL_HEADER);
    del_string_obj_by_id(OID_PSEL_BIO);
    if (!practice() && !find_qxproc_pid(PID_PSEL_FLASH_TEXT))
        create_qxproc_generic_tinystack(PID_PSEL_FLASH_TEXT, PRIORITY_TOP, p_flash_text,
                                        sizeof(qxpdata_generic), nullptr);
    if (p1_state == 2) {
        show_cell_portrait(0);
        // A biography is shown only while the other side is empty, and it takes that side: x 510
        // when player 1 is alone, 130 when player 2 is.
        if (p2_state == 0) update_plyr_bio(p1_pos, 510);
    }
    if (p2_state == 2) {
        show_cell_portrait(1);
        if (p1_state == 0) update_plyr_bio(p2_pos, 130);
    }
    update_profile_bars();
    // The emblem appears once both players are choosing. The item keeps later redraws from making
    // a second one.
    if (p1_state == 2 && p2_state == 2 && !qxitem_get(&psel_emblem_item)) {
        if (screen_obj* e = load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_FLAMES, ART_EMBLEM, 0, 254, 16)) {
            screen_obj_to_front(e);
            qxitem_set(&psel_emblem_item, &e->header);
        }
    }
}

f32 p_flash_text() {
    for (;;) {
        // The prompts are made afresh in each round of 30 + 15 ticks, so a change of state or of
        // f_no_joinin shows by the next round at the latest.
        destroy_screen_objs_oid(OID_PSEL_JOIN_PROMPT);
        if (!f_no_joinin) {
            if (p1_state == 0 && !has(0, SEL_NO_JOIN_PROMPT))
                load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_JOIN_PROMPT, ART_JOIN_PROMPT_P1, 0, 32, 40);
            if (p2_state == 0 && !has(1, SEL_NO_JOIN_PROMPT))
                load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_JOIN_PROMPT, ART_JOIN_PROMPT_P2, 0, 416, 40);
        }
        qxproc_sleep(30.0f);
        hide_or_show_2d_pfxobj_by_id(OID_PSEL_JOIN_PROMPT, 1);
        qxproc_sleep(15.0f);
    }
}

// Expects mode_of_play and the players' states to be set already, and keeps them except where
// practice empties one side or a finished choice is opened again. The order counts: the cursor
// cells must be set before the quest's items and the header art, which read them.
void pselect_init() {
    // 1. The choices of the last visit go, except the players' states.
    p1_select_flags = p2_select_flags = 0;
    practice_p1 = practice_p2 = -1;
    force_bgnd_num = -1;
    p1_handicap = p2_handicap = 1.0f;
    reset_psel_wager();
    psel_init_global_vars();
    for (const plyr_info& r : plyr_info_tbl)
        for (s32 i = 0; i < 6; ++i) r.code[i] = 0;
    set_background_color(0, 0, 0, 255);
    // 2. Fighters.
    if (mode_of_play == MODE_ARCADE) {
        // Arcade clears one side only: player 1's if he is absent, else player 2's. A joined
        // player thus keeps his fighter and loaded art, while the other modes clear both.
        const s32 absent = p1_state == 0 ? 0 : 1;
        unload_fighter_art(absent);
        *row_of(absent).fighter = PLYR_NO_FIGHTER;
    } else {
        drop_both_fighters();
    }
    // 3. Practice: the joined player practises.
    if (practice()) {
        p1_select_flags |= SEL_NO_JOIN_PROMPT;
        p2_select_flags |= SEL_NO_JOIN_PROMPT;
        if (p1_state != 0) {
            // Whoever is joined practises, with player 1 taking precedence. The other side is made
            // absent, because its fighter is chosen later from the same pad by practice_choose.
            practice_p1 = 0;
            p2_state = 0;
        } else {
            practice_p2 = 1;
            p1_state = 0;
        }
    }
    // 4. A choice left from an earlier visit is open again.
    for (const plyr_info& r : plyr_info_tbl)
        if (*r.state == 3) *r.state = 2;
    // 5. Art.
    load_ssf(ssf_dir_pselart);
    load_section_language(PSEL_ART_SLOT, &sec_pselart);
    for (u32 slot : {PSEL_ICONS_SLOT, PSEL_ALT_SLOT_P1, PSEL_ALT_SLOT_P1 + 1}) unload_section(slot);
    load_section_language(PSEL_ICONS_SLOT, &sec_psel_bgnd_icons);
    create_empty_world();
    // 6. Logged-in profiles.
    if (p1_profile_status == 1) {
        p1_select_flags |= SEL_HAS_PROFILE;
        start_clear_profile_proc(0);
    }
    if (p2_profile_status == 1) {
        p2_select_flags |= SEL_HAS_PROFILE;
        start_clear_profile_proc(1);
    }
    // 7.
    setup_sound_banks(3);
    init_camera();
    start_async_memcard_scan();
    for (s32 f : {0, 1, 18, 3}) load_font(f);
    // 8. The flame strip; the first one is the profile bars' reference.
    for (s32 i = 0; i < 5; ++i) {
        screen_obj* f = load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_FLAMES, ART_FLAMES, 0, 128 * i, 0);
        if (f && !qxitem_get(&psel_flames_item)) qxitem_set(&psel_flames_item, &f->header);
    }
    // 9. The grid and its decorations.
    for (const char_data_row* r = char_data_tbl; r->fighter != PLYR_NO_FIGHTER; ++r)
        load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_GRID,
                          is_char_locked(r->fighter, 0) ? r->icon_locked : r->icon_unlocked, 0, r->x,
                          r->y);
    for (const misc_image_row* m = misc_image_tbl; m->art; ++m)
        load_2d_pfxobj_xy(PSEL_ART_SLOT, OID_PSEL_GRID, m->art, 0, m->x, m->y);
    // 10. The backdrop.
    load_light(&psel_ambient_light, &ambient_light_list, nullptr);
    if (qxobj* b = load_model(ART_BACKDROP, OID_PSEL_BACKDROP)) {
        insert_fgnd_qxobj(b);
        qxitem_set(&psel_backdrop_item, &b->header);
        // The same 0x10 as in psel_ambient_light, the light loaded for this screen.
        b->light_mask = 0x10;
        b->pos = {0.0f, 0.0f, -0.75f};
        update_obj_pos(b);
        start_sobj_uv_scroll(b, 2, 0.0f, 0.008f, 0.0f, 0.0f);
        start_sobj_uv_scroll(b, 1, 0.0f, 0.0026666668f, 0.0f, 0.0f);
        RwRGBA c = quest()      ? RwRGBA{0x91, 0xE8, 0x9D, 255}
                   : practice() ? RwRGBA{0xE7, 0x8A, 0x04, 255}
                   : mode_of_play == MODE_VERSUS ? RwRGBA{0x9A, 0x50, 0xB3, 255}
                                                 : RwRGBA{0x9D, 0x91, 0xE8, 255};
        obj_set_color_for_all_materials(b, &c, 1);
    }
    if (camera_obj) {
        camera_obj->pos = {0.0f, 0.0f, 0.0f};
        // The camera stands at the origin, turned about half a turn around y, with the backdrop
        // 0.75 away from it along z.
        camera_obj->ang = {0.0f, 3.14f, 0.0f};
        update_obj_pos(camera_obj);
    }
    turn_camera_on();
    // 11. Cursor start cells.
    p1_pos = 0;
    while (p1_pos < NUM_PSEL_CELLS - 1 && is_char_locked(char_data_tbl[p1_pos].fighter, 0)) ++p1_pos;
    // The searches start from opposite ends of the top row: player 1 goes up from cell 0, player 2
    // down from cell 2. If no open cell is found they stop at 20 and 0, even though those are
    // locked.
    p2_pos = 2;
    while (p2_pos > 0 && is_char_locked(char_data_tbl[p2_pos].fighter, 0)) --p2_pos;
    // 12.
    restart_psel_timeout();
    // 13. The quest: its player's progress instead of biographies.
    if (quest()) {
        p1_select_flags |= SEL_NO_JOIN_PROMPT;
        p2_select_flags |= SEL_NO_JOIN_PROMPT;
        build_journey_items();
        // Player 2 is the quest's player only if he is choosing and player 1 is not; in every
        // other case it is player 1.
        const s32 q = p2_state == 2 && p1_state != 2 ? 1 : 0;
        flags_of(q) |= SEL_HAS_PROFILE;
        update_journey_items(char_data_tbl[*row_of(q).cursor_cell].fighter);
    }
    // 14.
    num_plyrs = 0;
    turn_controllers_on();
    update_header_art();
    // Until this is set the button routines return at once, so no press acts on cursors and art
    // that are still being built, even though the controllers are already on.
    f_psel_initialized = 1;
    // 15. Side bars.
    for (s32 p = 0; p < 2; ++p)
        if (state_of(p) == 2) make_psel_side_bars(p);
}

namespace {

// Leaving backwards (the back action) to mode select.
[[noreturn]] void leave_backwards() {
    if (quest()) save_profile(journey_data.quest_side, 2);
    // Cleared, and the controllers turned off, before the wait and the fade, so that no press can
    // choose or join while the screen is closing.
    f_psel_initialized = 0;
    turn_controllers_off();
    drop_both_fighters();
    snd_req(SND_PSEL_LEAVE);
    run_pending_profile_save();
    qxproc_sleep(30.0f);
    fade_to_black(8);
    p1_select_flags = p2_select_flags = 0;
    unload_all_but_gameart();
    gamelogic_jump(0, p_mode_select);
    // The function is declared noreturn and is called from inside p_pselect's loop, so the process
    // ends itself here and does not run on into the loop.
    qxproc_die();
}

} // namespace

f32 p_pselect() {
    qxproc_sleep(2.0f);
    pselect_init();
    snd_req(SND_PSEL_START);
    for (s32 p = 0; p < 2; ++p)
        if (state_of(p) == 2) ck_add_selbox(p);
    for (s32 p = 0; p < 2; ++p)
        if (state_of(p) != 0) ++num_plyrs;
    set_game_state(GAME_STATE_PSELECT);
    update_profile_bars();
    keep_profile_bar_refreshed();
    fade_from_black(6);
    controller_removed_check();

    // The button processes change the states while this loop sleeps. It ends when no player is in
    // state 2, whether they have chosen or are absent.
    while (p1_state == 2 || p2_state == 2) {
        for (s32 p = 0; p < 2; ++p) {
            const u32 blink = p ? PID_PSEL_BLINK_P2 : PID_PSEL_BLINK_P1;
            screen_obj* box = selbox_of(p);
            // Starts the blinking again whenever its process has gone. Once a player reaches state
            // 3 this no longer applies, which leaves his box to delayed_delete_cursor and its own
            // blink.
            if (state_of(p) == 2 && box && !find_qxproc_pid(blink))
                blink_cursor(box, blink, p ? 7 : 6, 3);
        }
        // The value is dropped; the draw only moves the random sequence on, so a random pick
        // depends on how long the players took.
        randu0(10);
        // Back is ignored while the bet screen or a code entry is open, and for a pad whose player
        // is absent.
        if (!f_bet_screen_active && f_psel_initialized && !either_has(SEL_CODE_ENTRY) && ck_pad_back() &&
            state_of(s32(menu_pad)) != 0)
            leave_backwards();
        qxproc_sleep(1.0f);
    }

    num_plyrs = (p1_state != 0 ? 1 : 0) + (p2_state != 0 ? 1 : 0);
    if (num_plyrs == 0) {
        psel_init_global_vars();
        gamelogic_jump(0, p_mode_select);
    }
    f_psel_initialized = 0;
    destroy_qxprocs_pid(PID_PSEL_TIMEOUT);
    // Lets the announcer finish a name, but for no more than 240 ticks, so the screen cannot be
    // held up by it.
    for (s32 i = 0; i < 240 && find_qxproc_pid(PID_PSEL_NAME_SND); ++i) qxproc_sleep(1.0f);

    clear_psel_arena_choice();
    fade_to_black(8);
    if (current_bet > 0) save_both_profiles(2);
    set_game_state(GAME_STATE_SWITCHING);
    qxproc_sleep(1.0f);
    for (u32 slot : {PSEL_ICONS_SLOT, PSEL_ALT_SLOT_P1, PSEL_ALT_SLOT_P1 + 1}) unload_section(slot);

    // A lone player goes to the ladder in arcade and to the journey in the quest; everything else,
    // practice included, goes straight to p_gamelogic.
    qxproc_code next = p_gamelogic;
    if (num_plyrs == 1 && mode_of_play == MODE_ARCADE) next = p_ladder_select;
    if (num_plyrs == 1 && quest()) next = p_init_journey_mode;
    psel_init_global_vars();
    gamelogic_jump(0, next);
    return -1.0f;
}

// ---- moves ----

f32 p_psel_move() {
    const s32 player = my_data()->player;
    const s32 direction = my_data()->direction;
    const bool vertical = direction >= 2;
    // The tests run from the most exclusive use of the directions down to the plain cursor. An
    // open arena bar takes both players' directions, though only its owner can page, and only
    // sideways. Bet and handicap bars come next, and a press that none of them claims reaches the
    // grid.
    if (either_has(SEL_ARENA_BAR_OPEN)) {
        if (!vertical && has(player, SEL_ARENA_BAR_OPEN)) psel_arena_page(player, direction);
        return -1.0f;
    }
    if (state_of(player) != 2 || has(player, SEL_RANDOM_RUNNING) || has(player, SEL_CODE_ENTRY))
        return -1.0f;
    if (vertical && has(player, SEL_HANDICAP_OPEN)) return -1.0f;
    // A bet needs both players' bars open. Then up and down change the amount and left and right
    // the coin; with only his own bar open, a player's up and down do nothing.
    if (vertical && has(player, SEL_BET_BAR_OPEN)) {
        if (has(player ^ 1, SEL_BET_BAR_OPEN)) adjust_bet(player, direction == 2 ? SW_LUP : SW_LDN);
        return -1.0f;
    }
    if (!vertical && has(0, SEL_BET_BAR_OPEN) && has(1, SEL_BET_BAR_OPEN)) {
        psel_change_coin(player, direction);
        return -1.0f;
    }
    if (!vertical && has(player, SEL_HANDICAP_OPEN)) {
        psel_change_handicap(player, direction);
        return -1.0f;
    }
    s32& cell = *row_of(player).cursor_cell;
    const s32 to = psel_step_cell(cell, direction);
    if (to < 0) return -1.0f;
    cell = to;
    update_header_art();
    snd_req(row_of(player).cursor_sound);
    place_selbox(player, cell);
    update_journey_items(char_data_tbl[cell].fighter);
    // The process takes the lock's id for its last 5 ticks. press_move finds that id and drops the
    // player's presses, which limits the cursor to one cell per 5 ticks.
    aproc->pid = player ? PID_PSEL_MOVE_LOCK_P2 : PID_PSEL_MOVE_LOCK_P1;
    qxproc_sleep(5.0f);
    return -1.0f;
}

f32 p_psel_lup_button() {
    return press_move(2);
}
f32 p_psel_ldn_button() {
    return press_move(3);
}
f32 p_psel_lrt_button() {
    return press_move(1);
}
f32 p_psel_llt_button() {
    return press_move(0);
}

// ---- the random pick ----

void do_random_select(s32 player) {
    // The pick runs inside the calling process and sleeps between jumps, so the flag is what keeps
    // this player's other presses from moving the cursor or choosing in the meantime.
    flags_of(player) |= SEL_RANDOM_RUNNING;
    s32& cell = *row_of(player).cursor_cell;
    for (s32 step = 0; rnd_sleep_tbl_1[step] >= 0; ++step) {
        s32 next = -1;
        // Twenty draws look for an open cell other than the current one. If they all miss, the
        // first open cell is taken, which may be the current one, and if none is open the cursor
        // stays. The draws are bounded so that a grid with a single open fighter cannot loop
        // forever.
        for (s32 tries = 0; tries < 20 && next < 0; ++tries) {
            const s32 c = randu0(NUM_PSEL_CELLS);
            if (c != cell && !is_char_locked(char_data_tbl[c].fighter, 0)) next = c;
        }
        if (next < 0)
            for (s32 c = 0; c < NUM_PSEL_CELLS && next < 0; ++c)
                if (!is_char_locked(char_data_tbl[c].fighter, 0)) next = c;
        if (next < 0) next = cell;
        snd_req(row_of(player).cursor_sound);
        cell = next;
        place_selbox(player, cell);
        update_header_art();
        // The wait comes from the next entry, so the first 8 is not used, and after the last jump,
        // where the next entry is -1, the wait is one tick.
        const s32 wait = rnd_sleep_tbl_1[step + 1];
        qxproc_sleep(wait >= 0 ? f32(wait) : 1.0f);
    }
    flags_of(player) &= ~SEL_RANDOM_RUNNING;
}

// ---- choosing ----

void set_char(s32 player, s32 pad) {
    // player is the side that gets the fighter, pad the one whose held buttons are read. They
    // differ only when a practising player picks his partner.
    f_no_joinin = 1;
    const plyr_info& r = row_of(player);
    // In practice the partner sits on the practising player's cell.
    const s32 cell = *r.cursor_cell;
    s32& fighter = *r.fighter;
    fighter = char_data_tbl[cell].fighter;
    bool hidden = false;
    if (!quest() && check_switch(pad, SW_LDN)) {
        if (cell == HIDDEN_CELL_A && !is_char_locked(HIDDEN_FIGHTER_A, 0)) {
            fighter = HIDDEN_FIGHTER_A;
            hidden = true;
        } else if (cell == HIDDEN_CELL_B && !is_char_locked(HIDDEN_FIGHTER_B, 0)) {
            fighter = HIDDEN_FIGHTER_B;
            hidden = true;
        }
    }
    // START held asks for the alternate costume. If that is locked, the choice still goes through
    // without SEL_ALT_COSTUME. The portrait is shown on the pad's side, which in practice is the
    // practising player's even when the costume is for the partner.
    if (check_switch(pad, SW_START) && !hidden) {
        if (!is_char_locked(fighter, 1)) {
            const u32 pid = pad == 0 ? PID_PSEL_ALT_P1 : PID_PSEL_ALT_P2;
            destroy_qxprocs_pid(pid);
            start_psel_proc(pid, PRIORITY_TOP, pad == 0 ? p_p1_alt_vs_char : p_p2_alt_vs_char, true,
                            player);
            snd_req(SND_PSEL_ALT_COSTUME);
            flags_of(player) |= SEL_ALT_COSTUME;
        }
    } else {
        snd_req(player ? SND_PSEL_CHOOSE_P2 : SND_PSEL_CHOOSE_P1);
    }
    destroy_qxprocs_pid(player ? PID_PSEL_CLEAR_HINT_P2 : PID_PSEL_CLEAR_HINT_P1);
    flags_of(player) &= ~SEL_CLEAR_HINT;
    update_profile_bars();
    // practice_choose sets both states itself after the partner's choice, so the partner's is left
    // alone here.
    const bool partner = practice() && player == (practice_p1 == 0 ? 1 : 0);
    if (!partner) *r.state = 3;
    // Two sides with the same fighter must not look alike. If both pick fighter 4, the later one
    // gets the flag; if one side is absent, the absent side gets it. The flag is read when the
    // fighter's files are loaded.
    if (p1_char == p2_char &&
        (p1_select_flags & SEL_MIRROR_COLOURS) == (p2_select_flags & SEL_MIRROR_COLOURS)) {
        const s32 who = p1_state == 0 ? 0 : p2_state == 0 ? 1 : player;
        flags_of(who) |= SEL_MIRROR_COLOURS;
    }
    start_psel_proc(PID_PSEL_LOAD_FILES, PRIORITY_TOP, p_start_loading_character_files, true, player);
    // The fighter goes in the record's player field.
    start_psel_proc(PID_PSEL_NAME_SND, PRIORITY_TOP, p_name_snd_active, false, fighter);
    s32 box_of = player;
    // Practice has its boxes crossed: ck_add_practice_selbox hands the practising player's first
    // box to the other side's item. The box to remove is therefore found under the opposite
    // number, after the first choice and the second alike.
    if (practice()) box_of ^= 1;
    if (box_of)
        start_psel_proc(PID_PSEL_DELETE_BOX_P2, PRIORITY_TOP, p_delayed_delete_p2_cursor, false, 1);
    else
        start_psel_proc(PID_PSEL_DELETE_BOX_P1, PRIORITY_TOP, p_delayed_delete_p1_cursor, false, 0);
}

namespace {

// In practice the practising player's second box is of the other player's kind.
void ck_add_practice_selbox(s32 practising) {
    const s32 other = practising ^ 1;
    // The old box moves to the other side's item before this side's item takes the new one. Both
    // boxes stay reachable that way, so each delayed deletion finds its own.
    screen_obj* box = make_selbox(other, *row_of(practising).cursor_cell);
    *row_of(other).selection_box = *row_of(practising).selection_box;
    if (box)
        qxitem_set(row_of(practising).selection_box, &box->header);
    else
        qxitem_clear(row_of(practising).selection_box);
}

// Runs once for each of the two fighters. The first press finds no fighter, chooses the player's
// own, and puts his state back to 2 so that p_pselect's loop goes on. The second chooses the
// partner with the same pad and sets both states to 3, which ends the loop. This relies on
// pselect_init having set both fighters to none.
void practice_choose(s32 practising) {
    const s32 other = practising ^ 1;
    *row_of(other).cursor_cell = *row_of(practising).cursor_cell;
    if (*row_of(practising).fighter == PLYR_NO_FIGHTER) {
        set_char(practising, practising);
        *row_of(practising).state = 2;
        *row_of(other).state = 0;
        destroy_qxprocs_pid(PID_PSEL_FLASH_TEXT);
        ck_add_practice_selbox(practising);
        update_header_art();
    } else {
        set_char(other, practising);
        *row_of(practising).state = 3;
        *row_of(other).state = 3;
    }
}

} // namespace

f32 p_pselect_choose() {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    const s32 player = psel_pressing_player();
    if (state_of(player) != 2 ||
        has(player, SEL_CODE_ENTRY | SEL_BET_BAR_OPEN | SEL_HANDICAP_OPEN | SEL_RANDOM_RUNNING) ||
        either_has(SEL_ARENA_BAR_OPEN))
        return -1.0f;
    // UP held on a player's top corner, cell 0 or 2, asks for a random fighter. The pick sleeps
    // until it is finished, and the code below then chooses the cell it stopped on.
    if (!quest() && *row_of(player).cursor_cell == (player ? 2 : 0) && check_switch(player, SW_LUP))
        do_random_select(player);
    // A fighter whose journey is complete cannot be chosen for the quest again; the press only
    // makes a sound.
    if (quest() && is_journey_complete(char_data_tbl[*row_of(player).cursor_cell].fighter)) {
        snd_req(SND_PSEL_JOIN);
        return -1.0f;
    }
    if (practice_p1 == 0 && player == 0) {
        practice_choose(0);
    } else if (practice_p2 == 1 && player == 1) {
        practice_choose(1);
    } else {
        set_char(player, player);
    }
    return -1.0f;
}

f32 p_psel_rdn_button() {
    if (!f_psel_initialized) return -1.0f;
    // While the bet screen is up this button accepts the bet and does not choose a fighter.
    if (f_bet_screen_active) {
        restart_psel_timeout();
        psel_accept_bet(psel_pressing_player());
        return -1.0f;
    }
    return p_pselect_choose();
}

f32 p_pselect_select_button() {
    return p_pselect_choose();
}

f32 p_psel_rlt_button() {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    if (f_bet_screen_active) ck_bet_screen_no_button(psel_pressing_player());
    return -1.0f;
}

f32 p_psel_rup_button() {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    return -1.0f;
}

f32 p_psel_rrt_button() {
    if (!f_psel_initialized) return -1.0f;
    return p_pselect_handicap();
}

// ---- joining ----

f32 p_pselect_start() {
    if (!f_psel_initialized) return -1.0f;
    // Set when a player joins. The next START press only clears it, so it does not go on to choose
    // a fighter.
    if (plyr_joining) {
        plyr_joining = 0;
        return -1.0f;
    }
    const s32 player = psel_pressing_player();
    // What START does depends on the screen: it confirms the player's own arena bar, does nothing
    // while the other player's is open, joins an absent player and chooses for one in state 2.
    if (has(player, SEL_ARENA_BAR_OPEN)) {
        psel_confirm_arena(player);
        return -1.0f;
    }
    if (has(player ^ 1, SEL_ARENA_BAR_OPEN)) return -1.0f;
    restart_psel_timeout();
    const u32 state = state_of(player);
    if (state == 0) {
        if (f_no_joinin || has(player, SEL_CODE_ENTRY | SEL_BET_BAR_OPEN | SEL_RANDOM_RUNNING) ||
            practice() || quest())
            return -1.0f;
        plyr_joining = 1;
        if (num_plyrs < 2) ++num_plyrs;
        *row_of(player).state = 2;
        // The prompt process goes before its pictures, so it cannot draw them again for a player
        // who has just joined. update_header_art then starts a new one.
        destroy_qxprocs_pid(PID_PSEL_FLASH_TEXT);
        snd_req(SND_PSEL_JOIN);
        for (u32 oid : {OID_PSEL_PROMPT, OID_PSEL_HEADER, OID_PSEL_JOIN_PROMPT}) destroy_screen_objs_oid(oid);
        del_string_obj_by_id(OID_PSEL_BIO);
        ck_add_selbox(player);
        update_header_art();
        for (s32 p = 0; p < 2; ++p)
            if (state_of(p) == 2) make_psel_side_bars(p);
        return -1.0f;
    }
    if (state == 2) return p_pselect_choose();
    return -1.0f;
}

// ---- helpers of the choice ----

namespace {

// The costume portrait on a side (0 player 1's, 1 player 2's) of the cell the player chose.
void alt_vs_char(s32 side, s32 player) {
    const s32 cell = *row_of(player).cursor_cell;
    const char_data_row& r = char_data_tbl[cell];
    const u32 slot = PSEL_ALT_SLOT_P1 + u32(side);
    // The costume section is loaded from its own container, so the container comes first. A
    // fighter without such a section loses the portrait that was there and gets no new one.
    if (r.alt_section) load_ssf(r.alt_section->home);
    unload_section(slot);
    const u32 oid = side ? OID_PSEL_PORTRAIT_P2 : OID_PSEL_PORTRAIT_P1;
    destroy_screen_objs_oid(oid);
    if (!r.alt_section) return;
    load_section(slot, r.alt_section);
    show_portrait(s32(slot), oid, r.alt_lower, r.alt_upper, side ? 384 : 0, side != 0);
    // The biography is rewritten only if the opposite side is empty, as in update_header_art.
    if (state_of(side ^ 1) == 0) {
        del_string_obj_by_id(OID_PSEL_BIO);
        update_plyr_bio(cell, side ? 130 : 510);
    }
}

void delayed_delete_cursor(s32 player) {
    const u32 blink = player ? PID_PSEL_BLINK_P2 : PID_PSEL_BLINK_P1;
    destroy_qxprocs_pid(blink);
    if (screen_obj* box = selbox_of(player)) blink_cursor(box, blink, 3, 3);
    qxproc_sleep(90.0f);
    destroy_qxprocs_pid(blink);
    // Looked up again after the sleep, since the item may hold another box, or none, after 90
    // ticks. The blink process has to end first, as it works on the same object.
    if (screen_obj* box = selbox_of(player)) destroy_screen_obj(box);
    qxitem_clear(row_of(player).selection_box);
}

} // namespace

f32 p_p1_alt_vs_char() {
    alt_vs_char(0, my_data()->player);
    return -1.0f;
}

f32 p_p2_alt_vs_char() {
    alt_vs_char(1, my_data()->player);
    return -1.0f;
}

f32 p_delayed_delete_p1_cursor() {
    delayed_delete_cursor(0);
    return -1.0f;
}

f32 p_delayed_delete_p2_cursor() {
    delayed_delete_cursor(1);
    return -1.0f;
}

f32 p_start_loading_character_files() {
    const s32 player = my_data()->player;
    qxproc_sleep(2.0f);
    // Read after the sleep, so the load follows the fighter and flags as they stand then, not as
    // they were when the process was made.
    const s32 fighter = *row_of(player).fighter;
    const s32 mirror = has(player, SEL_MIRROR_COLOURS) ? 1 : 0;
    const s32 alt = has(player, SEL_ALT_COSTUME) ? 1 : 0;
    const qx_file_info* model = get_player_section_file(fighter, mirror, alt);
    if (player)
        unload_player2_art();
    else
        unload_player1_art();
    // The player's old art has already been unloaded here, so a fighter without a model file
    // leaves the slots empty.
    if (!model) return -1.0f;
    load_ssf(model->home);
    // Player 2's slots are player 1's plus 6: 2 and 8 for the model, 3 and 9 for the shared
    // section, 7 and 13 for the animations.
    load_section_async(player ? 8 : 2, model);
    if (const qx_file_info* shared = get_player_shared_section_file(fighter))
        load_section_async(player ? 9 : 3, shared);
    load_fstyle_signs_async(player, fighter);
    load_player_anim_files_async(player ? 13 : 7, fighter, alt);
    return -1.0f;
}

f32 p_name_snd_active() {
    const s32 fighter = my_data()->player;
    s32 waited = 0;
    // Names are spoken one at a time: the flag stays up for 120 ticks after a name is requested,
    // and a second process waits for it, for at most 180 ticks. A name that did not have to wait
    // is delayed by 15 ticks instead.
    while (f_name_snd_speaking && waited < 180) {
        qxproc_sleep(1.0f);
        ++waited;
    }
    f_name_snd_speaking = 1;
    if (!waited) qxproc_sleep(15.0f);
    const plyr_table_row* row = plyr_table_row_of(fighter);
    if (row && row->announcer_sound != PLYR_NO_SOUND) snd_req(s32(row->announcer_sound));
    qxproc_sleep(120.0f);
    f_name_snd_speaking = 0;
    return -1.0f;
}

f32 p_pselect_timeout() {
    // The quest has no time limit, so the process ends at once there.
    if (quest()) return -1.0f;
    qxproc_sleep(PSEL_TIMEOUT_TICKS);
    turn_controllers_off();
    // The screen may have closed during the long sleep; then there is nothing left to leave.
    if (f_psel_initialized != 1) return -1.0f;
    drop_both_fighters();
    f_psel_initialized = 0;
    p1_state = p2_state = 0;
    // The flag must be set before pause_procs, or this process would stop along with the others.
    // The rest of the screen then stands still during the sound and the fade, and the pause is
    // lifted just before the jump.
    aproc->flags |= QXPROC_RUNS_PAUSED;
    pause_procs = 1;
    snd_req(SND_PSEL_LEAVE);
    qxproc_sleep(30.0f);
    fade_to_black(8);
    run_pending_profile_save();
    p1_select_flags = p2_select_flags = 0;
    unload_all_but_gameart();
    pause_procs = 0;
    gamelogic_jump(0, p_mode_select);
    return -1.0f;
}
