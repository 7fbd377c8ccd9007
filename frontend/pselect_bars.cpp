/*
 * Slides each player's handicap, wager and arena bars between a parked position and their place on
 * the screen. make_psel_side_bars creates the missing bars that the mode allows,
 * start_psel_bar_proc starts a process carrying the direction, and run_psel_bar, called from such
 * a process, moves the bar and has its label redrawn tick by tick. The object references live in
 * psel_bar_items and the open bits in the players' select flags, which the button handlers test
 * before acting.
 */
#include "frontend/pselect_bars.h"

#include "fight/game.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

psel_side_bar_items psel_bar_items[2] = {};

namespace {

constexpr u32 A161(u32 entry) {
    return 0x161u << 16 | entry;
}
constexpr u32 ART_SIDE_BAR = A161(18);
constexpr u32 ART_HANDICAP_BACK = A161(19);
constexpr u32 ART_HANDICAP_STRIP = A161(20);
constexpr s32 HANDICAP_Y = 80, BET_Y = 284, ARENA_Y = 182;

// An object that still exists is returned where it stands, even when slid out; a new one is made
// just for an empty reference.
screen_obj* make_parked(qxitem* item, u32 oid, u32 art, s32 player, s32 y) {
    if (screen_obj* o = psel_item_obj(*item)) return o;
    screen_obj* o = load_2d_pfxobj_xy(PSEL_ICONS_SLOT, oid, art, player ? SCREEN_OBJ_MIRRORED : 0,
                                      PSEL_BAR_PARKED_X[player], y);
    if (!o) return nullptr;
    // A new object is drawn behind the older ones: the bars slide in over the portraits.
    screen_obj_to_front(o);
    qxitem_set(item, &o->header);
    return o;
}

} // namespace

u32& psel_flags_of(s32 player) {
    return *plyr_info_tbl[player ? 1 : 0].select_flags;
}
// True when at least one of the given bits is set, not when all of them are.
bool psel_has(s32 player, u32 bits) {
    return (psel_flags_of(player) & bits) != 0;
}
bool psel_either_has(u32 bits) {
    return psel_has(0, bits) || psel_has(1, bits);
}
screen_obj* psel_item_obj(const qxitem& item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(&item));
}

qxproc* start_psel_bar_proc(u32 pid, qxproc_code code, bool big, s32 player, bool opening) {
    qxhdr* data = nullptr;
    qxproc* p = big ? create_qxproc_generic_bigstack(pid, PRIORITY_TOP, code, sizeof(qxpdata_psel_bar), &data)
                    : create_qxproc_generic_tinystack(pid, PRIORITY_TOP, code, sizeof(qxpdata_psel_bar), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<qxpdata_psel_bar*>(data);
    d->player = player;
    // Player 2's bars come in from the right.
    const s32 towards_screen = player ? -PSEL_BAR_STEP : PSEL_BAR_STEP;
    // Player 1 opens by +30 towards 0 and closes by -30 towards -197; player 2 opens by -30
    // towards 384 and closes by +30 towards 581.
    d->step = opening ? towards_screen : -towards_screen;
    d->target = opening ? PSEL_BAR_OUT_X[player] : PSEL_BAR_PARKED_X[player];
    return p;
}

bool run_psel_bar(u32 bit, qxitem psel_side_bar_items::*bar_item, void (*redraw)(), bool flag_sounds) {
    const qxpdata_psel_bar d = *reinterpret_cast<qxpdata_psel_bar*>(apdata);
    const bool opening = d.target == PSEL_BAR_OUT_X[d.player ? 1 : 0];
    for (;;) {
        u32& f = psel_flags_of(d.player);
        const u32 before = f;
        // The bit is written again on each tick, so a change made elsewhere during the slide does
        // not last. This comes before the test for a missing bar, so the bit changes even when the
        // bar is gone.
        f = opening ? f | bit : f & ~bit;
        if (flag_sounds && f != before) snd_req(opening ? SND_BAR_IN : SND_BAR_OUT);
        screen_obj* bar = psel_item_obj(psel_bar_items[d.player ? 1 : 0].*bar_item);
        if (!bar) return false;
        bar->x += d.step;
        const bool there = d.step == 0 || (d.step > 0 && bar->x >= d.target) || (d.step < 0 && bar->x <= d.target);
        // The last step overshoots: from -197 the seventh step reaches 13, which is pulled back to
        // 0.
        if (there) bar->x = d.target;
        redraw();
        if (there) return true;
        qxproc_sleep(1.0f);
    }
}

void replace_bar_label(qxitem* item, const char* text, s32 x, s32 y, bool right) {
    if (qxhdr* old = qxitem_get(item)) destroy_string_obj(reinterpret_cast<string_obj*>(old));
    // Emptied first, so that a label that cannot be made does not leave a reference to the
    // destroyed one.
    qxitem_clear(item);
    string_obj* t = right ? string_right_xy(OID_PSEL_GRID, 0, text, x, y)
                          : string_left_xy(OID_PSEL_GRID, 0, text, x, y);
    if (t) qxitem_set(item, &t->header);
}

void make_psel_side_bars(s32 player) {
    if (player != 0 && player != 1) return;
    psel_side_bar_items& b = psel_bar_items[player];
    const bool quest = mode_of_play == MODE_QUEST;
    if (!quest && mode_of_play != MODE_PRACTICE) {
        // Read before make_parked fills the reference; read later, a new bar would pass for an old
        // one and its vertices would not be updated.
        const bool had = qxitem_get(&b.handicap_back) != nullptr;
        make_parked(&b.handicap_back, OID_PSEL_GRID, ART_HANDICAP_BACK, player, HANDICAP_Y);
        make_parked(&b.handicap_strip, OID_PSEL_GRID, ART_HANDICAP_STRIP, player, HANDICAP_Y);
        if (!had) update_handicap_bar_verts();
        if (!qxitem_get(&b.bet_bar)) make_psel_bet_bar(player);
    }
    if (!quest && !qxitem_get(&b.arena_bar)) {
        make_parked(&b.arena_bar, OID_PSEL_ARENA_BAR, ART_SIDE_BAR, player, ARENA_Y);
        update_arena_bar_text();
    }
}

void make_psel_bet_bar(s32 player) {
    make_parked(&psel_bar_items[player ? 1 : 0].bet_bar, OID_PSEL_GRID, ART_SIDE_BAR, player ? 1 : 0, BET_Y);
    update_bet_bar_text();
}

void clear_psel_bar_items() {
    for (psel_side_bar_items& b : psel_bar_items) b = {};
    curr_bgnd_selected = -1;
}
