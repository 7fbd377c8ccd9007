// The trial's on-screen texts: the move message (its caption and its buttons), the progress
// text, the three backdrop boxes behind them and the countdown.
#include "frontend/journey_mode.h"

#include "frontend/text.h"
#include "fight/game.h"
#include "kernel/game_ticks.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/fonts.h"
#include "render/image.h"

#include <cstring>

// These handles are the state shared by the drawing and removal functions. An empty one makes the
// next draw create its object; a live one is updated in place, so texts can be redrawn repeatedly
// without piling up.
qxitem countdown_item;
qxitem progress_message_item;
qxitem button_list_item;
qxitem move_message_item;
// Laid out box by box: entry box * JOURNEY_BOX_QUADS + q, where quad 0 is the inside and the other
// four are the edges.
qxitem trial_backdrop_item[JOURNEY_BACKDROP_QUADS];
char journey_progress_text[64] = {};

namespace {

constexpr u32 kOidCountdown = 0x900D;
constexpr u32 kOidTexts = 0x9019;
constexpr u32 kOidBackdrop = 0x901A;
constexpr u32 kBackdropInside = 0x10054;
constexpr u32 kBackdropEdge = 0x10055;
constexpr u8 kBackdropAlpha = 165;
constexpr s32 kTextFont = 8;
constexpr s32 kButtonFont = 9;
constexpr s32 kCountdownFont = 1;
constexpr s32 kCountdownTicks = 60;

// The values index trial_backdrop_item, so they must stay consecutive from 0 and below the number
// of boxes.
enum box { BUTTONS_BOX, CAPTION_BOX, PROGRESS_BOX };

string_obj* live_text(const qxitem& item) {
    return reinterpret_cast<string_obj*>(qxitem_get(&item));
}

s32 text_width(s32 font, const char* text) {
    const pfxfont_record* r = font_table[font].record;
    // A font without a record measures 0, which makes centred and right-aligned text start at x
    // itself.
    return r ? pfxfont_get_width(&r->metrics, text) : 0;
}

// The text of item made at (x, y) with the given alignment (0 left, 1 centred, 2 right), or,
// when it already exists, given the new text and moved so that it keeps that alignment.
string_obj* place_text(qxitem* item, s32 font, const char* text, s32 x, s32 y, s32 align) {
    const s32 w = text_width(font, text);
    if (string_obj* o = live_text(*item)) {
        pfxfont_string_set(&o->string, font_table[font].record, text);
        // Recomputed from the new width: centred at 320, a 101 wide text starts at 270. Only x is
        // updated, so a different y has no effect on an existing text.
        o->x = f32(align == 1 ? x - w / 2 : align == 2 ? x - w : x);
        return o;
    }
    string_obj* o = align == 1 ? string_center_xy(kOidTexts, font, text, x, y)
                    : align == 2 ? string_right_xy(kOidTexts, font, text, x, y)
                                 : string_left_xy(kOidTexts, font, text, x, y);
    // A failed creation leaves the item empty, so the next call tries again.
    qxitem_set(item, o ? &o->header : nullptr);
    return o;
}

void remove_item(qxitem* item) {
    if (qxhdr* o = qxitem_get(item)) qxhdr_destroy(o);
    qxitem_clear(item);
}

void hide_background_box(s32 box) {
    // The quads are hidden, not destroyed, so show_background_box can reuse them.
    for (s32 q = 0; q < JOURNEY_BOX_QUADS; ++q)
        if (qxhdr* h = qxitem_get(&trial_backdrop_item[box * JOURNEY_BOX_QUADS + q]))
            hide_screen_obj(reinterpret_cast<screen_obj*>(h));
}

void size_quad(screen_obj* o, s32 x, s32 y, s32 w, s32 h) {
    o->x = x;
    o->y = y;
    // A missing raster or a zero size counts as 1, which avoids dividing by zero. Otherwise a 32
    // wide image asked to be 120 wide gets scale 3.75.
    const f32 ow = o->raster && o->raster->originalWidth ? f32(o->raster->originalWidth) : 1.0f;
    const f32 oh = o->raster && o->raster->originalHeight ? f32(o->raster->originalHeight) : 1.0f;
    o->scale_x = f32(w) / ow;
    o->scale_y = f32(h) / oh;
}

const pad_table* quest_pad_map() {
    return journey_data.quest_side == 0 ? pad1_array : pad2_array;
}

bool blank_first(const char* text) {
    // A leading space asks for text without a box. An empty string does not count as blank and
    // still gets one.
    return text[0] == ' ';
}

f32 p_finish_countdown() {
    string_obj* o = live_text(countdown_item);
    if (o) pfxfont_string_set(&o->string, font_table[kCountdownFont].record, "0");
    // The loop below compares by signed difference, so the wait still ends correctly when the tick
    // counter wraps.
    const u32 until = game_ticks_from_now(kCountdownTicks);
    while (s32(game_tick_ctr - until) < 0) qxproc_sleep(1.0f);
    remove_item(&countdown_item);
    return -1.0f;
}

} // namespace

void show_background_box(s32 box, s32 x, s32 y, s32 width, s32 height) {
    if (box < 0 || box >= JOURNEY_BACKDROP_QUADS / JOURNEY_BOX_QUADS) return;
    // For x 30, y 362, width 100 and height 34, the inside is 98 by 32 at (31, 363). The right
    // edge lies at x 130 and the bottom edge at y 396, just beyond the nominal size.
    const s32 places[JOURNEY_BOX_QUADS][4] = {{x + 1, y + 1, width - 2, height - 2},
                                              {x, y, width, 1},
                                              {x, y + height, width, 1},
                                              {x, y, 1, height},
                                              {x + width, y, 1, height}};
    for (s32 q = 0; q < JOURNEY_BOX_QUADS; ++q) {
        qxitem* item = &trial_backdrop_item[box * JOURNEY_BOX_QUADS + q];
        screen_obj* o = reinterpret_cast<screen_obj*>(qxitem_get(item));
        if (!o) {
            o = load_2d_pfxobj(0, kOidBackdrop, q == 0 ? kBackdropInside : kBackdropEdge, 0);
            qxitem_set(item, o ? &o->header : nullptr);
            if (!o) continue;
        }
        size_quad(o, places[q][0], places[q][1], places[q][2], places[q][3]);
        unhide_screen_obj(o);
        pfx_2d_obj_set_alpha(o, kBackdropAlpha);
    }
}

void journey_show_move_message() {
    const trial_record& t = trial_state;
    // Leaves anything already on screen alone: clearing the flag does not take a shown message
    // away.
    if (!t.show_move_message) return;
    if (t.move_caption) {
        char caption[PFXFONT_TEXT_MAX];
        std::strncpy(caption, t.move_caption, sizeof caption - 1);
        // strncpy writes no terminator when the source fills the space, so the last byte is set by
        // hand and longer captions are cut.
        caption[sizeof caption - 1] = 0;
        place_text(&move_message_item, kTextFont, caption, 320, 366, 1);
        if (blank_first(caption)) {
            hide_background_box(CAPTION_BOX);
        } else {
            const s32 w = text_width(kTextFont, caption);
            // Leaves 10 units on either side of the text. A 100 wide caption centred on 320 runs
            // from 270 to 370, and its box from 260 to 380.
            show_background_box(CAPTION_BOX, 310 - w / 2, 366, w + 20, 26);
        }
    } else {
        remove_item(&move_message_item);
        hide_background_box(CAPTION_BOX);
    }
    if (t.move_buttons) {
        char buttons[PFXFONT_TEXT_MAX];
        std::strncpy(buttons, t.move_buttons, sizeof buttons - 1);
        buttons[sizeof buttons - 1] = 0;
        // Rewrites the local copy in place, leaving the script's string intact for the next
        // redraw. It has to come before placing and measuring, because both must use the final
        // characters.
        rewrite_button_string(movelist_charmap, buttons, mirror_move, quest_pad_map());
        place_text(&button_list_item, kButtonFont, buttons, 600, 364, 2);
        if (blank_first(buttons)) {
            hide_background_box(BUTTONS_BOX);
        } else {
            const s32 w = text_width(kButtonFont, buttons);
            // The text ends at 600, so at width 80 it starts at 520 and the box spans 510 to 610.
            show_background_box(BUTTONS_BOX, 590 - w, 362, w + 20, 34);
        }
    } else {
        remove_item(&button_list_item);
        hide_background_box(BUTTONS_BOX);
    }
}

void journey_draw_progress() {
    const trial_record& t = trial_state;
    // Relies on progress_format having passed journey_checked_progress_format, as
    // journey_setup_onscreen_display_items ensures.
    journey_format_progress(journey_progress_text, sizeof journey_progress_text, t.progress_format,
                            t.progress_done, t.progress_total);
    place_text(&progress_message_item, kTextFont, journey_progress_text, 40, 367, 0);
    show_background_box(PROGRESS_BOX, 30, 362, text_width(kTextFont, journey_progress_text) + 20, 34);
}

void journey_remove_trial_texts() {
    // Clears the buffer along with the objects, so no old progress text remains in it. The
    // countdown is separate and stays.
    journey_progress_text[0] = 0;
    for (qxitem* i : {&progress_message_item, &move_message_item, &button_list_item}) remove_item(i);
    for (qxitem& q : trial_backdrop_item) remove_item(&q);
}

void journey_remove_countdown() {
    // The finisher goes first; left running, it would later write 0 into a new countdown's text
    // and remove it.
    destroy_qxprocs_pid(PID_JOURNEY_COUNTDOWN);
    remove_item(&countdown_item);
}

void start_countdown(s32 n, s32 x, s32 y) {
    // The buffer holds one digit and its terminator, so only 0 to 9 can be shown.
    if (n < 0 || n > 9) return;
    if (!is_font_loaded(kCountdownFont)) load_font(kCountdownFont);
    journey_remove_countdown();
    const char digit[2] = {char('0' + n), 0};
    string_obj* o = string_center_xy(kOidCountdown, kCountdownFont, digit, x, y);
    if (!o) return;
    qxitem_set(&countdown_item, &o->header);
    // Down one a second in the caller's process; the finisher then shows 0 a second more.
    if (aproc) display_numerical_change(o, x, kCountdownFont, 1, n, -n, kCountdownTicks, 1 << 30);
    // If the finisher cannot be created, nothing else would take the digit down, so it is removed
    // here.
    if (!create_qxproc_generic_tinystack(PID_JOURNEY_COUNTDOWN, PRIORITY_FIGHT_SCREEN,
                                         p_finish_countdown, sizeof(qxpdata_generic), nullptr))
        remove_item(&countdown_item);
}
