/*
 * Runs a small menu and the screens that show and erase stored profiles, each a routine that draws
 * its pictures, polls one controller in a sleep loop and hands control on. A routine either calls
 * the next one directly or jumps to it and does not come back. The pictures come from one art
 * section, so the world that loads it has to be built first. The browsing screens read the card
 * images in storage_status, and pos_device and pos_slot carry the shown profile over to the erase
 * confirmation.
 */
#include "persist/plyrprofile_menu.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_art.h"
#include "persist/plyrprofile_nameentry.h"
#include "render/display.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

s32 pprofile_player = 0;
s32 pprofile_pad = 0;
s32 pos_device = -1;
s32 pos_slot = -1;

// The two middle numbers are rows of this same table and wrap: from item 0, up leads to 2 and down
// to 1. The menu loop follows them without a range check.
const pne_main_menu_item pne_main_menu_data_table[NUM_PNE_MENU_ITEMS] = {
    {165, 2, 1, p_player_name_entry},
    {88, 0, 2, p_player_view_profile},
    {13, 1, 0, p_player_erase_profile},
};

namespace {

constexpr u32 NAMEENTRY_SLOT = 17;
constexpr u32 SND_MOVE = 1139;
constexpr u32 SND_BACK = 1135;
constexpr u32 SND_DONE = 1143;

s32 profile_pad() {
    return pprofile_pad == 1 ? 1 : 0;
}

void remove_oid(u32 oid) {
    destroy_screen_objs_oid(oid);
    del_string_obj_by_id(oid);
}

// The mode's world: an empty one with its camera, the section, the sound banks, the fonts and
// the burning backdrop.
void build_profile_world() {
    // The state set here is what enter_profile_mode_screens tests, so later routines do not build
    // the world twice. The camera comes before the backdrop, which places it only if it exists.
    set_game_state(GAME_STATE_NAME_ENTRY);
    turn_display_off();
    create_empty_world();
    init_camera();
    set_background_color(8, 4, 4, 255); // the night behind the flames
    turn_camera_on();
    load_ssf(ssf_dir_nameentryart);
    if (!is_section_loading_or_loaded_language(NAMEENTRY_SLOT, &sec_nameentryart))
        unload_section(NAMEENTRY_SLOT);
    load_section_language(NAMEENTRY_SLOT, &sec_nameentryart); // waits for a load under way
    setup_sound_banks(1);
    for (s32 font : {0, 1, 3, 4, 2, 8, 17}) load_font(font);
    start_fire_and_smoke_backdrop();
}

// Leaves a screen of the mode for another through a change of screen.
[[noreturn]] void jump_to(qxproc_code next) {
    gamelogic_jump(0, next);
    // Should gamelogic_jump return, the loop keeps the promise of [[noreturn]] and sleeps so that
    // other processes can run.
    for (;;) qxproc_sleep(1.0f);
}

} // namespace

void enter_profile_mode_screens() {
    if (game_state != GAME_STATE_NAME_ENTRY) build_profile_world();
}

f32 p_player_name_entry_point() {
    // Built without the state test, as this is the way into the mode. A menu_pad other than 0 or 1
    // leaves at once, before pprofile_pad is touched.
    build_profile_world();
    pprofile_player = s32(menu_pad);
    unload_player_profiles();
    if (pprofile_player != 0 && pprofile_player != 1) return p_player_name_exit_point();
    pprofile_pad = pprofile_player;
    return p_main_profile_menu();
}

f32 p_player_name_exit_point() {
    // The section has to be unloaded before the jump, because jump_to never returns.
    unload_section(NAMEENTRY_SLOT);
    jump_to(p_mode_select);
}

// ---- the menu ----

f32 p_main_profile_menu() {
    enter_profile_mode_screens();
    const s32 pad = profile_pad();
    ne_halves(OID_PROFILE_MENU, 0x19, 0x1A, 0);
    ne_halves(OID_PROFILE_MENU, 0x31, 0x32, 238);
    s32 item = 0;
    const s32 y = s32(pne_main_menu_data_table[item].cursor_y);
    screen_obj* left = ne_picture(OID_PROFILE_MENU, 0x17, 130, y);
    screen_obj* right = ne_picture(OID_PROFILE_MENU, 0x18, 386, y);
    ne_picture(OID_PROFILE_MENU, 0x06, 45, 413);
    ne_picture_right(OID_PROFILE_MENU, 0x08, 45, 413);
    // The loop moves both cursor halves through their pointers, so a missing one ends the mode
    // here, before the card scan is started and would need stopping.
    if (!left || !right) {
        remove_oid(OID_PROFILE_MENU);
        return p_player_name_exit_point();
    }
    blink_cursor(left, PID_PNE_CURSOR_BLINK, 12, 6);
    blink_cursor(right, PID_PNE_CURSOR_BLINK, 12, 6);
    start_async_memcard_scan();
    turn_display_on();
    fade_from_black(10);
    controller_removed_check();
    qxproc_sleep(20.0f);
    turn_controllers_on();
    qxproc_code chosen = nullptr;
    for (;;) {
        qxproc_sleep(1.0f);
        // Up is looked at first and hides a down press of the same pass. After a move the pass
        // starts again, so the buttons are not read in it.
        const bool up = check_switch_edge(pad, SW_LUP) != 0;
        if (up || check_switch_edge(pad, SW_LDN)) {
            item = up ? pne_main_menu_data_table[item].above : pne_main_menu_data_table[item].below;
            left->y = right->y = s32(pne_main_menu_data_table[item].cursor_y);
            snd_req(SND_MOVE);
            qxproc_sleep(10.0f);
            continue;
        }
        if (check_switch_action(pad, 0)) {
            snd_req(SND_DONE);
            // Creating needs an empty slot, so only item 0 can be held back. State 1 on both cards
            // gives the no-cards message; failing that, one full card is enough for the no-room
            // message. Any other mix returns to the loop without a message.
            if (item == 0 && !is_empty_profile_slot_available()) {
                const storage_status_rec& a = storage_status[0];
                const storage_status_rec& b = storage_status[1];
                // State 5 counts as full whatever the count says; in state 0 the count decides, so
                // 8 profiles are full and 7 are not.
                auto full = [](const storage_status_rec& s) {
                    return s.state == 5 || (s.state == 0 && s.profile_count >= PROFILES_PER_CARD);
                };
                if (a.state == 1 && b.state == 1) {
                    mcard_msg_no_cards_at_cap();
                    mcard_msg_end();
                } else if (full(a) || full(b)) {
                    mcard_msg_no_room_for_profile();
                    mcard_msg_end();
                }
                continue;
            }
            chosen = pne_main_menu_data_table[item].routine;
            break;
        }
        if (check_switch_action(pad, 1)) {
            snd_req(SND_BACK);
            break;
        }
    }
    qxproc_sleep(10.0f);
    fade_to_black(10);
    turn_display_off();
    remove_oid(OID_PROFILE_MENU);
    // Both ways out of the loop pass here, so the scan does not outlive the menu. chosen is null
    // only after a cancel; otherwise the next screen runs as a plain call.
    kill_async_memcard_scan();
    return chosen ? chosen() : p_player_name_exit_point();
}

// ---- view and erase ----

void format_value_to_display(char* text, u32 value) {
    char d[16];
    // The digit count picks the form. 1234567 has seven digits and becomes 1.23 M; 4294967295, the
    // largest u32, has ten and becomes 4.29 G.
    const s32 n = std::snprintf(d, sizeof d, "%u", value);
    switch (n) {
    case 1: case 2: case 3: case 4: case 5: case 6: std::snprintf(text, 32, "%s", d); break;
    case 7: std::snprintf(text, 32, "%c.%c%c M", d[0], d[1], d[2]); break;
    case 8: std::snprintf(text, 32, "%c%c.%c M", d[0], d[1], d[2]); break;
    case 9: std::snprintf(text, 32, "%c%c%c M", d[0], d[1], d[2]); break;
    case 10: std::snprintf(text, 32, "%c.%c%c G", d[0], d[1], d[2]); break;
    default: std::snprintf(text, 32, "%s", general_text(49)); break;
    }
}

void pv_recalculate_profiles_and_position(s32* card, s32* slot, s32* total, s32* index) {
    *total = s32(storage_status[0].profile_count) + s32(storage_status[1].profile_count);
    *index = *total / 2;
    *card = *slot = -1;
    if (*total <= 0) return;
    // The start is the last slot of the last card, so index + 1 steps are needed: with five
    // profiles index is 2 and three steps reach the third. Card and slot are set only when all
    // steps succeed, so a failed search leaves them at -1.
    s32 c = NUM_STORAGE_DEVICES - 1, s = PROFILES_PER_CARD - 1;
    for (s32 i = 0; i <= *index; ++i)
        if (!find_next_profile(&c, &s)) return;
    *card = c;
    *slot = s;
}

namespace {

u32 sum_of(const u32 (&coins)[NUM_COIN_KINDS]) {
    // Added in 64 bits and held at the u32 limit instead of wrapping: two kinds of 3000000000
    // coins make 6000000000, which is returned as 4294967295.
    u64 sum = 0;
    for (u32 c : coins) sum += c;
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(sum);
}

void icon_at(u32 oid, const plyr_profile& p, s32 x, s32 y) {
    if (p.icon < PROFILE_NO_ICON)
        if (screen_obj* o = load_2d_pfxobj_xy(PNE_ANY_SLOT, oid, ppwls_icon[p.icon].large_art, 0, x, y))
            screen_obj_to_front(o);
}

} // namespace

void update_pv_screen_data(s32 card, s32 slot, s32 total, s32 index) {
    remove_oid(OID_SHOWN_PROFILE);
    remove_oid(OID_PROFILE_LABELS);
    if (card < 0 || card >= NUM_STORAGE_DEVICES || slot < 0 || slot >= PROFILES_PER_CARD) {
        string_center_xy(OID_PROFILE_LABELS, 4, general_text(48), 320, 140);
        return;
    }
    const plyr_profile& p = storage_status[card].image.profile[slot];
    ne_picture(OID_SHOWN_PROFILE, 0x66, 284, 323);
    icon_at(OID_SHOWN_PROFILE, p, 288, 330);
    // The buffer starts zeroed and its last byte is not copied over, so the name is terminated
    // even when all its stored places are used.
    char name[PROFILE_NAME_BYTES] = {};
    std::memcpy(name, p.name, PROFILE_NAME_BYTES - 1);
    string_center_xy(OID_SHOWN_PROFILE, 4, name[0] ? name : " ", 320, 252);

    static constexpr s32 left_labels[5][2] = {{50, 207}, {51, 185}, {52, 163}, {53, 141}, {54, 119}};
    for (const auto& l : left_labels) string_left_xy(OID_PROFILE_LABELS, 17, general_text(l[0]), 70, l[1]);
    ne_picture(OID_PROFILE_LABELS, 0x67, 349, 195);
    static constexpr s32 coin_labels[4][2] = {{55, 180}, {56, 160}, {57, 140}, {58, 120}};
    for (const auto& l : coin_labels) string_left_xy(OID_PROFILE_LABELS, 17, general_text(l[0]), 362, l[1]);

    char text[32];
    std::snprintf(text, sizeof text, "%10d", s32(p.versus_wins));
    string_right_xy(OID_PROFILE_LABELS, 17, text, 310, 207);
    std::snprintf(text, sizeof text, "%10d", s32(p.versus_losses));
    string_right_xy(OID_PROFILE_LABELS, 17, text, 310, 185);
    // Widened before the addition, so that two large counts cannot wrap. With no games played,
    // general text 59 replaces a division by zero; 3 wins and 1 loss give 75.0 %.
    const u64 played = u64(p.versus_wins) + p.versus_losses;
    if (played) std::snprintf(text, sizeof text, "%3.1f %%", 100.0 * f64(p.versus_wins) / f64(played));
    else std::snprintf(text, sizeof text, "%s", general_text(59));
    string_right_xy(OID_PROFILE_LABELS, 17, text, 310, 163);
    s32 quest = p.quest_training;
    for (u8 t : p.quest_trials) quest += t;
    std::snprintf(text, sizeof text, "%d/%d", quest, QUEST_STEPS);
    string_right_xy(OID_PROFILE_LABELS, 17, text, 310, 141);
    std::snprintf(text, sizeof text, "%d", s32(p.ladders_completed));
    string_right_xy(OID_PROFILE_LABELS, 17, text, 310, 119);

    const u32 sums[4] = {sum_of(p.coins_earned), sum_of(p.coins_spent), sum_of(p.coins_won),
                         sum_of(p.coins_lost)};
    // sums follows the order of coin_labels, whose heights it borrows, so the two have to be
    // changed together.
    for (s32 i = 0; i < 4; ++i) {
        format_value_to_display(text, sums[i]);
        string_right_xy(OID_PROFILE_LABELS, 17, text, 557, coin_labels[i][1]);
    }
    // Ordered by coin kind, not from left to right: kind 0 stands rightmost at 550, kind 2
    // leftmost at 85.
    static constexpr s32 balance_x[NUM_COIN_KINDS] = {550, 178, 85, 271, 364, 457};
    for (s32 kind = 0; kind < NUM_COIN_KINDS; ++kind) {
        format_value_to_display(text, p.coins[kind]);
        string_center_xy(OID_PROFILE_LABELS, 0, text, balance_x[kind], 36);
    }

    static constexpr s32 earlier_x[3] = {184, 114, 44};
    static constexpr s32 later_x[3] = {395, 465, 535};
    // c and s walk away from the shown profile, each icon going one place further out. The bounds
    // stop the walk at the first and last profile: with total 5 and index 1, there is one icon on
    // the left and three on the right.
    s32 c = card, s = slot;
    for (s32 k = 0; k < 3 && index - k > 0; ++k)
        if (const plyr_profile* q = find_previous_profile(&c, &s)) icon_at(OID_SHOWN_PROFILE, *q, earlier_x[k], 330);
    c = card, s = slot;
    for (s32 k = 0; k < 3 && index + k < total - 1; ++k)
        if (const plyr_profile* q = find_next_profile(&c, &s)) icon_at(OID_SHOWN_PROFILE, *q, later_x[k], 330);
    if (index > 0) ne_picture(OID_SHOWN_PROFILE, 0x0B, 247, 343);
    if (index < total - 1) ne_picture(OID_SHOWN_PROFILE, 0x0C, 359, 343);
}

namespace {

// The screen both share; erase waits before its fade, view after it. Returns with the
// player's answer: true accept on a profile (erase only), false back.
bool browse_profiles(bool erase) {
    const u32 background = erase ? OID_ERASE_BACKGROUND : OID_VIEW_BACKGROUND;
    const s32 pad = profile_pad();
    pos_device = pos_slot = -1;
    // The coin strip over the background, so that the panel does not hide it.
    ne_halves(background, 0x20, 0x21, 0);
    ne_halves(background, 0x62, 0x63, 238);
    ne_picture(background, 0x6F, 10, 0);
    ne_picture(background, 0x70, 522, 0);
    ne_picture(background, erase ? 0x65 : 0x64, 199, 415);
    ne_picture(background, 0x06, 48, 413);
    if (erase) ne_picture_right(background, 0x73, 48, 413);
    s32 total = 0, index = 0;
    pv_recalculate_profiles_and_position(&pos_device, &pos_slot, &total, &index);
    update_pv_screen_data(pos_device, pos_slot, total, index);
    turn_display_on();
    if (erase) qxproc_sleep(40.0f);
    fade_from_black(10);
    if (!erase) qxproc_sleep(20.0f);
    // The cards are looked at on the 61st pass and then on every 31st. A reported change counts
    // the profiles again, so the view goes back to the middle one.
    s32 since_refresh = 0, refresh_after = 61;
    for (;;) {
        qxproc_sleep(1.0f);
        if (++since_refresh >= refresh_after) {
            since_refresh = 0;
            refresh_after = 31;
            if (update_storage_status()) {
                pv_recalculate_profiles_and_position(&pos_device, &pos_slot, &total, &index);
                update_pv_screen_data(pos_device, pos_slot, total, index);
            }
        }
        if (total > 0) {
            const bool previous = check_switch_edge(pad, SW_LLT) && index > 0;
            const bool next = !previous && check_switch_edge(pad, SW_LRT) && index < total - 1;
            if (previous || next) {
                // The search moves pos_device and pos_slot in place; index follows only on
                // success, which keeps the three in agreement.
                if (previous ? find_previous_profile(&pos_device, &pos_slot)
                             : find_next_profile(&pos_device, &pos_slot)) {
                    index += previous ? -1 : 1;
                    snd_req(SND_MOVE);
                    update_pv_screen_data(pos_device, pos_slot, total, index);
                } else { // the cards changed under the screen
                    pv_recalculate_profiles_and_position(&pos_device, &pos_slot, &total, &index);
                    update_pv_screen_data(pos_device, pos_slot, total, index);
                }
            }
        }
        // Accepting counts only while a profile is shown. The screen is left up and lit on this
        // way out, since the confirmation draws over it.
        if (erase && total > 0 && pos_device >= 0 && check_switch_action(pad, 0)) {
            snd_req(SND_DONE);
            qxproc_sleep(20.0f);
            return true;
        }
        if (check_switch_action(pad, 1)) {
            snd_req(SND_DONE);
            return false;
        }
    }
}

void leave_browse(u32 background) {
    // Black comes first, so the pictures are not seen to vanish. The erase confirmation leaves
    // through here too, hence its pictures in the list.
    fade_to_black(10);
    turn_display_off();
    remove_oid(background);
    remove_oid(OID_SHOWN_PROFILE);
    remove_oid(OID_PROFILE_LABELS);
    remove_oid(OID_ERASE_CONFIRM);
}

} // namespace

f32 p_player_view_profile() {
    enter_profile_mode_screens();
    browse_profiles(false);
    leave_browse(OID_VIEW_BACKGROUND);
    jump_to(p_main_profile_menu);
}

f32 p_player_erase_profile() {
    enter_profile_mode_screens();
    // Called directly and not by a jump, because the browse screen stays up behind the question.
    if (browse_profiles(true)) return erase_profile_confirmation();
    leave_browse(OID_ERASE_BACKGROUND);
    jump_to(p_main_profile_menu);
}

f32 erase_profile_confirmation() {
    const s32 pad = profile_pad();
    remove_oid(OID_PROFILE_LABELS);
    ne_picture(OID_ERASE_CONFIRM, 0x04, 142, 97);
    ne_picture(OID_ERASE_CONFIRM, 0x05, 398, 97);
    qxproc_sleep(30.0f);
    for (;;) {
        qxproc_sleep(1.0f);
        if (check_switch_action(pad, 0)) {
            erase_player_profile(pos_device, pos_slot);
            break;
        }
        if (check_switch_action(pad, 1)) break;
    }
    // Either answer leads back to the erase screen, which counts the profiles anew and shows the
    // middle one.
    snd_req(SND_DONE);
    leave_browse(OID_ERASE_BACKGROUND);
    jump_to(p_player_erase_profile);
}

s32 erase_player_profile(s32 card, s32 slot) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || slot < 0 || slot >= PROFILES_PER_CARD) return 0;
    storage_status_rec& st = storage_status[card];
    // Closes the gap in the card image: erasing slot 5 copies 6 to 5 and 7 to 6, then the last
    // slot gets the default. The upward order matters, as each slot has to be read before it is
    // overwritten.
    for (s32 s = slot; s < PROFILES_PER_CARD - 1; ++s) st.image.profile[s] = st.image.profile[s + 1];
    set_profile_to_default(&st.image.profile[PROFILES_PER_CARD - 1]);
    st.in_use[PROFILES_PER_CARD - 1] = 0;
    // The status is recalculated after the image has changed, and that same image is then written.
    // The result of the save is the result here.
    storage_status_change_calculations(card);
    return save_to_memcard_w_error(card, 4, nullptr, &st.image, 0, &st.free_blocks, &st.free_files);
}
