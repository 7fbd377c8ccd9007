/*
 * Draws the text that goes with the fighter grid: a biography in ordinary play, a prompt in
 * practice and mission progress in the quest. update_plyr_bio covers the first two with strings
 * under one object id. The quest keeps references instead: build_journey_items makes the items,
 * then update_journey_items replaces the count of the fighter it is given and shows or hides the
 * completion text. Building ends in check_no_more_journey_missions, which can offer a reset and
 * leave the screen. The counts come from the profile chosen by journey_data.quest_side.
 */
#include "frontend/pselect_bio.h"

#include "assets/section.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/journey_mode.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "rig/plyr.h"
#include "render/fonts.h"
#include "render/image.h"

#include <cstdio>
#include <cstring>

// Line 21 (the difficulty digit) is no title; the table covers every line read.
const u8 bio_title_line_list[PSEL_BIO_LINES] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,
                                                0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

qxitem journey_total_progress_item = {}, journey_training_progress_item = {},
       journey_character_progress_item = {}, journey_logo_item = {},
       journey_mission_complete_item_1 = {}, journey_mission_complete_item_2 = {};

namespace {

constexpr u32 ART_QUEST_EMBLEM = 0x161u << 16 | 43;
constexpr u32 ART_QUEST_DONE = 0x161u << 16 | 44;
constexpr s32 QUEST_TOTAL_MISSIONS = 218;
constexpr s32 QUEST_TRAINING_MISSIONS = 8;
constexpr s32 QUEST_FIGHTER_MISSIONS = 10;
constexpr s32 QUEST_PROGRESS_BYTES = 25; // fighters 0..23 and the training counter

// Text rows of the practice prompt.
constexpr s32 TXT_CHOOSE = 167, TXT_YOUR = 168, TXT_FIGHTER = 169, TXT_OPPONENT = 170;
constexpr s32 TXT_PRACTICE = 171, TXT_MODE = 172;
// Quest rows of oxu_string_table.
constexpr s32 OXU_ALL_MISSIONS = 10, OXU_COMPLETED = 11, OXU_ALL_DONE = 12, OXU_UNLOCK_MORE = 13,
              OXU_RESET = 14;

const u8 kMissionsDoneColour[4] = {255, 128, 128, 255};

// The table holds PSEL_BIO_LINES rows for each bio, one bio after another, so bio 1 starts at row
// PSEL_BIO_LINES.
const char* bio_line(s32 bio, s32 line) {
    return get_string_ext(pselect_lang_tbl, pselect_lang_size, bio * PSEL_BIO_LINES + line);
}

// A spacer line is stored as exactly one space.
bool blank(const char* text) {
    return std::strcmp(text, " ") == 0;
}

// Returned by reference, so the quest reset writes to the live profile and not to a copy.
plyr_profile& quest_profile() {
    return journey_data.quest_side ? p2_profile : p1_profile;
}

s32 quest_x() {
    return journey_data.quest_side == 1 ? 135 : 505;
}

string_obj* string_of(const qxitem* item) {
    return reinterpret_cast<string_obj*>(qxitem_get(item));
}

// Clearing on failure matters to show_progress, which has just destroyed the string the item
// referred to.
void keep(qxitem* item, string_obj* s) {
    if (s)
        qxitem_set(item, &s->header);
    else
        qxitem_clear(item);
}

void practice_prompt(s32 cell, s32 x) {
    const s32 f = get_language_index() == 0 && is_font_loaded(11) ? 11 : 0;
    const s32 bio = char_data_tbl[cell].bio;
    string_center_xy(OID_PSEL_BIO, f, get_string(TXT_PRACTICE), x, 385);
    string_center_xy(OID_PSEL_BIO, f, get_string(TXT_MODE), x, 362);
    string_center_xy(OID_PSEL_BIO, 1, bio_line(bio, 0), x, 317);
    string_center_xy(OID_PSEL_BIO, 1, bio_line(bio, 1), x, 291);
    string_center_xy(OID_PSEL_BIO, f, get_string(TXT_CHOOSE), x, 251);
    string_center_xy(OID_PSEL_BIO, f, get_string(TXT_YOUR), x, 225);
    const s32 practising = practice_p1 == 0 ? 0 : 1;
    const s32 own = practising ? p2_char : p1_char;
    // 24 means the practising player has no fighter yet, so the prompt asks for that first; once
    // one is chosen it asks for the opponent.
    if (own == 24)
        string_center_xy(OID_PSEL_BIO, f, get_string(TXT_FIGHTER), x, 199);
    else
        string_center_xy(OID_PSEL_BIO, is_font_loaded(11) ? 11 : 0, get_string(TXT_OPPONENT), x, 199);
}

void show_progress(qxitem* item, s32 done, s32 total, s32 x, s32 y) {
    // Fits the longest case exactly: two 11-character numbers, the slash and the terminating zero
    // make 24.
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", done, total);
    if (string_obj* old = string_of(item)) destroy_string_obj(old);
    keep(item, string_center_xy(OID_PSEL_GRID, 1, text, x, y));
}

void show_missions_done(bool shown) {
    for (qxitem* i : {&journey_mission_complete_item_1, &journey_mission_complete_item_2})
        if (string_obj* s = string_of(i)) {
            if (shown)
                unhide_string_obj(s);
            else
                hide_string_obj(s);
        }
}

} // namespace

// This adds strings and removes none, so the previous cell's OID_PSEL_BIO text has to be cleared
// before a redraw.
void update_plyr_bio(s32 cell, s32 x) {
    if (mode_of_play == MODE_QUEST || cell < 0 || cell >= NUM_PSEL_CELLS) return;
    if (mode_of_play == MODE_PRACTICE) {
        practice_prompt(cell, x);
        return;
    }
    const s32 bio = char_data_tbl[cell].bio;
    string_center_xy(OID_PSEL_BIO, 1, bio_line(bio, 0), x, 415);
    string_center_xy(OID_PSEL_BIO, 1, bio_line(bio, 1), x, 389);
    // A line of text moves y down by 15 and a spacer by 10: after text at 363 and one spacer, the
    // next text is at 363 - 15 - 10 = 338.
    s32 y = 363;
    for (s32 line = 2; line < PSEL_BIO_LINES; ++line) {
        const char* text = bio_line(bio, line);
        if (blank(text)) {
            y -= 10;
            continue;
        }
        string_obj* s = string_center_xy(OID_PSEL_BIO, 0, text, x, y);
        // Titles lose the third component of their colour, which sets them apart from the body
        // text.
        if (s && bio_title_line_list[line]) s->string.colour[2] = 0;
        y -= 15;
    }
}

// Empties the references without destroying the objects behind them.
void clear_journey_items() {
    for (qxitem* i : {&journey_total_progress_item, &journey_training_progress_item,
                      &journey_character_progress_item, &journey_logo_item,
                      &journey_mission_complete_item_1, &journey_mission_complete_item_2})
        qxitem_clear(i);
}

void build_journey_items() {
    const s32 x = quest_x();
    const plyr_profile& p = quest_profile();
    show_progress(&journey_total_progress_item, get_total_journey_progress(), QUEST_TOTAL_MISSIONS,
                  x, 149);
    show_progress(&journey_training_progress_item, p.quest_training, QUEST_TRAINING_MISSIONS, x,
                  253);
    screen_obj* logo = load_2d_pfxobj_xy(PSEL_ICONS_SLOT, OID_PSEL_GRID, ART_QUEST_EMBLEM, 0,
                                         journey_data.quest_side == 1 ? 14 : 384, 134);
    if (logo) {
        screen_obj_to_front(logo);
        qxitem_set(&journey_logo_item, &logo->header);
    }
    // The table ends at the row with fighter 24; each finished fighter gets a mark at its own grid
    // cell.
    for (const char_data_row* r = char_data_tbl; r->fighter != 24; ++r)
        if (is_journey_complete(r->fighter))
            if (screen_obj* m = load_2d_pfxobj_xy(PSEL_ICONS_SLOT, OID_PSEL_GRID, ART_QUEST_DONE, 0,
                                                  r->x, r->y))
                screen_obj_to_front(m);
    load_font(21);
    keep(&journey_mission_complete_item_1,
         string_center_xy(OID_PSEL_GRID, 21, oxu_get_string(OXU_ALL_MISSIONS), x, 109));
    keep(&journey_mission_complete_item_2,
         string_center_xy(OID_PSEL_GRID, 21, oxu_get_string(OXU_COMPLETED), x, 89));
    for (qxitem* i : {&journey_mission_complete_item_1, &journey_mission_complete_item_2})
        if (string_obj* s = string_of(i)) std::memcpy(s->string.colour, kMissionsDoneColour, 4);
    // Both strings start hidden because no fighter's count has been looked at yet;
    // update_journey_items reveals them at 10 missions.
    show_missions_done(false);
    // Done last, because it hides what is under OID_PSEL_GRID while its windows are up, and that
    // must include the items just built.
    check_no_more_journey_missions();
}

void update_journey_items(s32 fighter) {
    if (mode_of_play != MODE_QUEST) return;
    // Anything outside 0..23, such as 24 for no fighter, counts as 0 and does not index
    // quest_trials.
    const s32 done = fighter >= 0 && fighter < 24 ? quest_profile().quest_trials[fighter] : 0;
    show_progress(&journey_character_progress_item, done, QUEST_FIGHTER_MISSIONS, quest_x(), 201);
    show_missions_done(done >= QUEST_FIGHTER_MISSIONS);
}

// Returns at the first unlocked fighter with fewer than 10 missions done. Locked fighters do not
// hold the ending back but add a window of their own, and the training count is not tested. Past
// the loop, the windows are shown and the game is sent to another screen.
void check_no_more_journey_missions() {
    bool some_locked = false;
    for (const char_data_row* r = char_data_tbl; r->fighter != 24; ++r) {
        if (is_char_locked(r->fighter, 0)) {
            some_locked = true;
            continue;
        }
        if (quest_profile().quest_trials[r->fighter] < QUEST_FIGHTER_MISSIONS) return;
    }
    load_font(10);
    hide_or_show_2d_pfxobj_by_id(OID_PSEL_GRID, 1);
    hide_or_show_font_obj_by_id(OID_PSEL_GRID, 1);
    load_window_frame();
    const s32 pad = journey_data.quest_side;
    // No time-out: the windows wait for their answers.
    auto window = [pad](s32 row, u32 flags) {
        return show_text_window(oxu_get_string(row), 10, flags, -1, 0xFFFFFFFFu, pad, nullptr, 0,
                                0.15f, 0.2f, 0.7f);
    };
    window(OXU_ALL_DONE, 0x91);
    if (some_locked) window(OXU_UNLOCK_MORE, 0x11);
    // The answers to the earlier windows are ignored; accepting this one is what wipes the
    // progress.
    const bool reset = window(OXU_RESET, 0x312) == TW_ACCEPT;
    if (reset) {
        plyr_profile& p = quest_profile();
        // The last of the 25 bytes is the training counter, a separate field, so the loop covers
        // the 24 fighters and the counter is cleared after it.
        for (s32 i = 0; i < QUEST_PROGRESS_BYTES - 1; ++i) p.quest_trials[i] = 0;
        p.quest_training = 0;
    }
    // Saved whichever answer was given, and after the counters are cleared so that a reset is part
    // of what is saved.
    save_profile(journey_data.quest_side, 2);
    hide_or_show_2d_pfxobj_by_id(OID_PSEL_GRID, 0);
    hide_or_show_font_obj_by_id(OID_PSEL_GRID, 0);
    psel_init_global_vars();
    // After a reset the quest starts again from its own init with the other sections unloaded; a
    // refusal goes back to mode select with the progress kept.
    if (reset) {
        unload_all_but_gameart();
        gamelogic_jump(0, p_init_journey_mode);
    } else {
        gamelogic_jump(0, p_mode_select);
    }
}
