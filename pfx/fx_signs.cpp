// The fighting-style signs: each player's style sign hangs on a skewer at the screen's edge and
// slides out and in at a style change; a winner who may finish the match gets the finishing-move
// sign instead.
#include "assets/section.h"
#include "fight/fight_styles.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "pfx/fx.h"
#include "render/display.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

// The three signs each player has ready, one per style slot, filled by load_fstyle_signs.
// player_fstyle_sign below refers to whichever sign is on the screen now, so both can point at the
// same object.
qxitem player_stances[2][3] = {};
qxitem player_fstyle_sign[2] = {};
qxitem p1_skewer_item = {}, p1_skewer_tip_item = {}, p2_skewer_item = {}, p2_skewer_tip_item = {};
u32 f_p1_showing_galdredreth = 0, f_p2_showing_galdredreth = 0;
// Set when a style change takes the finishing-move sign away, so that the same run of the sign
// process brings in the plain style sign instead. It is cleared again once that sign has come to
// rest.
u32 f_p1_show_galdreth_off = 0, f_p2_show_galdreth_off = 0;

namespace {

constexpr s32 kBossFighter = 8;
constexpr s32 kSharedSlot = 18;
constexpr s32 kScreenRight = 640;
// Where a sign rests: the right player's sign has its right edge at 625, the left player's has its
// left edge at 20.
constexpr s32 kRightRest = 625;
constexpr s32 kLeftRest = 20;
constexpr u32 kSkewerFlags = 0x08000000u;
constexpr f32 kGaldrethSkewerScale = 23.375f;

// The finishing-move sign on the screen per player, destroyed when it is replaced.
qxitem galdreth_sign_item[2] = {};

u32& showing(s32 p) {
    return p ? f_p2_showing_galdredreth : f_p1_showing_galdredreth;
}
u32& shown_off(s32 p) {
    return p ? f_p2_show_galdreth_off : f_p1_show_galdreth_off;
}
qxitem& skewer_item(s32 p) {
    return p ? p2_skewer_item : p1_skewer_item;
}
qxitem& tip_item(s32 p) {
    return p ? p2_skewer_tip_item : p1_skewer_tip_item;
}
// Null when nothing is referred to. The items are set from an object's header, and the cast back
// takes that header to lie at the object's start.
screen_obj* live(const qxitem& i) {
    return reinterpret_cast<screen_obj*>(qxitem_get(&i));
}

// The living fighter's own id comes first; without an instance the selected character stands in.
s32 fighter_of(s32 p) {
    const qxpdata_plyr* r = p ? p2_pdata : p1_pdata;
    if (r && r->header.instance) return r->fighter_id;
    return p ? p2_char : p1_char;
}
// The fighter table's style in sign slot n (NUM_FSTYLES when none).
u32 style_of(s32 p, s32 n) {
    // Only the fighter is range-checked, so n must already be 0 to 2. The NUM_FSTYLES answer is
    // harmless to sign_width, which turns it into 0.
    const s32 f = fighter_of(p);
    return f >= 0 && f < s32(NUM_FIGHTERS) ? plyr_table[f].styles[n] : NUM_FSTYLES;
}
s32 sign_width(u32 style) {
    return style < NUM_FSTYLES ? fstyle_table[style].sign_width : 0;
}

void destroy_live(qxitem* i) {
    if (screen_obj* o = live(*i)) destroy_screen_obj(o);
    qxitem_clear(i);
}
void destroy_skewer(s32 p) {
    destroy_live(&skewer_item(p));
    destroy_live(&tip_item(p));
}

// The left sign is off once its right edge reaches 0: a width of 100 needs x at -100 or less. The
// right sign only has to start at 640 or beyond, so its width does not matter.
bool off_screen(s32 p, const screen_obj* s, s32 width) {
    return p ? s->x >= kScreenRight : s->x <= -width;
}

// Slides the shown sign to its edge, a step a tick; false when it was cleared meanwhile.
bool slide_out(s32 p, u32 style) {
    // The caller must have checked that a sign is shown, since s is used without a null test.
    // style is the outgoing one, whose width and skewer are still on the screen.
    const s32 width = sign_width(style);
    screen_obj* s = fstyle_sign_shown(p);
    while (!off_screen(p, s, width)) {
        s->x += p ? FSTYLE_SIGN_STEP : -FSTYLE_SIGN_STEP;
        update_skewer_positions(p, style);
        qxproc_sleep(1.0f);
        // Other code can run during the sleep and destroy or replace the sign, so s may not be
        // touched again until this comparison has passed.
        if (fstyle_sign_shown(p) != s) return false;
    }
    // The sign is only taken off the display list and remains in player_stances for the next time;
    // the skewer is destroyed and made afresh by update_skewer_positions.
    pull_screen_obj(s);
    qxitem_clear(&player_fstyle_sign[p]);
    destroy_skewer(p);
    return true;
}

// Falls back to slot 0 when there is no living fighter or the active slot lies outside 0 to 2.
u32 current_style(s32 p) {
    const qxpdata_plyr* r = p ? p2_pdata : p1_pdata;
    const s32 slot = r && r->header.instance && r->active_style_slot >= 0 && r->active_style_slot < 3
                         ? r->active_style_slot
                         : 0;
    return style_of(p, slot);
}

// One tick of the clear process's slide; the sleep, or -1 once the sign is off.
f32 clear_step(s32 p) {
    // Looked up anew each tick, so a sign cleared since the last one simply ends the process.
    screen_obj* s = fstyle_sign_shown(p);
    if (!s) return -1.0f;
    const u32 style = current_style(p);
    if (off_screen(p, s, sign_width(style))) {
        pull_screen_obj(s);
        qxitem_clear(&player_fstyle_sign[p]);
        destroy_skewer(p);
        return -1.0f;
    }
    s->x += p ? FSTYLE_SIGN_STEP : -FSTYLE_SIGN_STEP;
    update_skewer_positions(p, style);
    return 1.0f;
}

} // namespace

screen_obj* fstyle_sign_shown(s32 player) {
    return player >= 0 && player <= 1 ? live(player_fstyle_sign[player]) : nullptr;
}

// Starts loading into the same slots that load_fstyle_signs reads later; that one loads a section
// itself only if the sign's art is not in its slot yet.
void load_fstyle_signs_async(s32 player, s32 fighter_id) {
    if (player < 0 || player > 1 || fighter_id < 0 || fighter_id >= s32(NUM_FIGHTERS)) return;
    for (s32 n = 0; n < 3; ++n) {
        const u32 style = plyr_table[fighter_id].styles[n];
        if (style < NUM_FSTYLES)
            load_section_async(u32(fstyle_sign_slot(player, n)), fstyle_table[style].sign_section);
    }
}

// Resets the skewer references and finishing-sign flags of both players, then refills only the
// named player's slots. References are cleared here, not destroyed; destroying the old objects is
// the work of kill_fstyle_signs_for_plyr.
void load_fstyle_signs(s32 player, s32 fighter_id) {
    for (s32 p = 0; p < 2; ++p) {
        qxitem_clear(&skewer_item(p));
        qxitem_clear(&tip_item(p));
        showing(p) = shown_off(p) = 0;
    }
    if (player < 0 || player > 1) return;
    for (s32 n = 0; n < 3; ++n) {
        // Cleared before the checks, so a bad fighter id or a slot without a style leaves an empty
        // item, at which fighting_style_sign_proc stops.
        qxitem_clear(&player_stances[player][n]);
        if (fighter_id < 0 || fighter_id >= s32(NUM_FIGHTERS)) continue;
        const u32 style = plyr_table[fighter_id].styles[n];
        if (style >= NUM_FSTYLES) continue;
        const fstyle& row = fstyle_table[style];
        const s32 slot = fstyle_sign_slot(player, n);
        if (!is_artid_in_section_slot(slot, row.sign_artid)) load_section(u32(slot), row.sign_section);
        if (screen_obj* o = load_2d_pfxobj(slot, OID_FSTYLE_SIGN, row.sign_artid, 0)) {
            qxitem_set(&player_stances[player][n], &o->header);
            // The object is kept off the display list until the sign process inserts it.
            pull_screen_obj(o);
        }
    }
    qxitem_clear(&player_fstyle_sign[player]);
}

// check_for_winner counts players from 1, so player 0 has won when it returns 1.
s32 can_i_do_galdreth_now(s32 player) {
    return is_galdreth_allowed() && f_game_over && check_for_winner() == player + 1 ? 1 : 0;
}

void show_fighting_style(s32 index, s32 player) {
    if (index < 0 || index > 2 || player < 0 || player > 1) return;
    const screen_obj* wanted = live(player_stances[player][index]);
    // Nothing to do if the wanted sign is already up, unless a finishing move is possible: then
    // the process must run to swap in the other sign.
    if (wanted && fstyle_sign_shown(player) == wanted && !can_i_do_galdreth_now(player)) return;
    // The process id differs per player, which keeps it to one sign process each. A running one
    // gets the new index and starts over, leaving its old slide where it was.
    if (qxproc* proc = find_qxproc_pid(PID_FSTYLE_SIGN + u32(player))) {
        if (auto* d = reinterpret_cast<fstyle_sign_data*>(pdata_of_proc(proc))) {
            d->index = index;
            d->player = player;
        }
        xfer_proc(proc, fighting_style_sign_proc);
        return;
    }
    qxhdr* data = nullptr;
    if (create_qxproc_generic_bigstack(PID_FSTYLE_SIGN + u32(player), PRIORITY_FSTYLE_SIGN,
                                       fighting_style_sign_proc, sizeof(fstyle_sign_data), &data) &&
        data) {
        auto* d = reinterpret_cast<fstyle_sign_data*>(data);
        d->index = index;
        d->player = player;
    }
}

f32 fighting_style_sign_proc() {
    const auto* d = reinterpret_cast<const fstyle_sign_data*>(apdata);
    if (!d || d->player < 0 || d->player > 1 || d->index < 0 || d->index > 2) return -1.0f;
    const s32 n = d->index;
    const s32 p = d->player;
    if (fighter_of(p) == kBossFighter) return -1.0f;
    // Styles are taken to change in a cycle, so the outgoing slot is the one before: 1 for slot 2,
    // and 2 for slot 0.
    const s32 prev = n ? n - 1 : 2;
    if (showing(p)) {
        shown_off(p) = 1;
        showing(p) = 0;
    }
    const u32 old_style = style_of(p, prev);
    const u32 new_style = style_of(p, n);
    if (fstyle_sign_shown(p)) {
        if (!slide_out(p, old_style)) return -1.0f;
        qxproc_sleep(5.0f);
    }
    // Fetched only after the slide and the pause, because the object could have gone while the
    // process slept.
    screen_obj* sign = live(player_stances[p][n]);
    if (!sign) return -1.0f;
    insert_screen_obj(sign);
    qxitem_set(&player_fstyle_sign[p], &sign->header);
    if (can_i_do_galdreth_now(p) && !shown_off(p)) {
        showing(p) = 1;
        // The new sign is loaded before the old finishing-move sign is destroyed and the style
        // sign pulled, so a failed load leaves the style sign in place.
        if (screen_obj* g = load_2d_pfxobj(kSharedSlot, OID_GALDRETH_SIGN, ART_GALDRETH_SIGN, 0)) {
            destroy_live(&galdreth_sign_item[p]);
            qxitem_set(&galdreth_sign_item[p], &g->header);
            pull_screen_obj(sign);
            sign = g;
            qxitem_set(&player_fstyle_sign[p], &g->header);
        }
    } else {
        showing(p) = 0;
    }
    const s32 width = showing(p) ? GALDRETH_SIGN_WIDTH : sign_width(new_style);
    sign->y = FSTYLE_SIGN_Y;
    // Starts just outside the edge. With a width of 100 the left sign goes from -100 to 20, the
    // right one from 640 to 525.
    sign->x = p ? kScreenRight : -width;
    const s32 rest = p ? kRightRest - width : kLeftRest;
    for (;;) {
        const s32 next = sign->x + (p ? -FSTYLE_SIGN_STEP : FSTYLE_SIGN_STEP);
        // Tested before moving, so a step that would reach or pass the resting place is not taken;
        // x is then set to it exactly.
        if (p ? next <= rest : next >= rest) break;
        sign->x = next;
        update_skewer_positions(p, new_style);
        qxproc_sleep(1.0f);
        // Killed meanwhile (the fighter went): the sign is gone.
        if (fstyle_sign_shown(p) != sign) return -1.0f;
    }
    sign->x = rest;
    update_skewer_positions(p, new_style);
    // With the style sign at rest, shown_off is dropped, so the winner's next style change may
    // bring the finishing-move sign back.
    if (!showing(p)) showing(p) = shown_off(p) = 0;
    return -1.0f;
}

// Creates the skewer and tip on first use, then hangs them on the shown sign. Whoever moves the
// sign must call this after each step, or the skewer stays behind.
void update_skewer_positions(s32 player, u32 style) {
    if (player < 0 || player > 1) return;
    screen_obj* skewer = live(skewer_item(player));
    screen_obj* tip = live(tip_item(player));
    if (!skewer) {
        // A tip without its skewer is destroyed first, so that the two are always made as a pair.
        destroy_live(&tip_item(player));
        skewer = load_2d_pfxobj(kSharedSlot, OID_SKEWER + u32(player), ART_SKEWER, kSkewerFlags);
        if (!skewer) return;
        qxitem_set(&skewer_item(player), &skewer->header);
        tip = load_2d_pfxobj(kSharedSlot, OID_SKEWER + u32(player), ART_SKEWER_TIP,
                             player ? SCREEN_OBJ_MIRRORED : 0u);
        if (tip) qxitem_set(&tip_item(player), &tip->header);
    }
    screen_obj* sign = fstyle_sign_shown(player);
    if (!sign || !sign->quad || !skewer->quad) return;
    // Centres the skewer on the sign: y 100, height 40 and a skewer 16 high give 100 + 20 - 8 =
    // 112.
    skewer->y = sign->y + sign->quad->height / 2 - skewer->quad->height / 2;
    if (player == 0) {
        skewer->x = sign->x - 20;
        // The skewer is 8 wide at scale 1. A sign 100 wide gives 130 * 0.125 = 16.25, a length of
        // 130, so the tip starts 10 past the sign's right edge.
        skewer->scale_x =
            showing(0) ? kGaldrethSkewerScale : f32(sign_width(style) + 30) * 0.125f;
        if (tip) tip->x = s32(f32(skewer->x) + 8.0f * skewer->scale_x);
    } else {
        skewer->x = sign->x - 10;
        // Stretches to the right edge of the screen: for a width of 640 and a sign at 530, the
        // skewer starts at 520 with scale 120 / 8 = 15.
        skewer->scale_x = f32((screen_width - skewer->x) / 8);
        if (tip && tip->quad) tip->x = skewer->x - tip->quad->width;
    }
    skewer->quad->dirty = 1;
    if (tip) tip->y = skewer->y - 1;
    // Pulled before being inserted again, so neither is linked twice and both keep their place
    // next to the current sign even after it was swapped.
    pull_screen_obj(skewer);
    insert_screen_obj_position(skewer, sign, 1);
    if (tip) {
        pull_screen_obj(tip);
        insert_screen_obj_position(tip, skewer, 1);
    }
}

void kill_fstyle_signs_for_plyr(s32 player) {
    if (player < 0 || player > 1) return;
    for (qxitem& i : player_stances[player]) destroy_live(&i);
    destroy_live(&galdreth_sign_item[player]);
    // Only cleared, since the shown sign is one of the objects destroyed just above. A sign
    // process asleep in its slide sees the change when it wakes and ends.
    qxitem_clear(&player_fstyle_sign[player]);
    destroy_skewer(player);
}

void kill_all_fstyle_signs() {
    kill_fstyle_signs_for_plyr(0);
    kill_fstyle_signs_for_plyr(1);
}

f32 p_clear_p1_fstyle_sign() {
    return clear_step(0);
}
f32 p_clear_p2_fstyle_sign() {
    return clear_step(1);
}

// One process per side, so each slide ends by itself when its own sign is off.
f32 p_clear_fstyle_signs() {
    proc_create(p_clear_p1_fstyle_sign, PID_CLEAR_FSTYLE_SIGN);
    proc_create(p_clear_p2_fstyle_sign, PID_CLEAR_FSTYLE_SIGN);
    return -1.0f;
}
