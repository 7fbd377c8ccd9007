/*
 * Draws the pause menus as overlay pictures and carries out their rows. The display routines make
 * whatever picture is missing and keep it in a qxitem, so later frames find it instead of loading
 * it again. An exit that needs a yes goes through handle_quitmatch, which asks on one press and
 * takes the answer in a later call. leave_match then starts a process that runs although the game
 * is paused, saves the profiles, removes the pictures and jumps to the next screen.
 * init_pause_menu has to run before the first draw, because it forgets the old handles.
 */
#include "frontend/menu_pause.h"

#include "assets/section.h"
#include "fight/game.h"
#include "frontend/controller.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/movelist.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

qxitem pause_menu_fadebox_item = {};
qxitem pause_menu_bgnd_item = {};
qxitem pause_menu_cursor_item = {};
qxitem quitmatch_bkdrop_item = {};
qxitem save_profile_sticker_item = {};
qxitem disable_pselect_sticker_item = {};

// The flags are read together: ask 0 means no question, ask 1 with do 0 waits for an answer, and
// both at 1 mean yes was given and further input is ignored.
u32 f_ask_quitmatch = 0;
u32 f_do_quitmatch = 0;
// Chooses the quest's backdrop and keeps the wager warning away.
u32 f_ask_quitjourney = 0;

namespace {

constexpr s32 ANY_SLOT = 18;
constexpr s32 QUEST_ART_SLOT = 14;
constexpr u32 QUEST_QUIT_BKDROP = 0x2BD001A;
constexpr u32 QUEST_SAVE_STICKER = 0x2BD001B;
constexpr u32 QUEST_PSELECT_STICKER = 0x2BD001C;
constexpr u32 SLOT_SCREEN_ART = 15;
constexpr s32 PRIORITY_LEAVING = 27;

constexpr u32 SND_CHOOSE = 464;
constexpr u32 SND_BACK = 466;
constexpr u32 SND_REFUSED = 467;

constexpr s32 BGND_X = 192, BGND_Y = 197;
constexpr u8 FADE_BOX_ALPHA = 165;
constexpr u8 PSELECT_DIM_ALPHA = 195;
// The wager warning (general texts 145 and 146) under the question.
constexpr s32 WARNING_FIRST_ROW = 145;
constexpr s32 WARNING_DX = 128, WARNING_DY1 = 72, WARNING_DY2 = 57;

// The wager warning's two lines; they go with the question's backdrop.
qxitem wager_warning_items[2] = {};

screen_obj* live_screen(const qxitem& item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(&item));
}

// The object of item, made in the message overlay when it is missing (0 when the picture is).
screen_obj* overlay_picture(qxitem* item, s32 slot, u32 oid, u32 art, s32 x, s32 y) {
    // A live object comes back untouched, so x and y count only when it is made; place_cursor
    // therefore moves the cursor itself. A picture that failed to load is tried again on the next
    // call.
    if (screen_obj* obj = live_screen(*item)) return obj;
    screen_obj* obj = load_2d_pfxobj_xy(slot, oid, art, 0, x, y);
    qxitem_set(item, obj ? &obj->header : nullptr);
    if (obj) move_screen_obj_to_msg_list(obj);
    return obj;
}

void stretch(screen_obj* obj, f32 sx, f32 sy, u8 alpha) {
    // overlay_picture may return null, and its result is passed straight in here.
    if (!obj) return;
    obj->scale_x = sx;
    obj->scale_y = sy;
    pfx_2d_obj_set_alpha(obj, alpha);
}

void destroy_item(qxitem* item) {
    if (qxhdr* obj = qxitem_get(item)) qxhdr_destroy(obj);
    qxitem_clear(item);
}

void remove_wager_warning() {
    for (qxitem& line : wager_warning_items) destroy_item(&line);
    // The backdrop has the same id as the warning lines, so callers destroy its item before coming
    // here.
    del_msg_by_id(OID_QUIT_QUESTION);
}

void show_wager_warning() {
    for (s32 i = 0; i < 2; ++i) {
        if (qxitem_get(&wager_warning_items[i])) continue;
        // Both lines are centred on x 192 + 128 = 320; text 145 is at y 197 + 72 = 269 and text
        // 146 at 197 + 57 = 254.
        const s32 y = BGND_Y + (i == 0 ? WARNING_DY1 : WARNING_DY2);
        string_obj* line = string_center_xy(OID_QUIT_QUESTION, 0, get_string(WARNING_FIRST_ROW + i),
                                            BGND_X + WARNING_DX, y);
        qxitem_set(&wager_warning_items[i], line ? &line->header : nullptr);
        if (line) move_string_obj_to_msg_list(line);
    }
}

// The cursor is hidden rather than destroyed, so it returns in place when the question is answered
// no.
void set_cursor_shown(bool shown) {
    if (screen_obj* cursor = live_screen(pause_menu_cursor_item)) {
        if (shown)
            unhide_screen_obj(cursor);
        else
            hide_screen_obj(cursor);
    }
}

bool quest_mode() {
    return mode_of_play == MODE_QUEST;
}

u32 player_state(s32 player) {
    return player == 0 ? p1_state : p2_state;
}

// The accept action of the pause rows: a new A or START of player 0, else player 1, whose
// state is not 4 (the quest's simulated pad), with selection on; the player becomes menu_pad.
bool pause_accept() {
    if (f_disable_menu_selecting) return false;
    for (s32 player = 0; player < 2; ++player) {
        // State 0 is not skipped, so a player who is not playing can accept a row; start_resumes
        // does skip that state.
        if (player_state(player) == 4) continue;
        if (!check_switch_action(player, 0)) continue;
        menu_pad = u32(player);
        return true;
    }
    return false;
}

void resume_game() {
    pop_menu();
    menu_delay = 30;
    // pop_menu ends the pause only when the stack becomes empty; this ends it with menus left too.
    pause_procs = 0;
    delete_pause_menu();
    update_controller_settings();
    // Uses up the accept press of the player who opened the menu, so that it is not read again by
    // the running game.
    eat_switch_action(s32(pause_pad), 0);
}

// START on a row other than CONTINUE resumes the game, unless the quit question is up (there it
// is a yes).
bool start_resumes() {
    if (f_ask_quitmatch) return false;
    for (s32 player = 0; player < 2; ++player) {
        const u32 state = player_state(player);
        if (state == 0 || state == 4 || !check_switch_edge(player, SW_START)) continue;
        menu_pad = u32(player);
        resume_game();
        return true;
    }
    return false;
}

void clear_wins_in_a_row() {
    p1_wins_in_a_row = p2_wins_in_a_row = 0;
}

// The leaving process, kept running while the game is paused; without one the switch is made
// at once.
void leave_match(qxproc_code leaving, qxproc_code screen) {
    qxproc* proc = create_qxproc_generic_bigstack(PID_FADE_TO_MENU, PRIORITY_LEAVING, leaving, 0,
                                                  nullptr);
    if (!proc) {
        // Does here what the leaving process ends with, popping the menu, ending the pause and
        // jumping, but without the profile save.
        clear_wins_in_a_row();
        pop_menu();
        pause_procs = 0;
        gamelogic_jump(0, screen);
        return;
    }
    // Needed because pause_procs is set just below; without the flag the new process would be held
    // up by the very pause it has to end.
    proc->flags |= QXPROC_RUNS_PAUSED;
    snd_req(SND_CHOOSE);
    pause_procs = 1;
}

void leave_for_pselect() {
    reset_camera_paths();
    leave_match(p_fade_to_pselect_proc, p_pselect);
    // leave_match clears the win counts only when it gets no process, so they are cleared here for
    // both cases. The exit to mode select has no such line.
    clear_wins_in_a_row();
}

void draw_quit_backdrop(u32 art) {
    if (!f_ask_quitmatch) return;
    // The quest's question has its own picture in its own slot and ignores art.
    if (f_ask_quitjourney)
        overlay_picture(&quitmatch_bkdrop_item, QUEST_ART_SLOT, OID_QUIT_QUESTION, QUEST_QUIT_BKDROP,
                        BGND_X, BGND_Y);
    else
        overlay_picture(&quitmatch_bkdrop_item, ANY_SLOT, OID_QUIT_QUESTION, art, BGND_X, BGND_Y);
}

void draw_fade_box() {
    // The box is stretched once, when it is made; later rows and frames stop here.
    if (qxitem_get(&pause_menu_fadebox_item)) return;
    stretch(overlay_picture(&pause_menu_fadebox_item, ANY_SLOT, OID_PAUSE_FADE_BOX,
                            ART_PAUSE_FADE_BOX, -50, -50),
            50.0f, 40.0f, FADE_BOX_ALPHA);
}

void place_cursor(s32 x, s32 y, s32 selected) {
    screen_obj* cursor = overlay_picture(&pause_menu_cursor_item, ANY_SLOT, OID_PAUSE_MENU,
                                         ART_PAUSE_CURSOR, x, y);
    // Called for each row, but only the selected one moves the cursor. With the pause cursor on
    // row 2, the object is made at y 285 by row 0 and then moved to 235.
    if (cursor && selected) {
        cursor->x = x;
        cursor->y = y;
    }
    // Repeated for each row drawn, so a cursor made while the question is up is hidden as well.
    if (f_ask_quitmatch) set_cursor_shown(false);
}

} // namespace

// Handles are cleared, not destroyed: pictures still on screen must be removed with
// delete_pause_menu first.
void init_pause_menu() {
    // The leaving fade's box is not cleared here: a fade of the fight may own it right now.
    for (qxitem* item : {&pause_menu_fadebox_item, &pause_menu_bgnd_item, &pause_menu_cursor_item,
                         &quitmatch_bkdrop_item, &save_profile_sticker_item,
                         &disable_pselect_sticker_item})
        qxitem_clear(item);
    for (qxitem& line : wager_warning_items) qxitem_clear(&line);
    pause_procs = 1;
    load_font(4);
    load_font(3);
    // Without this reset a question answered yes in an earlier pause would stay answered, and
    // handle_quitmatch would return 0 to each later press.
    f_ask_quitmatch = f_do_quitmatch = f_ask_quitjourney = 0;
    menu_selection_on();
    update_controller_settings();
    turn_all_rumble_motors_off();
}

// Unlike init_pause_menu this also takes fade_box_item, the box made by do_profile_save, so the
// leaving processes call it just before they jump.
void delete_pause_menu() {
    del_string_obj_by_id(OID_MENU_TEXT);
    for (qxitem* item : {&pause_menu_fadebox_item, &pause_menu_bgnd_item, &pause_menu_cursor_item,
                         &quitmatch_bkdrop_item, &save_profile_sticker_item,
                         &disable_pselect_sticker_item, &fade_box_item})
        destroy_item(item);
    remove_wager_warning();
}

void main_menu_disp(const char*, s32 x, s32 y, s32 selected, s32) {
    draw_fade_box();
    overlay_picture(&pause_menu_bgnd_item, ANY_SLOT, OID_PAUSE_MENU, ART_PAUSE_BGND, BGND_X, BGND_Y);
    if (quest_mode()) {
        // One item serves two pictures: outside the introduction it holds the player select
        // sticker, and inside it a stretched fade box that dims that row until the first training
        // is complete.
        if (game_state != GAME_STATE_QUEST_INTRO) {
            overlay_picture(&disable_pselect_sticker_item, QUEST_ART_SLOT, OID_QUEST_STICKERS,
                            QUEST_PSELECT_STICKER, 192, 236);
        } else {
            overlay_picture(&save_profile_sticker_item, QUEST_ART_SLOT, OID_QUEST_STICKERS,
                            QUEST_SAVE_STICKER, 192, 268);
            // The handle is tested first so that the box is stretched only when it is made.
            if (!is_initial_journey_training_complete() && !qxitem_get(&disable_pselect_sticker_item))
                stretch(overlay_picture(&disable_pselect_sticker_item, ANY_SLOT, OID_QUEST_STICKERS,
                                        ART_PAUSE_FADE_BOX, 238, 240),
                        10.0f, 1.375f, PSELECT_DIM_ALPHA);
        }
    }
    place_cursor(x, y, selected);
    draw_quit_backdrop(ART_QUIT_BKDROP);
    // A bet of 0 shows no warning, and neither does the quest's question.
    if (f_ask_quitmatch && !f_ask_quitjourney && current_bet > 0) show_wager_warning();
}

void hgv_menu_disp(const char*, s32 x, s32 y, s32 selected, s32) {
    draw_fade_box();
    overlay_picture(&pause_menu_bgnd_item, ANY_SLOT, OID_PAUSE_MENU, ART_MINIGAME_PAUSE_BGND,
                    BGND_X, BGND_Y);
    // Both rows sit 50 below their table position: 285 and 260 become 235 and 210.
    place_cursor(x, y - 50, selected);
    draw_quit_backdrop(ART_MINIGAME_QUIT_BKDROP);
}

void menu_continue_ctrl(s32) {
    // Only the player who opened the pause can use CONTINUE; the other rows take either player
    // through start_resumes and pause_accept.
    if (!check_switch_action(s32(pause_pad), 0)) return;
    resume_game();
}

// Called each frame by the selected row's control. The first accept raises the question and
// returns 0; a later call returns 1 once, on the yes.
s32 handle_quitmatch(s32 ask_quest) {
    if (!f_ask_quitmatch) {
        if (!pause_accept()) return 0;
        snd_req(SND_CHOOSE);
        f_ask_quitmatch = 1;
        f_do_quitmatch = 0;
        f_ask_quitjourney = ask_quest ? 1 : 0;
        // With selection off the cursor cannot move, so the question stays with the row that asked
        // it and the same control receives the answer.
        menu_selection_off();
        set_cursor_shown(false);
        return 0;
    }
    // After a yes the menu can stay on the stack during the fade and this control keeps being
    // called; returning 0 prevents a second leaving process.
    if (f_do_quitmatch) return 0;
    // Only the player who raised the question can answer it.
    const s32 player = s32(menu_pad);
    if (check_switch_action(player, 0)) {
        f_do_quitmatch = 1;
        return 1;
    }
    if (check_switch_action(player, 1)) {
        snd_req(SND_BACK);
        // A no puts everything back as before the question: lock, flags and cursor, with the
        // backdrop and warning removed.
        menu_selection_on();
        f_ask_quitmatch = f_do_quitmatch = f_ask_quitjourney = 0;
        set_cursor_shown(true);
        destroy_item(&quitmatch_bkdrop_item);
        remove_wager_warning();
    }
    return 0;
}

void main_menu_goto_modeselect_ctrl(s32) {
    // Comes first because START also counts as an accept: otherwise a START meant to resume would
    // raise the question.
    if (start_resumes()) return;
    if (!quest_mode()) unload_section(SLOT_SCREEN_ART);
    if (!handle_quitmatch(quest_mode() ? 1 : 0)) return;
    // Leaving from either mini-game clears the marks of both.
    if (game_state == GAME_STATE_STRENGTH_TEST || game_state == GAME_STATE_SHELL_GAME)
        hagvorn_game = lirvask_game = 0;
    reset_camera_paths();
    snd_req(SND_CHOOSE);
    leave_match(p_fade_to_mode_select_proc, p_mode_select);
}

// Has three outcomes. Outside the quest a yes leads to player select. In the quest introduction it
// leaves without a question, but only after the first training. In a quest fight a yes stays in
// the fight and restarts the trial.
void main_menu_goto_pselect_ctrl(s32) {
    if (start_resumes()) return;
    if (!quest_mode()) {
        unload_section(SLOT_SCREEN_ART);
        if (handle_quitmatch(0)) leave_for_pselect();
        return;
    }
    if (game_state == GAME_STATE_QUEST_INTRO) {
        if (!pause_accept()) return;
        if (is_initial_journey_training_complete())
            leave_for_pselect();
        else
            snd_req(SND_REFUSED);
        return;
    }
    // With no fight running there is no trial to restart, so an accept only gets the refusal
    // sound.
    if (!fight_on) {
        if (pause_accept()) snd_req(SND_REFUSED);
        return;
    }
    if (!handle_quitmatch(1)) return;
    // The fight loop restarts the trial.
    journey_data.trial_result = 1;
    snd_req(SND_CHOOSE);
    pop_menu();
    delete_pause_menu();
    // Uses up the A press that may have answered yes, so the restarted trial does not read it as a
    // move.
    eat_switch_edge(s32(pause_pad), SW_RDN);
}

void main_menu_movelist_profile_ctrl(s32) {
    if (start_resumes() || !pause_accept()) return;
    snd_req(SND_CHOOSE);
    pop_menu();
    delete_pause_menu();
    // In the introduction this row saves the profile instead of showing the move list, and the
    // game runs on because the pop ended the pause.
    if (game_state == GAME_STATE_QUEST_INTRO) {
        journey_save_profile();
        return;
    }
    // pop_menu has just cleared this if the stack is empty; setting it again keeps the game frozen
    // behind the move list.
    pause_procs = 1;
    show_movelist(s32(menu_pad));
}

void do_profile_save() {
    fade_to_black_msg(12);
    // Popping now stops the row controls while the save and its messages run.
    pop_menu();
    if (screen_obj* box = load_2d_pfxobj_xy(ANY_SLOT, OID_PAUSE_FADE_BOX, ART_PAUSE_FADE_BOX, 0,
                                            -50, -50)) {
        // Taken out of the list it was loaded into before it joins the fade objects.
        pull_screen_obj(box);
        box->scale_x = 50.0f;
        box->scale_y = 40.0f;
        insert_fade_obj(box);
        // Recorded so that delete_pause_menu can destroy the box when the save is over.
        qxitem_set(&fade_box_item, &box->header);
    }
    // The pop above may have ended the pause, so it is set again before the save.
    pause_procs = 1;
    save_both_profiles(2);
}

f32 p_fade_to_mode_select_proc() {
    do_profile_save();
    // do_profile_save has already popped one menu; with an empty stack this removes nothing.
    pop_menu();
    delete_pause_menu();
    // Must be cleared before the jump, or the next screen would begin with its processes paused.
    pause_procs = 0;
    gamelogic_jump(0, p_mode_select);
    return -1.0f;
}

f32 p_fade_to_pselect_proc() {
    do_profile_save();
    // Apart from the target screen, this reset is the only difference from
    // p_fade_to_mode_select_proc.
    game_save_loop_count = 0;
    pop_menu();
    delete_pause_menu();
    pause_procs = 0;
    gamelogic_jump(0, p_pselect);
    return -1.0f;
}
