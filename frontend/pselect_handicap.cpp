// The handicap bar: the life, 10 % to 100 %, with which the player's fighter starts each round.
#include "fight/game.h"
#include "frontend/pselect.h"
#include "frontend/pselect_bars.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/switch.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <cstdio>

namespace {

constexpr s32 TEXT_HANDICAP = 176;
constexpr f32 HANDICAP_MIN = 0.1f, HANDICAP_MAX = 1.0f;
// The step starts at 0.0005 per tick and gains 0.0003 per tick, so a short tap is a fine change.
// Sweeping the whole range from 1.0 to 0.1 takes about 77 steps, well before the step reaches its
// limit.
constexpr f32 SPEED_START = 0.0005f, SPEED_GROWTH = 0.0003f, SPEED_LIMIT = 0.05f;
constexpr f32 STRIP_LENGTH = 169.0f;

// Shapes the strip to the handicap h, with player 1's left end and player 2's right end fixed.
// With h = 0.5 the length is 84.5, so player 1's lower edge runs from x + 25 to x + 109.5.
void place_strip(s32 player, screen_obj* strip, f32 x, f32 y, f32 h) {
    const f32 len = STRIP_LENGTH * h;
    // Bottom-left, top-left, top-right, bottom-right; player 2's strip grows to the left.
    const f32 p1[4][2] = {{x + 25, y + 14}, {x + 42, y + 45}, {x + 42 + len, y + 45}, {x + 25 + len, y + 14}};
    const f32 p2[4][2] = {{x + 231 - len, y + 14}, {x + 211 - len, y + 45}, {x + 211, y + 45}, {x + 231, y + 14}};
    const auto& c = player ? p2 : p1;
    // The corners below already include the bar's position, so the strip's own position has to be
    // 0.
    strip->x = strip->y = 0;
    if (!strip->quad) return;
    for (s32 i = 0; i < 4; ++i) {
        strip->quad->corners[i].x = c[i][0];
        strip->quad->corners[i].y = c[i][1];
    }
    strip->quad->dirty = 1;
}

} // namespace

// Reads the bar's position on each call, so label and strip follow a sliding bar as well as a
// changing value. A player whose bar or strip does not exist is skipped.
void update_handicap_bar_verts() {
    for (s32 p = 0; p < 2; ++p) {
        psel_side_bar_items& b = psel_bar_items[p];
        screen_obj* back = psel_item_obj(b.handicap_back);
        screen_obj* strip = psel_item_obj(b.handicap_strip);
        if (!back || !strip) continue;
        const f32 h = *plyr_info_tbl[p].handicap;
        if (psel_has(p, SEL_HANDICAP_CHANGED)) {
            char value[16];
            // The percentage is cut, not rounded: 0.2995 shows as 29 %.
            std::snprintf(value, sizeof value, "%d %%", s32(100.0f * h));
            replace_bar_label(&b.handicap_text, value, back->x + (p ? 153 : 160), back->y + 18, true);
        } else {
            replace_bar_label(&b.handicap_text, get_string(TEXT_HANDICAP), back->x + (p ? 69 : 70),
                              back->y + 18, false);
        }
        place_strip(p, strip, f32(back->x), f32(back->y), h);
    }
}

f32 p_pselect_handicap() {
    if (!f_psel_initialized) return -1.0f;
    // Done before the tests below, so a refused press still restarts the time-out.
    restart_psel_timeout();
    const s32 p = psel_pressing_player();
    if (*plyr_info_tbl[p].state != 2 || psel_either_has(SEL_BET_BAR_OPEN | SEL_CODE_ENTRY | SEL_ARENA_BAR_OPEN) ||
        mode_of_play == MODE_QUEST || mode_of_play == MODE_PRACTICE || psel_has(p, SEL_RANDOM_RUNNING) ||
        find_qxproc_pid(PID_PSEL_HANDICAP_BAR + u32(p)))
        return -1.0f;
    const bool opening = !psel_has(p, SEL_HANDICAP_OPEN);
    start_psel_bar_proc(PID_PSEL_HANDICAP_BAR + u32(p), move_handicap_bar, false, p, opening);
    if (opening) {
        // Clearing SEL_HANDICAP_CHANGED makes a newly opened bar show its caption until the value
        // is next changed.
        psel_flags_of(p) = (psel_flags_of(p) | SEL_HANDICAP_OPEN) & ~SEL_HANDICAP_CHANGED;
        snd_req(SND_BAR_IN);
    } else {
        snd_req(SND_BAR_OUT);
    }
    return -1.0f;
}

f32 move_handicap_bar() {
    run_psel_bar(SEL_HANDICAP_OPEN, &psel_side_bar_items::handicap_back, update_handicap_bar_verts, false);
    return -1.0f;
}

// Loops while the direction is held and sleeps a tick per pass, so it must run in a process that
// can sleep.
void psel_change_handicap(s32 player, s32 direction) {
    const s32 sw = direction ? SW_LRT : SW_LLT;
    // Player 1 raises with RIGHT, player 2 with LEFT.
    const bool raise = (player == 0) == (direction == 1);
    f32& h = *plyr_info_tbl[player].handicap;
    f32 speed = SPEED_START;
    s32 counter = 0;
    while (check_switch(player, sw)) {
        // A step that hits either end makes no sound. A held direction ticks on unclamped steps 1,
        // 6, 7, 12, 13 and so on, because the counter restarts at 0 after the sixth.
        bool clamped = false;
        h += raise ? speed : -speed;
        if (h > HANDICAP_MAX) h = HANDICAP_MAX, clamped = true;
        if (h < HANDICAP_MIN) h = HANDICAP_MIN, clamped = true;
        if (!clamped) {
            ++counter;
            if (counter == 1) {
                snd_req(SND_BAR_TICK);
            } else if (counter > 5) {
                counter = 0;
                snd_req(SND_BAR_TICK);
            }
        }
        if (speed < SPEED_LIMIT) speed += SPEED_GROWTH;
        update_handicap_bar_verts();
        psel_flags_of(player) |= SEL_HANDICAP_CHANGED;
        qxproc_sleep(1.0f);
    }
}
