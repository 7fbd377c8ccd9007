/*
 * Shows a text window in a process of its own while the calling process waits for the answer.
 * show_text_window fills the window's data, publishes it in text_pdata and sleeps tick by tick;
 * p_show_text_window lays out the lines, places buttons and frame, plays the entrance, takes the
 * answer and cleans up. The answer comes back through text_window_state. The data pointer, state,
 * frame pieces and buttons are globals, so only one window can be up at a time. load_window_frame
 * has to run before a framed window for its pieces to appear.
 */
#include "frontend/textwindow.h"

#include "frontend/controller.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cstring>

// keep_window_line receives nothing but the line, so it reads the window's colour through this
// pointer. The window process clears it before it dies.
text_window_data* text_pdata = nullptr;
s32 text_window_state = TW_NO_ANSWER;
qxitem window_frame[WINDOW_FRAME_PIECES] = {};
qxitem ok_button = {}, try_again_button = {}, return_button = {}, reset_button = {},
       cancel_button = {};

namespace {

constexpr s32 GAME_STATE_TEXT_WINDOW = 10;
constexpr u32 ANSWER_SOUND = 1380;
constexpr s32 ENTRANCE_TICKS = 30;
constexpr u32 FRAME_ART_FIRST = 0x1004A; // game art entries 74..82, in the pieces' order
constexpr s32 GAME_ART_SLOT = 0;

// Ties a flag to its button object, art and side. set_prompt_items and destroy_buttons walk the
// same table, so a new button needs a row there, and its flag in one of wait_for_answer's masks.
struct prompt_button {
    qxitem* item;
    u32 flag;
    s32 slot;
    u32 art;
    bool right_aligned;
};
// Slot 18 finds the section wherever it is loaded.
const prompt_button prompt_buttons[] = {
    {&ok_button, TW_OK, GAME_ART_SLOT, 0x10053, true},
    {&try_again_button, TW_TRY_AGAIN, 14, 0x2BD0018, true},
    {&return_button, TW_RETURN, 14, 0x2BD0019, false},
    {&reset_button, TW_RESET, 18, 0x160012D, true},
    {&cancel_button, TW_CANCEL, 18, 0x160012E, false},
};

screen_obj* live_screen_obj(const qxitem& item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(&item));
}

s32 line_height(s32 font) {
    // A font outside the table or not loaded gives height 0 instead of a read through a bad
    // record.
    const pfxfont_record* record = font >= 0 && font < FONT_TABLE_SIZE ? font_table[font].record
                                                                       : nullptr;
    return record ? s32(record->metrics.line_height) : 0;
}

// The lines belong to the window process and wear its colour.
void keep_window_line(string_obj* line) {
    if (text_pdata) {
        // The colour is packed with red in the top byte and alpha in the lowest: 0xFF8000C0
        // becomes 255, 128, 0, 192.
        const u32 c = text_pdata->colour;
        line->string.colour[0] = u8(c >> 24);
        line->string.colour[1] = u8(c >> 16);
        line->string.colour[2] = u8(c >> 8);
        line->string.colour[3] = u8(c);
    }
    if (aproc) qx_insert(&line->header, &aproc->owned_list);
}

void move_window(const text_window_data* w, s32 dx) {
    pfx_2d_font_offset_position_by_id(OID_TEXT_WINDOW_LINE, dx, 0);
    // The prompt buttons carry the frame's object id too, so they move with the frame, and fade
    // with it in set_window_alpha.
    if (w->flags & TW_FRAMED) pfx_2d_obj_offset_position_by_id(OID_TEXT_WINDOW_FRAME, dx, 0);
}

void set_window_alpha(const text_window_data* w, s32 alpha) {
    pfx_2d_font_set_alpha_by_id(OID_TEXT_WINDOW_LINE, u8(alpha));
    if (w->flags & TW_FRAMED) pfx_2d_obj_set_alpha_by_id(OID_TEXT_WINDOW_FRAME, u8(alpha));
}

// The window starts distance pixels away (dir -1 to the left of its place) and comes back in
// 30 steps; a distance under 30 still moves a pixel a tick, and the last step lands exactly.
void slide_in(const text_window_data* w, s32 distance, s32 dir) {
    if (distance <= 0) return;
    // The window is moved away before the first sleep, so it is not seen at its final place first.
    move_window(w, dir * distance);
    // The division drops the remainder, which adds steps: a distance of 100 gives 33 moves of 3
    // and a last one of 1.
    const s32 step = std::max(distance / ENTRANCE_TICKS, 1);
    for (s32 left = distance; left > 0;) {
        qxproc_sleep(1.0f);
        const s32 move = std::min(step, left);
        move_window(w, -dir * move);
        left -= move;
    }
}

// From 0 up to the colour's alpha by a thirtieth a tick (at least 1), ending exactly on it.
void fade_in(const text_window_data* w) {
    const s32 target = s32(w->colour & 0xFF);
    const s32 step = std::max(target / ENTRANCE_TICKS, 1);
    for (s32 alpha = 0; alpha < target;) {
        set_window_alpha(w, alpha);
        qxproc_sleep(1.0f);
        alpha += step;
        // Jumps to the target once less than a full step remains. For 255 the step is 8: after 240
        // comes 248, which is above 247, so alpha becomes 255 and the loop ends.
        if (alpha > target - step) alpha = target;
    }
    set_window_alpha(w, target);
}

s32 wait_for_answer(text_window_data* w) {
    for (;;) {
        qxproc_sleep(1.0f);
        // While a memory-card message is up, neither the switches nor the countdown are looked at,
        // so the window's time stands still.
        if (mcard_msg_active) continue;
        s32 answer = TW_NO_ANSWER;
        if ((w->flags & (TW_OK | TW_TRY_AGAIN | TW_RESET)) && check_switch_edge(w->player, SW_RDN))
            answer = TW_ACCEPT;
        else if ((w->flags & (TW_CANCEL | TW_RETURN)) && check_switch_edge(w->player, SW_RLT))
            answer = TW_BACK;
        if (answer != TW_NO_ANSWER) snd_req(ANSWER_SOUND);
        if (w->ticks_left > 0) --w->ticks_left;
        // A positive count times out on the tick it reaches 0, replacing an answer given on that
        // same tick; a count of 0 times out on the first pass, and a negative one does not run
        // out.
        if (w->ticks_left == 0) answer = TW_TIMED_OUT;
        if (answer != TW_NO_ANSWER) return answer;
    }
}

void destroy_buttons() {
    for (const prompt_button& b : prompt_buttons) {
        if (screen_obj* obj = live_screen_obj(*b.item)) destroy_screen_obj(obj);
        *b.item = {};
    }
}

} // namespace

// y grows upward here, so further lines lie at smaller y. For x 100, y 300, width 200, two lines
// and h 20, top is 323 and bottom 250; the stretched pieces start at 88 and 253 and span 227 and
// 70, ending exactly at right (315) and top (323). Changing one of the offsets means changing the
// matching span.
void window_frame_layout(s32 x, s32 y, s32 width, s32 lines, s32 h,
                         window_frame_piece_place out[WINDOW_FRAME_PIECES]) {
    const s32 top = y + h + 3;
    const s32 bottom = y - lines * h - h / 2;
    // The stretched pieces reach the far corners exactly: a whole number of tiles would leave
    // a gap of up to 15 pixels through the frame (and through the first line).
    const s32 across = width + 27;
    const s32 upward = lines * h + h + h / 2;
    const s32 t = WINDOW_FRAME_TILE;
    const s32 left = x - 15, inner = x - 12, right = x + width + 15;
    const window_frame_piece_place places[WINDOW_FRAME_PIECES] = {
        {left, top, t, t},             {inner, top, across, t},           {right, top, t, t},
        {left, bottom + 3, t, upward}, {inner, bottom + 3, across, upward}, {right, bottom + 3, t, upward},
        {left, bottom, t, t},          {inner, bottom, across, t},        {right, bottom, t, t},
    };
    std::copy(std::begin(places), std::end(places), out);
}

void load_window_frame() {
    for (s32 i = 0; i < WINDOW_FRAME_PIECES; ++i) {
        screen_obj* obj = load_2d_pfxobj(GAME_ART_SLOT, OID_TEXT_WINDOW_FRAME,
                                         FRAME_ART_FIRST + u32(i), 0);
        // Pieces are loaded once and stay hidden until a framed window places them. A failed load
        // leaves an empty item, which the later loops skip.
        if (obj) hide_screen_obj(obj);
        qxitem_set(&window_frame[i], obj ? &obj->header : nullptr);
    }
}

void create_string_objects(text_window_data* w) {
    // The line count stored here positions both the buttons and the frame, so this has to come
    // before set_prompt_items and plot_and_show_window_frame.
    w->lines = lay_out_paragraph(w->text, w->font, w->x, w->y, w->width, line_height(w->font),
                                 OID_TEXT_WINDOW_LINE, keep_window_line);
}

void set_prompt_items(text_window_data* w) {
    // Just under the last line: y 300 with two lines of 20 gives 252.
    const s32 y = w->y - w->lines * line_height(w->font) - 8;
    for (const prompt_button& b : prompt_buttons) {
        if (!(w->flags & b.flag)) continue;
        screen_obj* obj = live_screen_obj(*b.item);
        if (!obj) {
            obj = load_2d_pfxobj(b.slot, OID_TEXT_WINDOW_FRAME, b.art, 0);
            if (!obj) continue;
            qxitem_set(b.item, &obj->header);
            screen_obj_to_front(obj);
        }
        const s32 picture_width = obj->quad ? obj->quad->width : 0;
        // x is the picture's left edge, so right alignment subtracts its width: a window at 100,
        // 200 wide, puts a 60 pixel picture at 240.
        obj->x = b.right_aligned ? w->x + w->width - picture_width : w->x;
        obj->y = y;
        unhide_screen_obj(obj);
        ++w->buttons_shown;
    }
}

void plot_and_show_window_frame(text_window_data* w) {
    window_frame_piece_place places[WINDOW_FRAME_PIECES];
    window_frame_layout(w->x, w->y, w->width, w->lines, line_height(w->font), places);
    for (s32 i = 0; i < WINDOW_FRAME_PIECES; ++i) {
        screen_obj* obj = live_screen_obj(window_frame[i]);
        if (!obj) continue;
        obj->x = places[i].x;
        obj->y = places[i].y;
        // Corners span one tile and get scale 1; the edges and the middle are stretched to their
        // span.
        obj->scale_x = f32(places[i].span_x) / f32(WINDOW_FRAME_TILE);
        obj->scale_y = f32(places[i].span_y) / f32(WINDOW_FRAME_TILE);
        unhide_screen_obj(obj);
    }
}

void text_window_fade_out(text_window_data* w) {
    for (s32 tick = 0; tick < ENTRANCE_TICKS; ++tick) {
        // The last pass sets 255 - 8 * 29 = 23, so the value stays within a byte but does not
        // reach 0; the frame and buttons are hidden afterwards.
        set_window_alpha(w, 255 - 8 * tick);
        qxproc_sleep(1.0f);
    }
    if (w->flags & TW_FRAMED) {
        // The frame pieces are kept for later windows, so their alpha is put back; otherwise the
        // next frame shown without a fade-in would be nearly transparent.
        pfx_2d_obj_set_alpha_by_id(OID_TEXT_WINDOW_FRAME, 255);
        for (const qxitem& piece : window_frame)
            if (screen_obj* obj = live_screen_obj(piece)) hide_screen_obj(obj);
        for (const prompt_button& b : prompt_buttons)
            if (screen_obj* obj = live_screen_obj(*b.item)) hide_screen_obj(obj);
    }
    qxproc_sleep(1.0f);
}

f32 p_show_text_window() {
    text_window_data* w = text_pdata;
    const s32 state_at_start = game_state;
    for (const prompt_button& b : prompt_buttons) *b.item = {};
    if (w->key) {
        // The glyphs follow the player's own button layout, so this must run after
        // show_text_window has saved the controller settings, and before the lines are made from
        // the text.
        const pad_table* saved = w->player == 1 ? tmp_pad2_array : tmp_pad1_array;
        rewrite_button_string(w->key, w->text, w->mirrored, saved);
    }
    create_string_objects(w);
    // Nothing to show: the caller is not kept waiting for an answer that cannot come.
    if (w->lines == 0) {
        // text_window_state stays at TW_NO_ANSWER on this path; the caller notices through its
        // check that the process is still alive.
        text_pdata = nullptr;
        qxproc_die();
    }
    set_prompt_items(w);
    const bool framed = (w->flags & TW_FRAMED) != 0;
    if (framed) {
        plot_and_show_window_frame(w);
        if (game_state == GAME_STATE_FIGHT) set_game_state(GAME_STATE_TEXT_WINDOW);
    }
    // Slides start off screen. With x 100 and width 200, a framed window sliding from the right
    // starts 555 away, its left edge going from 85 to 640; an unframed one from the left starts
    // 300 away, its right edge at 0. If several entrance flags are set, the first one tested wins.
    const s32 right_corner = w->x + w->width + 15;
    if (w->flags & TW_SLIDE_RIGHT)
        slide_in(w, 640 - (framed ? w->x - 15 : w->x), 1);
    else if (w->flags & TW_SLIDE_LEFT)
        slide_in(w, framed ? w->width + right_corner : w->x + w->width, -1);
    else if (w->flags & TW_FADE_IN)
        fade_in(w);
    const s32 answer = wait_for_answer(w);
    if (framed) set_game_state(state_at_start);
    if (w->flags & TW_FADE_OUT) text_window_fade_out(w);
    destroy_buttons();
    // Setting the state releases the caller, so it comes after the fade-out, which sleeps; set
    // earlier, the caller would carry on with the window still on screen.
    text_window_state = answer;
    text_pdata = nullptr;
    qxproc_die();
}

s32 show_text_window(const char* text, s32 font, u32 flags, s32 timeout, u32 colour, s32 player,
                     const char* key, s32 mirrored, f32 x_fraction, f32 y_fraction,
                     f32 width_fraction) {
    // Cleared before the window exists, as an answer left from the previous window would end the
    // wait below at once.
    text_window_state = TW_NO_ANSWER;
    if (!aproc) return TW_NO_ANSWER; // only a process can wait
    player = player == 1 ? 1 : 0;
    qxhdr* data = nullptr;
    qxproc* window = create_qxproc_generic_bigstack(PID_TEXT_WINDOW, aproc->priority + 1,
                                                    p_show_text_window,
                                                    sizeof(text_window_data), &data);
    if (!window) return TW_NO_ANSWER;
    text_window_data* w = reinterpret_cast<text_window_data*>(data);
    // The fields are filled in after the process is created, so it must not run before this
    // process first sleeps.
    text_pdata = w;
    w->x = s32(640.0f * x_fraction);
    // The fraction is measured from the top of the screen while y grows upward: 0.25 gives 360.
    w->y = s32(480.0f * (1.0f - y_fraction));
    w->width = s32(640.0f * width_fraction);
    w->lines = 0;
    w->flags = flags;
    w->ticks_left = timeout;
    w->colour = colour;
    w->font = font;
    w->player = player;
    // Only the pointer to key is stored, whereas the text is copied, because the glyph rewriting
    // and the line layout both write into it.
    w->key = key;
    w->mirrored = mirrored;
    // A null text counts as empty; it makes no lines, so the window process ends without asking
    // anything.
    const size_t length = text ? strnlen(text, TEXT_WINDOW_TEXT_SIZE - 1) : 0;
    if (length) std::memcpy(w->text, text, length);
    w->text[length] = 0;
    w->buttons_shown = 0;

    // Pairs with the load after the loop, which uses the same second argument to bring the
    // player's settings back.
    save_controller_settings(player, 1);
    load_controller_settings(player, 0);
    qxitem alive;
    qxitem_set(&alive, &window->header);
    // The window's countdown does not run during its entrance or fade-out, so the caller allows 64
    // ticks more: a timeout of 300 permits 364 sleeps. Without a positive timeout there is no such
    // limit.
    s32 limit = timeout + 64;
    while (text_window_state == TW_NO_ANSWER && qxitem_get(&alive)) {
        if (timeout > 0 && limit-- <= 0) break;
        qxproc_sleep(1.0f);
    }
    load_controller_settings(player, 1);
    return text_window_state;
}

s32 bio_show_text_window(const char* text, f32 x_fraction, f32 y_fraction, f32 width_fraction) {
    // Flags 0 mean no frame, buttons, entrance or fade-out; the timeout of -1 leaves the countdown
    // off, and the colour is opaque white.
    return show_text_window(text, 13, 0, -1, 0xFFFFFFFFu, 0, nullptr, 0, x_fraction, y_fraction,
                            width_fraction);
}
