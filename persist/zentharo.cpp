/*
 * Keeps the coin balances and shows their changes. An award credits the profile first, then plays
 * its panel from fade-in to clean-up inside the calling process. A vault purchase changes the
 * balances, saves them and puts them back when the save fails. The vault operations take player,
 * profile and cell from vault_state, which the vault screen must fill beforehand. A coin prize is
 * paid inside deduct_dukrals; award_dukrals later only counts it up on screen.
 */
#include "persist/zentharo.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <cstdio>

extern const ssf_dir_entry ssf_dir_dukralaward[];
extern const qx_file_info sec_dukralaward;

namespace {

// The section goes in the high half and the entry in the low half: award_art(5) is 0x01790005.
constexpr u32 award_art(u32 entry) {
    return DUKRALAWARD_SECTION << 16 | entry;
}

constexpr s32 TXT_YOU = 1;
constexpr s32 TXT_EARNED = 2;
constexpr s32 TXT_DUKRALS = 3;
constexpr s32 SND_QUEST_AWARD = 461;
constexpr s32 PRIORITY_COUNTING = 27;
constexpr s32 AWARD_HOLD_TICKS = 180;
constexpr s32 WARNING_TICKS = 240;
constexpr s32 VAULT_ART_SLOT = 17;
constexpr u32 VAULT_ART_SECTION = 0x127;
constexpr u32 OID_VAULT_PICTURES = 0x8300;
constexpr u32 OID_VAULT_TEXTS = 0x8301;

plyr_profile& profile_of(s32 player) {
    return player == 0 ? p1_profile : p2_profile;
}

void set_string_colour(string_obj* s, const dukral_display_row& d) {
    s->string.colour[0] = d.r;
    s->string.colour[1] = d.g;
    s->string.colour[2] = d.b;
    s->string.colour[3] = 255;
}

void set_panel_alpha(u32 oid, u32 text_oid, s32 a) {
    pfx_2d_obj_set_alpha_by_id(oid, u8(a));
    pfx_2d_font_set_alpha_by_id(text_oid, u8(a));
}

// Counts the shown balance of a kind by delta with the tick sound.
void count_shown_balance(s32 kind, u32 from, s32 delta) {
    // The tick sound runs as a process of its own and is ended by its id once the count returns;
    // otherwise it would go on ticking.
    auto* text = reinterpret_cast<string_obj*>(qxitem_get(&vault_state.balance_text[kind]));
    create_qxproc_generic_nostack(PID_COUNTING_SOUND, PRIORITY_COUNTING, p_counting_sound,
                                  sizeof(qxhdr), nullptr);
    display_numerical_change(text, dukral_string_positions[kind].x, 0, 1, s32(from), delta, 1, 20);
    destroy_qxprocs_pid(PID_COUNTING_SOUND);
}

// Coin prizes are kinds 100 to 105, so 103 pays coin kind 3. A cell bought again pays nothing,
// which keeps its prize from being collected twice.
bool cell_pays_coins() {
    return !vault_state.buying_again && vault_state.prize_kind >= 100 &&
           vault_state.prize_kind - 100 < COIN_KINDS;
}

// The warning's five objects: weak, so that a screen change that took them is noticed.
qxitem warning_items[5];

qxhdr* warning_obj(s32 i) {
    return qxitem_get(&warning_items[i]);
}

void make_warning_objs(const char* row0, const char* row1) {
    const s32 cx = screen_width / 2;
    const struct {
        u32 entry;
        s32 x, y;
    } pictures[3] = {{0x18, cx - 272, 240}, {0x19, cx - 272 + 512, 240}, {0x1A, cx - 64, 368}};
    for (s32 i = 0; i < 3; ++i) {
        // An object still alive from an earlier warning is reused; one whose handle reads null is
        // made anew.
        if (warning_obj(i)) continue;
        screen_obj* o = load_2d_pfxobj_xy(VAULT_ART_SLOT, OID_VAULT_PICTURES,
                                          VAULT_ART_SECTION << 16 | pictures[i].entry, 0,
                                          pictures[i].x, pictures[i].y);
        qxitem_set(&warning_items[i], o ? &o->header : nullptr);
    }
    const char* rows[2] = {row0, row1};
    const s32 ys[2] = {305, 275};
    for (s32 i = 0; i < 2; ++i) {
        if (warning_obj(3 + i)) continue;
        string_obj* s = string_center_xy(OID_VAULT_TEXTS, 3, rows[i], cx, ys[i]);
        qxitem_set(&warning_items[3 + i], s ? &s->header : nullptr);
    }
}

void show_warning_objs(bool show) {
    for (s32 i = 0; i < 3; ++i)
        if (auto* o = reinterpret_cast<screen_obj*>(warning_obj(i))) show ? unhide_screen_obj(o) : hide_screen_obj(o);
    for (s32 i = 3; i < 5; ++i)
        if (auto* s = reinterpret_cast<string_obj*>(warning_obj(i))) show ? unhide_string_obj(s) : hide_string_obj(s);
}

} // namespace

// Indexed by coin kind; the name row is the kind plus 4.
const dukral_display_row dukral_display_list[COIN_KINDS] = {
    {award_art(5), 180, 180, 180, 4}, {award_art(2), 85, 82, 78, 5},   {award_art(1), 45, 64, 122, 6},
    {award_art(3), 28, 96, 19, 7},    {award_art(6), 145, 20, 20, 8}, {award_art(4), 184, 127, 36, 9}};

const lang_string_row warning_string_table[2] = {
    {{"YOU CANNOT AFFORD", "NO PUEDES PERMITIRTE", "DIESES UMBRASK KANNST", "VOUS NE POUVEZ PAS",
      "NON PUOI PERMETTERTI", "YOU CANNOT AFFORD"}},
    {{"THIS UMBRASK", "ESTE UMBRASK", "DU DIR NICHT LEISTEN", "VOUS OFFRIR CET UMBRASK",
      "QUESTO UMBRASK", "THIS UMBRASK"}}};

zentharo_vault_state vault_state = {};
// Indexed by coin kind, not from left to right: kind 2 stands leftmost at 86 and kind 0 rightmost
// at 546, with 92 between neighbours.
const dukral_string_position dukral_string_positions[COIN_KINDS] = {
    {546, 34}, {178, 34}, {86, 34}, {270, 34}, {362, 34}, {454, 34}};
s32 counting_sound_countdown = 0;

void give_dukral_award(s32 player, u32 amount, s32 kind, s32 y) {
    if (player != 0 && player != 1) {
        std::fprintf(stderr, "give_dukral_award: no player %d\n", int(player));
        return;
    }
    if (kind < 0 || kind >= COIN_KINDS) {
        std::fprintf(stderr, "give_dukral_award: no coin kind %d\n", int(kind));
        return;
    }
    // 1.
    plyr_profile& p = profile_of(player);
    // The credit comes before any drawing or sleeping, so the balance is already right while the
    // panel is up. Saving it is left to the caller.
    p.coins[kind] += amount;
    p.coins_earned[kind] += amount;
    // 2.
    if (!is_artid_in_section_slot(DUKRALAWARD_SLOT, award_art(0))) {
        // The price warning draws from slot 17 too, so another section may hold it by now; that
        // one is dropped before the award art goes in.
        unload_section(DUKRALAWARD_SLOT);
        load_ssf(ssf_dir_dukralaward);
        load_section(DUKRALAWARD_SLOT, &sec_dukralaward);
    }
    // 3.
    for (s32 f : {2, 1, 0}) load_font(f);
    // 4.
    const s32 x0 = player == 0 ? 64 : 320;
    // Each player has ids and a screen half of their own (centres 192 and 448), so fading or
    // deleting one panel leaves the other alone.
    const u32 oid = player == 0 ? 0x9006 : 0x901B;
    const u32 text_oid = player == 0 ? 0x9007 : 0x901C;
    const s32 cx = x0 + 128;
    const dukral_display_row& d = dukral_display_list[kind];
    load_2d_pfxobj_xy(DUKRALAWARD_SLOT, oid, d.artid, 0, x0 + 96, y + 174);
    load_2d_pfxobj_xy(DUKRALAWARD_SLOT, oid, award_art(0), 0, x0, y);
    string_center_xy(text_oid, 0, oxu_get_string(TXT_YOU), cx, y + 158);
    string_center_xy(text_oid, 0, oxu_get_string(TXT_EARNED), cx, y + 138);
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(amount));
    if (string_obj* s = string_center_xy(text_oid, 1, text, cx, y + 112))
        set_string_colour(s, d);
    const s32 lang = get_language_index();
    // For these language indices the coin word takes the upper row, y + 92, and the kind's name
    // the lower one, y + 73; for the others the two change places.
    const bool name_below = lang == 1 || lang == 3 || lang == 4;
    string_center_xy(text_oid, 0, oxu_get_string(d.name_row), cx, name_below ? y + 73 : y + 92);
    string_center_xy(text_oid, 0, oxu_get_string(TXT_DUKRALS), cx, name_below ? y + 92 : y + 73);
    string_center_xy(text_oid, 2, p.name, cx, y + 31);
    // 5.
    if (mode_of_play == MODE_QUEST) snd_req(SND_QUEST_AWARD);
    // 6.
    for (s32 a = 0;;) {
        set_panel_alpha(oid, text_oid, a);
        if (a == 255) break;
        qxproc_sleep(1.0f);
        // Capped because u8(256) would be 0 and blank the panel: the steps run 0, 8, ... 248, 255.
        a = a + 8 > 255 ? 255 : a + 8;
    }
    // 7.
    for (s32 t = 0; t < AWARD_HOLD_TICKS; ++t) {
        qxproc_sleep(1.0f);
        if (check_switch_edge(player, SW_RDN)) break;
    }
    // 8.
    for (s32 a = 255; a > 0;) {
        // Held at 0 because the last step, 7 - 8, would become 255 as a u8 and flash the panel at
        // full strength.
        a = a - 8 < 0 ? 0 : a - 8;
        set_panel_alpha(oid, text_oid, a);
        qxproc_sleep(1.0f);
    }
    // 9.
    destroy_screen_objs_oid(oid);
    del_string_obj_by_id(text_oid);
}

void award_dukrals() {
    if (!cell_pays_coins()) return;
    const s32 kind = vault_state.prize_kind - 100;
    const u32 amount = u32(vault_state.prize_value);
    const u32 balance = vault_state.profile ? vault_state.profile->coins[kind] : 0;
    // The profile already holds the prize, so the count starts below it: with 600 held after a
    // prize of 300, it runs from 300 to 600.
    count_shown_balance(kind, balance - amount, s32(amount));
}

// Does not compare the balance with the amount; the caller must have done that, as buy does in the
// vault.
s32 deduct_dukrals(u32 amount, s32 kind) {
    plyr_profile* p = vault_state.profile;
    if (!p || kind < 0 || kind >= COIN_KINDS) return 0;
    // Kept for the count on screen, because a prize of the same kind changes the balance again
    // before it. With 500 held, a price of 200 and a prize of 300, the count runs from 500 to 300
    // while the profile holds 600.
    const u32 old_balance = p->coins[kind];
    p->coins[kind] -= amount;
    p->coins_spent[kind] += amount;
    const bool prize = cell_pays_coins();
    const s32 prize_kind = vault_state.prize_kind - 100;
    const u32 prize_amount = u32(vault_state.prize_value);
    if (prize) {
        p->coins[prize_kind] += prize_amount;
        p->coins_earned[prize_kind] += prize_amount;
    }
    if (!save_profile(vault_state.player, 2)) {
        // Balances and running totals are both put back, so the profile in memory matches its
        // state before the call.
        if (prize) {
            p->coins[prize_kind] -= prize_amount;
            p->coins_earned[prize_kind] -= prize_amount;
        }
        p->coins[kind] += amount;
        p->coins_spent[kind] -= amount;
        return 0;
    }
    count_shown_balance(kind, old_balance, -s32(amount));
    qxproc_sleep(30.0f);
    return 1;
}

f32 p_counting_sound() {
    // The sound comes on every sixth call: one call plays it and sets 5, the next five count down
    // to 0.
    if (counting_sound_countdown < 1) {
        counting_sound_countdown = 5;
        snd_req(SND_COUNTING_TICK);
    } else {
        --counting_sound_countdown;
    }
    return 1.0f;
}

void display_price_warning() {
    // 1.
    const char* row0 = get_string_ext(warning_string_table, 2, 0);
    const char* row1 = get_string_ext(warning_string_table, 2, 1);
    snd_req(SND_PRICE_WARNING);
    // 2.
    make_warning_objs(row0, row1);
    // 3.
    show_warning_objs(true);
    for (s32 t = 0; t < WARNING_TICKS; ++t) {
        // Sleeping before the test gives the press that asked for the purchase a tick to pass, so
        // it does not close the warning at once.
        qxproc_sleep(1.0f);
        if (check_switch_edge(vault_state.pad, SW_RDN)) break;
    }
    // 4.
    show_warning_objs(false);
}
