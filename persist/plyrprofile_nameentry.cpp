/*
 * Leads the player through making a profile: typing a name on a letter grid, confirming it,
 * picking an icon, then on to p_player_zavrit_entry. It also sets up the burning backdrop. The
 * screens share player_name, player_name_length, player_icon and pne_cursor, which carry the
 * choices from one to the next. While it is being typed the name holds '_' in its empty places,
 * and pne_confirm_name later turns it into an ordinary string. Going forward is a plain call after
 * the old screen is cleared; turning back is a jump to the menu or to the name entry.
 */
#include "persist/plyrprofile_nameentry.h"

#include "assets/section.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/plyrprofile_art.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

char player_name[PROFILE_NAME_BYTES] = {};
s32 player_name_length = 0;
u8 player_icon = 0;
s32 current_pne_cursor_pos = PNE_CELL_DONE;
// Shared by the letter grid and the icon screen, and null again once either is left.
screen_obj* pne_cursor = nullptr;

// Rows top to bottom: digits, A..J, K..T, U..Z with the three keys.
const pne_alpha_cell pne_alpha_data_table[NUM_PNE_ALPHA_CELLS] = {
    {46, 181, 30, 10, 9, 1, '0'},   {100, 181, 31, 11, 0, 2, '1'},   {154, 181, 32, 12, 1, 3, '2'},
    {208, 181, 33, 13, 2, 4, '3'},  {262, 181, 34, 14, 3, 5, '4'},   {316, 181, 35, 15, 4, 6, '5'},
    {370, 181, 36, 16, 5, 7, '6'},  {424, 181, 37, 17, 6, 8, '7'},   {478, 181, 37, 18, 7, 9, '8'},
    {532, 181, 38, 19, 8, 0, '9'},  {46, 130, 0, 20, 19, 11, 'A'},   {100, 130, 1, 21, 10, 12, 'B'},
    {154, 130, 2, 22, 11, 13, 'C'}, {208, 130, 3, 23, 12, 14, 'D'},  {262, 130, 4, 24, 13, 15, 'E'},
    {316, 130, 5, 25, 14, 16, 'F'}, {370, 130, 6, 26, 15, 17, 'G'},  {424, 130, 7, 27, 16, 18, 'H'},
    {478, 130, 8, 28, 17, 19, 'I'}, {532, 130, 9, 29, 18, 10, 'J'},  {46, 79, 10, 30, 29, 21, 'K'},
    {100, 79, 11, 31, 20, 22, 'L'}, {154, 79, 12, 32, 21, 23, 'M'},  {208, 79, 13, 33, 22, 24, 'N'},
    {262, 79, 14, 34, 23, 25, 'O'}, {316, 79, 15, 35, 24, 26, 'P'},  {370, 79, 16, 36, 25, 27, 'Q'},
    {424, 79, 17, 37, 26, 28, 'R'}, {478, 79, 18, 37, 27, 29, 'S'},  {532, 79, 19, 38, 28, 20, 'T'},
    {46, 29, 20, 0, 38, 31, 'U'},   {100, 29, 21, 1, 30, 32, 'V'},   {154, 29, 22, 2, 31, 33, 'W'},
    {208, 29, 23, 3, 32, 34, 'X'},  {262, 29, 24, 4, 33, 35, 'Y'},   {316, 29, 25, 5, 34, 36, 'Z'},
    {373, 35, 26, 6, 35, 37, ' '},  {452, 29, 27, 7, 36, 38, '_'},   {526, 22, 29, 9, 37, 30, 0},
};

const s32 pne_name_x_positions[PROFILE_NAME_BYTES - 1] = {178, 204, 230, 256, 282,
                                                          308, 334, 360, 386, 412};

// Three rows of eight, wrapping; each cell shows its icon's large picture (as the card boxes do).
const pne_icon_cell pne_icon_data_table[NUM_PNE_ICON_CELLS] = {
    {58, 169, 16, 8, 7, 1, 0, 0x01780034}, {124, 169, 17, 9, 0, 2, 1, 0x01780035},
    {190, 169, 18, 10, 1, 3, 2, 0x01780036}, {256, 169, 19, 11, 2, 4, 3, 0x01780037},
    {322, 169, 20, 12, 3, 5, 4, 0x01780038}, {388, 169, 21, 13, 4, 6, 5, 0x01780039},
    {454, 169, 22, 14, 5, 7, 6, 0x0178003A}, {520, 169, 23, 15, 6, 0, 7, 0x0178003B},
    {58, 103, 0, 16, 15, 9, 8, 0x0178003C}, {124, 103, 1, 17, 8, 10, 9, 0x0178003D},
    {190, 103, 2, 18, 9, 11, 10, 0x0178003F}, {256, 103, 3, 19, 10, 12, 11, 0x01780041},
    {322, 103, 4, 20, 11, 13, 12, 0x01780042}, {388, 103, 5, 21, 12, 14, 13, 0x01780043},
    {454, 103, 6, 22, 13, 15, 14, 0x01780044}, {520, 103, 7, 23, 14, 8, 15, 0x01780045},
    {58, 37, 8, 0, 23, 17, 16, 0x01780046}, {124, 37, 9, 1, 16, 18, 17, 0x01780047},
    {190, 37, 10, 2, 17, 19, 18, 0x01780040}, {256, 37, 11, 3, 18, 20, 19, 0x0178003E},
    {322, 37, 12, 4, 19, 21, 20, 0x01780033}, {388, 37, 13, 5, 20, 22, 21, 0x0178004A},
    {454, 37, 14, 6, 21, 23, 22, 0x01780048}, {520, 37, 15, 7, 22, 16, 23, 0x01780049},
};

pne_cursor_size pne_cursor_size_of(s32 cell) {
    switch (cell) {
    case PNE_CELL_SPACE: return {1.45f, 0.8f};
    case PNE_CELL_DELETE: return {1.35f, 1.05f};
    case PNE_CELL_DONE: return {1.2f, 1.25f};
    default: return {1.0f, 1.0f};
    }
}

// ---- the backdrop ----

namespace {

struct fire_flame {
    const char* texture;
    f32 rate;
    s32 first_frame;
    bool billboard;
    f32 offset; // the billboard's shift along its parent's z
    f32 sort_bias;
};
// The row number ties a flame to its sub-object and picture block, so the order is fixed: row 0
// goes with id 1 and block 0x74, row 9 with id 10 and block 0x7D. Staggered first frames and
// uneven rates keep the flames from moving in step.
constexpr fire_flame kFireFlames[10] = {
    {"fr_fire_ph_A", 0.35f, 0, false, 0.0f, -50.0f},
    {"fr_fire_ph_B", 0.45f, 2, false, 0.0f, -50.0f},
    {"fr_fire_ph_C", 0.4f, 4, false, 0.0f, -50.0f},
    {"fr_fire_ph_D", 0.35f, 6, false, 0.0f, -50.0f},
    {"fr_fire_ph_E", 0.4f, 8, false, 0.0f, -50.0f},
    {"fr_fire_ph_F", 0.45f, 10, false, 0.0f, -50.0f},
    {"fr_fire_ph_G", 0.5f, 12, false, 0.0f, -50.0f},
    {"fr_bigfire_ph_A", 0.4f, 0, true, 0.6f, -25.0f},
    {"fr_bigfire_ph_B", 0.35f, 7, true, 0.3f, 0.0f},
    {"fr_bigfire_ph_C", 0.45f, 10, true, -0.2f, -25.0f},
};
// The flames' flip-books follow the pictures in the section, one block per flame.
constexpr u32 FIRE_BLOCK_FIRST = 0x74;
constexpr u32 FIRE_MODEL = 0x02;
constexpr u32 SND_FIRE = 1131;

} // namespace

void start_fire_and_smoke_backdrop() {
    qxobj* fire = load_model_transl(ne_art(FIRE_MODEL), OID_FIRE_BACKDROP);
    if (fire) {
        insert_fgnd_qxobj(fire);
        for (s32 i = 0; i < 10; ++i) {
            const fire_flame& f = kFireFlames[i];
            qxsobj* s = obj_create_sobj_by_id(fire, u32(i + 1));
            // A missing sub-object costs only its own flame. Without a texture control the flame
            // still gets its flags and sort bias below.
            if (!s) continue;
            if (ani_texture_control* c =
                    replace_sobj_texture_with_wiff(s, ne_art(FIRE_BLOCK_FIRST + u32(i)), f.texture)) {
                set_ani_texture_framerate(c, f.rate);
                set_ani_texture_frame(c, f.first_frame);
            }
            s->render_flags |= QXSOBJ_NEVER_CULLED;
            s->sort_bias = f.sort_bias;
            if (f.billboard) {
                s->render_flags |= QXSOBJ_BILLBOARD;
                s->pos.z += f.offset;
                s->motion_flags |= QXOBJ_POS_DIRTY;
            }
        }
        fire->pos = {0.0f, 0.1f, 0.0f};
        fire->ang = {0.0f, 3.14f, 0.0f};
        fire->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        update_obj_pos(fire);
    }
    // The sound and the camera placing do not depend on the model having loaded.
    snd_req(SND_FIRE);
    if (camera_obj) {
        camera_obj->pos = {0.0f, 1.6f, 2.0f};
        update_obj_pos(camera_obj);
    }
}

// ---- the name ----

void pne_set_players_name_to_default(char name[PROFILE_NAME_BYTES], s32* length) {
    // Bounded: a long word for "PLAYER" is cut to the ten places.
    char text[PROFILE_NAME_BYTES] = {};
    // Takes the first number that matches no counted name. With PLAYER 1 and PLAYER 2 taken the
    // result is PLAYER 3, stored as PLAYER 3__ with length 8. When all 99 are taken the last one
    // stands, and p_player_name_entry then refuses it as a duplicate.
    for (s32 n = 1; n <= 99; ++n) {
        std::snprintf(text, sizeof text, "%s %d", general_text(10), n);
        if (count_all_matching_names(text) == 0) break;
    }
    const s32 len = s32(std::strlen(text));
    std::memset(name, '_', PROFILE_NAME_BYTES - 1);
    std::memcpy(name, text, size_t(len));
    name[PROFILE_NAME_BYTES - 1] = 0;
    if (length) *length = len;
}

void ck_first_button_press(s32* first, s32* length, char name[PROFILE_NAME_BYTES]) {
    // Only the first key finds the flag set: it wipes the default name so that typing starts
    // afresh, and clears the flag for the keys after it.
    if (!*first) return;
    std::memset(name, '_', PROFILE_NAME_BYTES - 1);
    name[PROFILE_NAME_BYTES - 1] = 0;
    *length = 0;
    *first = 0;
}

s32 does_name_already_exist(const char* name) {
    char cut[PROFILE_NAME_BYTES] = {};
    // Each '_' becomes a terminator, so the fillers take no part in the comparison: ANNA______ is
    // looked up as ANNA.
    for (s32 i = 0; i < PROFILE_NAME_BYTES - 1 && name[i]; ++i) cut[i] = name[i] == '_' ? 0 : name[i];
    return count_all_matching_names(cut) > 0 ? 1 : 0;
}

bool pne_type_key(s32 cell, s32* first, s32* length, char name[PROFILE_NAME_BYTES]) {
    if (cell < 0 || cell >= PNE_CELL_DONE) return false;
    if (cell == PNE_CELL_DELETE) {
        // Delete as the first key removes the whole default name. The wipe leaves length 0, which
        // the next test would refuse, so it is set to 1 and the common path brings it back to 0
        // and returns true.
        if (*first) {
            ck_first_button_press(first, length, name);
            *length = 1;
        }
        if (*length < 1) return false;
        name[--*length] = '_';
        return true;
    }
    ck_first_button_press(first, length, name);
    // Ten places are the limit. The wipe above comes first, so the first key has room even when
    // the default name is full: from PLAYER 1__ the key A gives A_________ with length 1.
    if (*length >= PROFILE_NAME_BYTES - 1) return false;
    name[(*length)++] = pne_alpha_data_table[cell].character;
    return true;
}

void pne_confirm_name(char name[PROFILE_NAME_BYTES]) {
    // With the fillers zeroed, ANNA______ reads as the plain string ANNA. No typed character is
    // lost, as '_' belongs to the delete key and is not typed into a name.
    for (s32 i = 0; i < PROFILE_NAME_BYTES - 1; ++i)
        if (name[i] == '_') name[i] = 0;
    name[PROFILE_NAME_BYTES - 1] = 0;
}

// ---- the screens ----

namespace {

constexpr u32 SND_TYPE = 1135;
constexpr u32 SND_MOVE = 1139;
constexpr u32 SND_DONE = 1143;
constexpr s32 NAME_Y = 380;
constexpr s32 NAME_FONT = 4;

void remove_oid(u32 oid) {
    destroy_screen_objs_oid(oid);
    del_string_obj_by_id(oid);
}

// Each character after two spaces, centred on its place, up to the terminator.
void draw_name(u32 oid, const char* name) {
    // The old characters go first, as each call draws the whole name again. Fillers are drawn as
    // well, on the confirmation screen too, because pne_confirm_name runs only after it.
    del_string_obj_by_id(oid);
    for (s32 i = 0; i < PROFILE_NAME_BYTES - 1 && name[i]; ++i) {
        const char text[4] = {' ', ' ', name[i], 0};
        string_center_xy(oid, NAME_FONT, text, pne_name_x_positions[i], NAME_Y);
    }
}

// The plate and band every name screen shares, over its own background pair.
void name_screen_frame(u32 left, u32 right) {
    ne_halves(OID_NAME_SCREEN, left, right, 0);
    ne_halves(OID_NAME_SCREEN, 0x31, 0x32, 238);
    ne_picture(OID_NAME_SCREEN, 0x1B, 128, 331);
    ne_picture(OID_NAME_SCREEN, 0x1C, 384, 331);
    ne_picture(OID_NAME_SCREEN, 0x2F, 192, 410);
}

void place_grid_cursor(s32 cell) {
    // Place and scale are set together, since moving off one of the larger keys has to bring the
    // scale back to 1.
    if (!pne_cursor) return;
    const pne_cursor_size size = pne_cursor_size_of(cell);
    pne_cursor->x = pne_alpha_data_table[cell].x;
    pne_cursor->y = pne_alpha_data_table[cell].y;
    pne_cursor->scale_x = size.x;
    pne_cursor->scale_y = size.y;
}

// The neighbour a move switch asks for on the profile pad (the first of them pressed), or -1.
struct move_switches {
    s32 sw[4]; // in the order looked at
    s32 dir[4]; // 0 up, 1 down, 2 left, 3 right
};
// When two switches are pressed at once the first listed wins: sideways on the letter grid, up or
// down among the icons. Both arrays are read by the same index, so an entry has to move in both.
constexpr move_switches kGridMoves = {{SW_LLT, SW_LRT, SW_LUP, SW_LDN}, {2, 3, 0, 1}};
constexpr move_switches kIconMoves = {{SW_LUP, SW_LDN, SW_LLT, SW_LRT}, {0, 1, 2, 3}};

// Works for both kinds of cell, which name their neighbours alike. The tables hold the neighbours,
// so wrapping and the uneven bottom row need no code here: right from '9' leads to '0'.
template <class Cell> s32 moved_to(const Cell& c, const move_switches& m, s32 pad) {
    for (s32 i = 0; i < 4; ++i) {
        if (!check_switch_edge(pad, m.sw[i])) continue;
        switch (m.dir[i]) {
        case 0: return c.up;
        case 1: return c.down;
        case 2: return c.left;
        default: return c.right;
        }
    }
    // Cell 0 is a real neighbour, so callers test for 0 or more and not for non-zero.
    return -1;
}

void leave_name_screens(u32 screen, u32 text) {
    fade_to_black(10);
    turn_display_off();
    remove_oid(screen);
    remove_oid(text);
    // The cursor picture went with its screen, so the pointer must not outlive it.
    pne_cursor = nullptr;
}

} // namespace

f32 p_player_name_entry() {
    enter_profile_mode_screens();
    const s32 pad = pprofile_pad == 1 ? 1 : 0;
    // The cursor starts on the done key, so one press accepts the default name.
    current_pne_cursor_pos = PNE_CELL_DONE;
    name_screen_frame(0x1E, 0x1F);
    if (get_language_index() != 0) ne_picture(OID_NAME_SCREEN, 0x1D, 384, 43);
    ne_picture(OID_NAME_SCREEN, 0x07, 45, 413);
    screen_obj* accept = ne_picture_right(OID_NAME_SCREEN, 0x08, 45, 413);
    pne_cursor = ne_picture(OID_NAME_SCREEN, 0x26, 0, 0);
    if (!pne_cursor) {
        leave_name_screens(OID_NAME_SCREEN, OID_NAME_TEXT);
        gamelogic_jump(0, p_main_profile_menu);
        return -1.0f;
    }
    place_grid_cursor(current_pne_cursor_pos);
    blink_cursor(pne_cursor, PID_PNE_CURSOR_BLINK, 12, 6);
    pne_set_players_name_to_default(player_name, &player_name_length);
    draw_name(OID_NAME_TEXT, player_name);
    turn_display_on();
    controller_removed_check();
    fade_from_black(10);
    qxproc_sleep(10.0f);
    // Set until the first key that is typed, so that the default name is replaced and not added
    // to.
    s32 first = 1;
    for (;;) {
        qxproc_sleep(1.0f);
        // Held for the whole pass: a press that comes together with a move acts on the cell the
        // cursor was on before.
        const s32 cell = current_pne_cursor_pos;
        const bool on_key = cell == PNE_CELL_DELETE || cell == PNE_CELL_DONE;
        if (accept) {
            // Delete and done have nothing to do with an empty name, the other keys with a full
            // one; the accept picture is hidden in both cases.
            const bool nothing_to_do = on_key ? player_name_length == 0
                                              : player_name_length >= PROFILE_NAME_BYTES - 1;
            if (nothing_to_do) hide_screen_obj(accept);
            else unhide_screen_obj(accept);
        }
        const s32 to = moved_to(pne_alpha_data_table[cell], kGridMoves, pad);
        if (to >= 0) {
            current_pne_cursor_pos = to;
            place_grid_cursor(to);
            snd_req(SND_MOVE);
        }
        if (check_switch_action(pad, 0)) {
            if (cell == PNE_CELL_DONE) {
                // An empty name is passed over without a sound. The card status is updated just
                // before the duplicate check, and a name already there brings a message and
                // returns to typing with the text kept.
                if (player_name_length == 0) continue;
                update_storage_status();
                if (does_name_already_exist(player_name)) {
                    mcard_msg_name_conflict();
                    continue;
                }
                snd_req(SND_DONE);
                break;
            }
            if (pne_type_key(cell, &first, &player_name_length, player_name)) {
                draw_name(OID_NAME_TEXT, player_name);
                snd_req(SND_TYPE);
            }
        } else if (check_switch_action(pad, 1)) {
            snd_req(SND_DONE);
            mcard_msg_save_cancelled();
            if (msg_save_cancelled_answer == 1) {
                leave_name_screens(OID_NAME_SCREEN, OID_NAME_TEXT);
                gamelogic_jump(0, p_main_profile_menu);
                return -1.0f;
            }
        }
    }
    qxproc_sleep(50.0f);
    leave_name_screens(OID_NAME_SCREEN, OID_NAME_TEXT);
    return p_player_name_confirmation();
}

f32 p_player_name_confirmation() {
    const s32 pad = pprofile_pad == 1 ? 1 : 0;
    name_screen_frame(0x20, 0x21);
    ne_picture(OID_NAME_SCREEN, 0x04, 142, 72);
    ne_picture(OID_NAME_SCREEN, 0x05, 398, 72);
    draw_name(OID_NAME_CONFIRM_TEXT, player_name);
    turn_display_on();
    fade_from_black(10);
    qxproc_sleep(20.0f);
    bool yes = false;
    for (;;) {
        qxproc_sleep(1.0f);
        if (check_switch_action(pad, 0)) {
            yes = true;
            break;
        }
        if (check_switch_action(pad, 1)) break;
    }
    snd_req(SND_DONE);
    qxproc_sleep(50.0f);
    leave_name_screens(OID_NAME_SCREEN, OID_NAME_CONFIRM_TEXT);
    if (!yes) {
        // The entry again from the default name; a jump keeps the stack from growing with
        // every change of mind.
        gamelogic_jump(0, p_player_name_entry);
        return -1.0f;
    }
    // Done only after a yes, since the way back starts again from the default name.
    pne_confirm_name(player_name);
    return p_player_icon_selection();
}

f32 p_player_icon_selection() {
    const s32 pad = pprofile_pad == 1 ? 1 : 0;
    ne_halves(OID_ICON_SCREEN, 0x2A, 0x2B, 0);
    ne_halves(OID_ICON_SCREEN, 0x31, 0x32, 238);
    ne_picture(OID_ICON_SCREEN, 0x2C, 128, 331);
    ne_picture(OID_ICON_SCREEN, 0x2D, 384, 331);
    ne_picture(OID_ICON_SCREEN, 0x07, 45, 413);
    ne_picture_right(OID_ICON_SCREEN, 0x08, 45, 413);
    // large_art is a full picture number, section included, so it needs no ne_art. The icons are
    // loaded before the cursor, which is brought to the front after them and so lies over them.
    for (const pne_icon_cell& c : pne_icon_data_table) {
        if (screen_obj* icon = load_2d_pfxobj_xy(PNE_ANY_SLOT, OID_ICON_SCREEN, c.large_art, 0, c.x, c.y))
            screen_obj_to_front(icon);
    }
    s32 cell = 0;
    // The cursor sits 10 pixels below its icon's values in both x and y; the moves in the loop
    // have to use the same offset.
    pne_cursor = ne_picture(OID_ICON_SCREEN, 0x29, pne_icon_data_table[0].x - 10,
                            pne_icon_data_table[0].y - 10);
    if (!pne_cursor) {
        leave_name_screens(OID_ICON_SCREEN, OID_ICON_SCREEN);
        return p_player_name_exit_point();
    }
    blink_cursor(pne_cursor, PID_PNE_CURSOR_BLINK, 12, 6);
    turn_display_on();
    fade_from_black(10);
    // Stays -1 when the player cancels, and the range test after the loop then sends control to
    // the menu.
    s32 chosen = -1;
    for (;;) {
        qxproc_sleep(1.0f);
        const s32 to = moved_to(pne_icon_data_table[cell], kIconMoves, pad);
        if (to >= 0) {
            cell = to;
            pne_cursor->x = pne_icon_data_table[cell].x - 10;
            pne_cursor->y = pne_icon_data_table[cell].y - 10;
            snd_req(SND_MOVE);
        }
        // cell has already moved by now, so a press together with a move picks the new icon,
        // unlike on the letter grid.
        if (check_switch_action(pad, 0)) {
            chosen = pne_icon_data_table[cell].icon;
            snd_req(SND_DONE);
            break;
        }
        if (check_switch_action(pad, 1)) {
            snd_req(SND_DONE);
            mcard_msg_save_cancelled();
            if (msg_save_cancelled_answer == 1) break;
        }
    }
    qxproc_sleep(50.0f);
    leave_name_screens(OID_ICON_SCREEN, OID_ICON_SCREEN);
    if (chosen < 0 || chosen >= NUM_PNE_ICON_CELLS) {
        gamelogic_jump(0, p_main_profile_menu);
        return -1.0f;
    }
    // At most 23 after the test above, so the narrowing loses nothing.
    player_icon = u8(chosen);
    return p_player_zavrit_entry();
}
