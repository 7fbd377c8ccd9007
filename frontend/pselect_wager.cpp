// The versus wager: two logged-in players stake coins of one kind on their fight. Balances are
// the profiles' unsigned counts; the stake never exceeds the smaller one, so paying it never
// takes a balance below 0.
#include "fight/game.h"
#include "frontend/pselect.h"
#include "frontend/pselect_bars.h"
#include "frontend/pselect_profbar.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

s32 current_bet = 0;
s32 current_coin = 0;
// Position in coin_order_tbl, whereas current_coin is the kind stored there. A reset puts both to
// 0 and open_bet_screen then chooses them as a pair.
s32 coin_offset = 0;
// Set while the wager screen is up; it blocks the wager button and makes update_bet_bar_text draw
// the stake instead of the bar labels.
s32 f_bet_screen_active = 0;
// Ends the waiting loops of adjust_bet and await_other_player when a player refuses.
s32 f_bet_canceled = 0;

// Sapphire, onyx, jade, ruby, gold, platinum.
const s32 coin_order_tbl[6] = {2, 1, 3, 4, 5, 0};

namespace {

// Section in the upper 16 bits, entry in the lower: A161(37) is 0x01610025.
constexpr u32 A161(u32 entry) {
    return 0x161u << 16 | entry;
}
constexpr u32 A14B(u32 entry) {
    return 0x14Bu << 16 | entry;
}

qxitem p1_wallet_items[8], p2_wallet_items[8];
qxitem bet_stake_text, bet_coin_pic;

constexpr s32 TEXT_WAGER = 165;
constexpr s32 SND_COIN_KIND = 1140;
constexpr s32 SND_BET_CHANGE = 1151;
constexpr s32 SND_BET_SCREEN = 1150;
constexpr s32 SND_BET_ACCEPT = 1138;
constexpr s32 SND_BET_BOTH_ACCEPT = 1152;
constexpr s32 SND_BET_REFUSE = 1153;
constexpr s32 SND_NO_COINS = 466;
constexpr s32 TRANSITION_TICKS = 22;
constexpr s32 TRANSITION_STEP = 12;
constexpr s32 WALLET_Y = 71;
constexpr s32 PANEL_X = 225, PANEL_Y = 68;
constexpr s32 ICONS = PSEL_ICONS_SLOT;

plyr_profile& profile_of(s32 player) {
    return player ? p2_profile : p1_profile;
}

// A kind outside the range is moved to the nearest valid one, so the reference always points into
// the array. bet_balance instead answers 0 for such a kind.
u32& balance_of(s32 player, s32 kind) {
    return profile_of(player).coins[std::clamp(kind, 0, NUM_COIN_KINDS - 1)];
}
// Adds in 64 bits and stops at the largest u32 instead of wrapping to a small balance. A negative
// n adds nothing.
void give_coins(s32 player, s32 kind, s32 n) {
    u32& c = balance_of(player, kind);
    c = u32(std::min<u64>(u64(c) + u64(std::max(n, 0)), UINT32_MAX));
}
// Stops at 0: taking 5 from a balance of 3 leaves 0.
void take_coins(s32 player, s32 kind, s32 n) {
    u32& c = balance_of(player, kind);
    c -= std::min(c, u32(std::max(n, 0)));
}
// Correct only after the stake has left both balances, which is why callers test both_paid first.
// It uses current_coin and current_bet, so it must run before they are reset.
void refund_stake() {
    give_coins(0, current_coin, current_bet);
    give_coins(1, current_coin, current_bet);
}
void clear_paid() {
    p1_select_flags &= ~SEL_BET_PAID;
    p2_select_flags &= ~SEL_BET_PAID;
}
// One player's flag alone means only acceptance. Coins move when the second flag joins it, so both
// together mark a stake that has been taken.
bool both_paid() {
    return psel_has(0, SEL_BET_PAID) && psel_has(1, SEL_BET_PAID);
}
s32 smaller_balance() {
    return std::min(bet_balance(0, current_coin), bet_balance(1, current_coin));
}

const wallet_row* wallet_of(s32 player) {
    return player ? p2_wallet_stuff : p1_wallet_stuff;
}

void set_select_alpha(u8 a) {
    for (u32 oid : {OID_PSEL_GRID, OID_PSEL_PORTRAIT_P1, OID_PSEL_PORTRAIT_P2, OID_PSEL_BOX_P1,
                    OID_PSEL_BOX_P2, OID_PSEL_ARENA_BAR})
        pfx_2d_obj_set_alpha_by_id(oid, a);
    pfx_2d_font_set_alpha_by_id(OID_PSEL_GRID, a);
}
void set_bet_screen_alpha(u8 a) {
    for (u32 oid : {OID_PSEL_BET_PANEL, OID_PSEL_WALLET}) pfx_2d_obj_set_alpha_by_id(oid, a);
    for (u32 oid : {OID_PSEL_BET_PANEL, OID_PSEL_WALLET_TEXT}) pfx_2d_font_set_alpha_by_id(oid, a);
}

// A picture that failed to load counts as 0 high, so the panel is still built, with parts
// overlapping.
s32 height_of(const screen_obj* o) {
    return o && o->raster ? s32(f32(o->raster->originalHeight) * o->scale_y) : 0;
}
s32 width_of(const screen_obj* o) {
    return o && o->raster ? s32(f32(o->raster->originalWidth) * o->scale_x) : 0;
}

screen_obj* make_remembered(qxitem* item, s32 slot, u32 oid, u32 art, u32 flags, s32 x, s32 y) {
    screen_obj* o = load_2d_pfxobj_xy(slot, oid, art, flags, x, y);
    if (o) qxitem_set(item, &o->header);
    return o;
}

// The centre panel (stake, coin kind, both players' buttons) and the two wallets, all unseen.
void build_bet_cntr_screen() {
    // The lower left part comes first because its height and width position its neighbours; y
    // grows upwards.
    screen_obj* low_left = load_2d_pfxobj_xy(ICONS, OID_PSEL_BET_PANEL, A161(37), 0, PANEL_X, PANEL_Y);
    const s32 up_y = PANEL_Y + height_of(low_left);
    screen_obj* up_left = load_2d_pfxobj_xy(ICONS, OID_PSEL_BET_PANEL, A161(35), 0, PANEL_X, up_y);
    load_2d_pfxobj_xy(ICONS, OID_PSEL_BET_PANEL, A161(36), 0, PANEL_X + width_of(up_left), up_y);
    load_2d_pfxobj_xy(ICONS, OID_PSEL_BET_PANEL, A161(38), 0, PANEL_X + width_of(low_left), PANEL_Y);
    for (s32 p = 0; p < 2; ++p) {
        const s32 x = PANEL_X + (p ? 104 : 24);
        make_remembered(plyr_info_tbl[p].accept_button, PSEL_ART_SLOT, OID_PSEL_BET_PANEL, A14B(77), 0, x,
                        PANEL_Y + 57);
        make_remembered(plyr_info_tbl[p].refuse_button, PSEL_ART_SLOT, OID_PSEL_BET_PANEL, A14B(78), 0, x,
                        PANEL_Y + 21);
    }
    for (const plyr_info& r : plyr_info_tbl)
        for (qxitem* i : {r.accept_button, r.refuse_button})
            if (screen_obj* o = psel_item_obj(*i)) screen_obj_to_front(o);
    for (s32 p = 0; p < 2; ++p) {
        const wallet_row* rows = wallet_of(p);
        // Player 1's case starts at x -256 and player 2's at 640; open_bet_screen slides them to 0
        // and 384. Only the two case halves of player 2 are mirrored, not the coins.
        for (const wallet_row* r = rows; r->art; ++r) {
            const bool half = r - rows < 2;
            make_remembered(r->item, ICONS, OID_PSEL_WALLET, r->art, half && p ? SCREEN_OBJ_MIRRORED : 0,
                            (p ? 640 : -256) + r->dx, WALLET_Y + r->dy);
        }
        // The coins lie on the case.
        for (const wallet_row* r = rows + 2; r->art; ++r)
            if (screen_obj* o = psel_item_obj(*r->item)) screen_obj_to_front(o);
    }
    // The texts and pictures stay invisible until open_bet_screen fades them in.
    set_bet_screen_alpha(0);
}

void remove_bet_screen() {
    for (u32 oid : {OID_PSEL_BET_PANEL, OID_PSEL_WALLET}) destroy_screen_objs_oid(oid);
    for (u32 oid : {OID_PSEL_BET_PANEL, OID_PSEL_WALLET_TEXT}) del_string_obj_by_id(oid);
    // The objects are already destroyed, so the items are cleared to keep later lookups from
    // reaching them.
    for (qxitem* i : {&bet_stake_text, &bet_coin_pic}) qxitem_clear(i);
    for (const plyr_info& r : plyr_info_tbl) {
        qxitem_clear(r.accept_button);
        qxitem_clear(r.refuse_button);
    }
    for (s32 p = 0; p < 2; ++p)
        for (const wallet_row* r = wallet_of(p); r->art; ++r) qxitem_clear(r->item);
}

void open_bet_screen() {
    f_bet_canceled = 0;
    snd_req(SND_BET_SCREEN);
    // A stake from an earlier agreement is returned before a new one is chosen, otherwise it would
    // be lost. The refund comes before the zeroing because it reads both values.
    if (both_paid()) {
        clear_paid();
        refund_stake();
        current_bet = 0;
        current_coin = 0;
    }
    // Takes the first kind, in table order, that both players own, so that a stake above 0 is
    // possible from the start.
    for (s32 i = 0; i < 6; ++i)
        if (bet_balance(0, coin_order_tbl[i]) > 0 && bet_balance(1, coin_order_tbl[i]) > 0) {
            coin_offset = i;
            current_coin = coin_order_tbl[i];
            break;
        }
    build_bet_cntr_screen();
    // The 22 steps of 12 pixels make 264, more than the 256 needed, so the clamps stop the cases
    // exactly at 0 and 384. The select screen fades from 255 to 3 while the wager screen rises
    // from 0 to 252.
    for (s32 i = 0; i < TRANSITION_TICKS; ++i) {
        const s32 a = 255 - TRANSITION_STEP * i;
        // Set before the first sleep, so that the other player's bar process finds it set and does
        // not open the screen again. It also has to precede the redraw, which chooses its drawing
        // by it.
        f_bet_screen_active = 1;
        update_bet_bar_text();
        if (screen_obj* w = psel_item_obj(*p1_wallet_stuff[0].item)) w->x = std::min(w->x + TRANSITION_STEP, 0);
        if (screen_obj* w = psel_item_obj(*p2_wallet_stuff[0].item)) w->x = std::max(w->x - TRANSITION_STEP, 384);
        // Only the first case half is moved above; this brings the other half, the coins and the
        // amounts along.
        update_dukral_wallets();
        // Comes after both redraws, so that the alpha also reaches the texts and the coin picture
        // they have just made.
        set_bet_screen_alpha(u8(255 - a));
        set_select_alpha(u8(a));
        qxproc_sleep(1.0f);
    }
}

// Shown while both accepted: the stake leaves both wallets in growing handfuls.
void pay_stake() {
    const s32 stake = current_bet;
    // The handful grows by one every 21 rounds. A stake of 50 goes as 21 single coins, then 14
    // pairs, which makes 49; the last coin no longer fills a pair and is taken after the loop.
    s32 paid = 0, step = 1;
    for (s32 rounds = 1; paid + step <= stake; ++rounds) {
        take_coins(0, current_coin, step);
        take_coins(1, current_coin, step);
        update_dukral_wallets();
        paid += step;
        if (rounds % 21 == 0) ++step;
        qxproc_sleep(1.0f);
    }
    if (stake > paid) {
        take_coins(0, current_coin, stake - paid);
        take_coins(1, current_coin, stake - paid);
        update_dukral_wallets();
    }
}

// One player accepted: his refuse button fades and his accept button blinks for 60 ticks.
void await_other_player(s32 player) {
    // The refuse button loses 5 alpha per tick and is gone from tick 47, where the value falls
    // below 25. The accept button changes every 6 ticks, hidden for the first time on ticks 6 to
    // 11. A refusal ends the wait early.
    for (s32 t = 1; t <= 60 && !f_bet_canceled; ++t) {
        if (screen_obj* no = psel_item_obj(*plyr_info_tbl[player].refuse_button)) {
            const s32 a = 255 - 5 * t;
            pfx_2d_obj_set_alpha(no, u8(a >= 25 ? a : 0));
        }
        if (screen_obj* yes = psel_item_obj(*plyr_info_tbl[player].accept_button)) {
            if ((t / 6) % 2)
                hide_screen_obj(yes);
            else
                unhide_screen_obj(yes);
        }
        qxproc_sleep(1.0f);
    }
    // A refusal can stop the loop in a hidden phase.
    if (screen_obj* yes = psel_item_obj(*plyr_info_tbl[player].accept_button)) unhide_screen_obj(yes);
}

void send_bet_bar(s32 player, bool opening) {
    start_psel_bar_proc(PID_PSEL_BET_BAR + u32(player), p_plyr_place_bet, true, player, opening);
    if (opening) {
        // Stops the change between name and hint while the bar is out; the closing branch and
        // restore_pselect_screen start it again.
        destroy_qxprocs_pid(player ? PID_PSEL_CLEAR_HINT_P2 : PID_PSEL_CLEAR_HINT_P1);
        psel_flags_of(player) &= ~SEL_CLEAR_HINT;
        update_profile_bars();
        psel_flags_of(player) |= SEL_BET_BAR_OPEN;
        snd_req(SND_BAR_IN);
    } else {
        if (mode_of_play != MODE_QUEST) start_clear_profile_proc(player);
        snd_req(SND_BAR_OUT);
    }
}

} // namespace

// By coin kind 0..5.
const u32 dukral_types[6] = {A161(24), A161(23), A161(26), A161(22), A161(25), A161(21)};

// Rows 0 and 1 are the halves of the case and row 2 + kind is the coin of that kind, which
// update_dukral_wallets relies on. The offsets count from row 0, and a row with art 0 ends the
// table.
const wallet_row p1_wallet_stuff[9] = {
    {A161(27), &p1_wallet_items[0], 0, 0},    {A161(28), &p1_wallet_items[1], 0, 256},
    {A161(32), &p1_wallet_items[2], 80, 63},  {A161(31), &p1_wallet_items[3], 80, 255},
    {A161(34), &p1_wallet_items[4], 80, 207}, {A161(30), &p1_wallet_items[5], 80, 303},
    {A161(33), &p1_wallet_items[6], 80, 159}, {A161(29), &p1_wallet_items[7], 80, 111},
    {0, nullptr, 0, 0},
};
// Same order as player 1's table; the coins sit at 144 instead of 80 to match the mirrored case.
const wallet_row p2_wallet_stuff[9] = {
    {A161(27), &p2_wallet_items[0], 0, 0},     {A161(28), &p2_wallet_items[1], 0, 256},
    {A161(32), &p2_wallet_items[2], 144, 63},  {A161(31), &p2_wallet_items[3], 144, 255},
    {A161(34), &p2_wallet_items[4], 144, 207}, {A161(30), &p2_wallet_items[5], 144, 303},
    {A161(33), &p2_wallet_items[6], 144, 159}, {A161(29), &p2_wallet_items[7], 144, 111},
    {0, nullptr, 0, 0},
};

// Stakes are signed, so a larger balance is cut to INT32_MAX here; the stored balance is not
// changed.
s32 bet_balance(s32 player, s32 kind) {
    if (kind < 0 || kind >= NUM_COIN_KINDS) return 0;
    return s32(std::min<u32>(profile_of(player).coins[kind], INT32_MAX));
}

// Forgets the stake without returning any coins, so a paid one must be refunded or awarded first.
void reset_psel_wager() {
    current_bet = 0;
    current_coin = 0;
    coin_offset = 0;
}

// The kind has to be the same for both: if each player owns only a kind the other lacks, the
// answer is 0.
s32 ck_enough_coins_to_bet() {
    for (s32 kind = 0; kind < NUM_COIN_KINDS; ++kind)
        if (bet_balance(0, kind) > 0 && bet_balance(1, kind) > 0) return 1;
    return 0;
}

// More than a test: when nothing but a shared coin kind is missing, it turns the controllers off
// and starts the notice that says so.
s32 ck_ok_to_bet() {
    for (s32 p = 0; p < 2; ++p)
        if (*plyr_info_tbl[p].state != 2 || !psel_has(p, SEL_HAS_PROFILE)) return 0;
    if (psel_either_has(SEL_HANDICAP_OPEN | SEL_CODE_ENTRY | SEL_ARENA_BAR_OPEN) || f_bet_screen_active ||
        mode_of_play == MODE_QUEST || mode_of_play == MODE_PRACTICE)
        return 0;
    if (ck_enough_coins_to_bet()) return 1;
    turn_controllers_off();
    // The notice process turns the controllers on again when it ends. If it cannot be created,
    // that has to happen here, or they would stay off.
    if (!find_qxproc_pid(PID_PSEL_BET_NO_COINS) &&
        !create_qxproc_generic_tinystack(PID_PSEL_BET_NO_COINS, PRIORITY_TOP, p_psel_bet_no_coins,
                                         sizeof(qxpdata_generic), nullptr))
        turn_controllers_on();
    return 0;
}

f32 p_psel_bet_no_coins() {
    static constexpr struct {
        u32 entry;
        s32 x, y;
    } kParts[4] = {{39, 225, 324}, {40, 353, 324}, {41, 225, 68}, {42, 353, 68}};
    for (const auto& k : kParts)
        if (screen_obj* o = load_2d_pfxobj_xy(ICONS, OID_PSEL_NO_COINS, A161(k.entry), 0, k.x, k.y))
            screen_obj_to_front(o);
    snd_req(SND_NO_COINS);
    // The controllers stay off for these 45 ticks and the 32 of the fade, 77 in all.
    qxproc_sleep(45.0f);
    for (s32 a = 255; a >= 7; a -= 8) {
        pfx_2d_obj_set_alpha_by_id(OID_PSEL_NO_COINS, u8(a));
        qxproc_sleep(1.0f);
    }
    destroy_screen_objs_oid(OID_PSEL_NO_COINS);
    turn_controllers_on();
    return -1.0f;
}

f32 p_pselect_bet_button() {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    const s32 p = psel_pressing_player();
    const bool running = find_qxproc_pid(PID_PSEL_BET_BAR + u32(p)) != nullptr;
    if (ck_ok_to_bet()) {
        if (!running) send_bet_bar(p, !psel_has(p, SEL_BET_BAR_OPEN));
    } else if (psel_has(p, SEL_BET_BAR_OPEN) && !f_bet_screen_active && !running) {
        // A bar that is already out can still be sent back when a wager is no longer allowed, for
        // instance after the other player logged out.
        send_bet_bar(p, false);
    }
    return -1.0f;
}

f32 p_plyr_place_bet() {
    // A zero result ends the process here, so the screen can open only after a run that reports
    // otherwise.
    if (!run_psel_bar(SEL_BET_BAR_OPEN, &psel_side_bar_items::bet_bar, update_bet_bar_text, true)) return -1.0f;
    // Both bars arriving in one tick open the screen once.
    if (psel_has(0, SEL_BET_BAR_OPEN) && psel_has(1, SEL_BET_BAR_OPEN) && !f_bet_screen_active) open_bet_screen();
    return -1.0f;
}

void update_bet_bar_text() {
    if (f_bet_screen_active) {
        if (qxhdr* t = qxitem_get(&bet_stake_text)) destroy_string_obj(reinterpret_cast<string_obj*>(t));
        if (screen_obj* c = psel_item_obj(bet_coin_pic)) destroy_screen_obj(c);
        char stake[16];
        std::snprintf(stake, sizeof stake, "%d", current_bet);
        // Cleared before the new text is made, so that a failed creation does not leave the item
        // on the destroyed one.
        qxitem_clear(&bet_stake_text);
        if (string_obj* t = string_center_xy(OID_PSEL_BET_PANEL, 1, stake, screen_width / 2 - 1, 243))
            qxitem_set(&bet_stake_text, &t->header);
        if (screen_obj* c = make_remembered(&bet_coin_pic, ICONS, OID_PSEL_BET_PANEL,
                                            dukral_types[std::clamp(current_coin, 0, 5)], 0, 288, 311))
            screen_obj_to_front(c);
        return;
    }
    for (s32 p = 0; p < 2; ++p) {
        psel_side_bar_items& b = psel_bar_items[p];
        // Placed from the bar's current position, so the label travels with a sliding bar.
        if (const screen_obj* bar = psel_item_obj(b.bet_bar))
            replace_bar_label(&b.bet_text, get_string(TEXT_WAGER), bar->x + (p ? 65 : 35), bar->y + 13, false);
    }
}

void update_dukral_wallets() {
    // The amounts are texts made anew on each call, at the positions the coins have reached.
    del_string_obj_by_id(OID_PSEL_WALLET_TEXT);
    for (s32 p = 0; p < 2; ++p) {
        const wallet_row* rows = wallet_of(p);
        const screen_obj* first = psel_item_obj(*rows[0].item);
        if (!first) continue;
        for (const wallet_row* r = rows + 1; r->art; ++r) {
            screen_obj* o = psel_item_obj(*r->item);
            if (!o) continue;
            o->x = first->x + r->dx;
            o->y = first->y + r->dy;
        }
        for (s32 kind = 0; kind < NUM_COIN_KINDS; ++kind) {
            const wallet_row& r = rows[2 + kind];
            char shown[16];
            // Only the displayed number is limited; the balance keeps its full value.
            std::snprintf(shown, sizeof shown, "%u", std::min(profile_of(p).coins[kind], WALLET_SHOWN_MAX));
            string_center_xy(OID_PSEL_WALLET_TEXT, 0, shown, first->x + r.dx + 16, first->y + r.dy - 8);
        }
    }
}

// Changes the stake for as long as the direction is held, SW_LUP raising it and other switches
// lowering it. It sleeps between steps, so it must run in a process that can sleep.
void adjust_bet(s32 player, s32 sw) {
    // One acceptance fixes the stake, so that what a player agreed to cannot be altered by a later
    // press.
    if (psel_either_has(SEL_BET_PAID)) {
        if (sw == SW_LUP) snd_req(SND_BAR_TICK);
        return;
    }
    for (s32 n = 1; check_switch(player, sw) && !f_bet_canceled && !psel_has(player, SEL_BET_PAID); ++n) {
        restart_psel_timeout();
        // Steps 1 to 300 change the stake by 1, steps 301 to 601 by 2, and step 602 is the first
        // to use 3. The 64-bit type keeps the sum below from overflowing.
        const s64 inc = n <= 300 ? 1 : 2 + (n - 301) / 301;
        const s32 b1 = bet_balance(0, current_coin), b2 = bet_balance(1, current_coin);
        bool change_sound = false;
        if (sw == SW_LUP) {
            const s64 bet = s64(current_bet) + inc;
            if (bet > b1 || bet > b2) {
                current_bet = bet > b1 ? b1 : b2;
                update_bet_bar_text();
                return;
            }
            current_bet = s32(bet);
            if (current_bet == std::min(b1, b2)) {
                if (n <= 16) snd_req(SND_BAR_TICK);
            } else {
                change_sound = true;
            }
        } else if (current_bet == 0) {
            // At 0 there is nothing to lower; the tick is limited to the first 16 steps so that a
            // held direction does not sound on every tick.
            if (n <= 16) snd_req(SND_BAR_TICK);
        } else {
            current_bet = s32(std::max<s64>(0, current_bet - inc));
            change_sound = true;
        }
        // After step 16 the steps come every tick, so only each fourth one sounds: 19, 23, 27 and
        // so on.
        if (change_sound && (n <= 16 || (n >= 19 && (n - 19) % 4 == 0))) snd_req(SND_BET_CHANGE);
        // The repeat quickens in stages: the first 15 steps take 75 + 50 + 25 = 150 ticks, and
        // later ones a tick each.
        const f32 delay = n <= 5 ? 15.0f : n <= 10 ? 10.0f : n <= 15 ? 5.0f : 1.0f;
        update_bet_bar_text();
        qxproc_sleep(delay);
    }
}

void psel_change_coin(s32, s32 direction) {
    snd_req(SND_COIN_KIND);
    for (s32 i = 0; i < 6; ++i) {
        // Adding 5 modulo 6 is a step back: from 0 it leads to 5. At most six steps are made, so
        // if no other kind is shared the search ends where it began.
        coin_offset = (coin_offset + (direction ? 1 : 5)) % 6;
        if (bet_balance(0, coin_order_tbl[coin_offset]) > 0 && bet_balance(1, coin_order_tbl[coin_offset]) > 0)
            break;
    }
    current_coin = coin_order_tbl[coin_offset];
    // Needs the new current_coin, since smaller_balance reads it. A stake of 40 becomes 12 when
    // one player owns only 12 of the new kind.
    current_bet = std::min(current_bet, smaller_balance());
    update_bet_bar_text();
}

// The first player to accept only waits; the second one's call takes the payment and closes the
// screen. The flags stay set afterwards to mark the stake as taken.
void psel_accept_bet(s32 player) {
    if (psel_has(player, SEL_BET_PAID)) return;
    psel_flags_of(player) |= SEL_BET_PAID;
    if (!psel_has(player ^ 1, SEL_BET_PAID)) {
        snd_req(SND_BET_ACCEPT);
        await_other_player(player);
        return;
    }
    snd_req(SND_BET_BOTH_ACCEPT);
    // Off during the payment, so that nobody can refuse while coins are leaving the wallets.
    turn_controllers_off();
    pay_stake();
    qxproc_sleep(60.0f);
    restore_pselect_screen();
    turn_controllers_on();
}

void ck_bet_screen_no_button(s32) {
    snd_req(SND_BET_REFUSE);
    f_bet_canceled = 1;
    // The order matters: both_paid needs the flags that clear_paid removes, and the refund needs
    // the stake that the reset sets to 0.
    if (both_paid()) refund_stake();
    clear_paid();
    reset_psel_wager();
    restore_pselect_screen();
}

void restore_pselect_screen() {
    for (s32 p = 0; p < 2; ++p) {
        psel_side_bar_items& b = psel_bar_items[p];
        // The bars are destroyed in whatever position they have and, outside the quest, made anew,
        // instead of sliding back.
        if (screen_obj* bar = psel_item_obj(b.bet_bar)) destroy_screen_obj(bar);
        if (qxhdr* t = qxitem_get(&b.bet_text)) destroy_string_obj(reinterpret_cast<string_obj*>(t));
        qxitem_clear(&b.bet_bar);
        qxitem_clear(&b.bet_text);
    }
    if (mode_of_play != MODE_QUEST)
        for (s32 p = 0; p < 2; ++p) make_psel_bet_bar(p);
    for (s32 i = 0; i < TRANSITION_TICKS; ++i) {
        const s32 a = 255 - TRANSITION_STEP * i;
        set_bet_screen_alpha(u8(a));
        set_select_alpha(u8(255 - a));
        qxproc_sleep(1.0f);
    }
    // The last step of the fade reaches only 252, so full alpha is set here.
    set_select_alpha(255);
    remove_bet_screen();
    // Dropped only after the fade and the removal, so the wager button stays without effect until
    // the screen is gone.
    f_bet_screen_active = 0;
    p1_select_flags &= ~SEL_BET_BAR_OPEN;
    p2_select_flags &= ~SEL_BET_BAR_OPEN;
    if (mode_of_play != MODE_QUEST)
        for (s32 p = 0; p < 2; ++p) start_clear_profile_proc(p);
}

void award_bet() {
    if (num_plyrs != 2 || current_bet == 0) return;
    const s32 w = check_for_winner();
    // Results 1 and 2 become player indexes 0 and 1. With another result nothing is changed and
    // the stake stands.
    if (w != 1 && w != 2) return;
    const s32 winner = w - 1;
    const u32 stake = u32(std::max(current_bet, 0));
    const s32 kind = std::clamp(current_coin, 0, NUM_COIN_KINDS - 1);
    give_coins(winner, kind, s32(stake));
    u32& won = profile_of(winner).coins_won[kind];
    // The totals of coins won and lost also stop at the largest u32 instead of wrapping.
    won = u32(std::min<u64>(u64(won) + stake, UINT32_MAX));
    u32& lost = profile_of(winner ^ 1).coins_lost[kind];
    lost = u32(std::min<u64>(u64(lost) + stake, UINT32_MAX));
    // With the stake at 0, a second call returns early and a later refund adds nothing.
    reset_psel_wager();
}

// Cancels an agreed wager and returns the stake to both players; without both acceptances no coins
// have moved, so it does nothing. Logout calls it before saving.
void ck_restore_kiddy() {
    if (!both_paid()) return;
    clear_paid();
    refund_stake();
    current_bet = 0;
    current_coin = 0;
}

// Returns the coin kind, not the table position held in coin_offset.
s32 get_curr_coin_offset() {
    return current_coin;
}
