/*
 * Reads six-symbol player codes from the controller and finds the stored profiles they belong to.
 * Both new-profile screens and the gate share enter_code, which differs between them only by the
 * rules passed in. For a new profile the entry screen fills player_zavrit and calls the
 * confirmation directly, which compares a second typing against it. The gate keeps its own buffer,
 * hands it to load_profile and asks the player to accept the profile found before it jumps on.
 * Waiting is done with qxproc_sleep, so the screen routines must run inside a process.
 */
#include "persist/plyrprofile_zavrit.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/journey_mode.h"
#include "frontend/medralt.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_art.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"
#include "persist/zentharo_vault.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

// Symbols run from 1 to 12, which leaves 0 free to mean "no button" in first_zavrit_symbol and
// "not entered" in a cleared code.
const zavrit_button pne_zavrit_data_table[NUM_ZAVRIT_BUTTONS] = {
    {SW_LUP, 1}, {SW_LLT, 2}, {SW_LDN, 3}, {SW_LRT, 4},  {SW_L1, 5},  {SW_L2, 6},
    {SW_R1, 7},  {SW_R2, 8},  {SW_RUP, 9}, {SW_RLT, 10}, {SW_RDN, 11}, {SW_RRT, 12},
};

// Written by the entry screen and compared by the confirmation, so it must stay untouched between
// the two.
u8 player_zavrit[PROFILE_CODE_BYTES] = {};

// Looks for new presses, so a button held down enters its symbol once. With SW_LUP and SW_RUP
// pressed in the same tick the result is 1, not 9.
u8 first_zavrit_symbol(s32 pad) {
    for (const zavrit_button& b : pne_zavrit_data_table)
        if (check_switch_edge(pad, b.sw)) return b.symbol;
    return 0;
}

namespace {

constexpr s32 ANY_SLOT = PNE_ANY_SLOT;
constexpr u32 NAMEENTRY_SLOT = 17;
constexpr s32 SCREEN_WIDTH = PNE_SCREEN_WIDTH;

// Pictures and strings are kept apart but share ids, so clearing an id takes both calls.
void remove_oid(u32 oid) {
    destroy_screen_objs_oid(oid);
    del_string_obj_by_id(oid);
}

void remove_code_screen() {
    remove_oid(OID_ZAVRIT_SCREEN);
    remove_oid(OID_ZAVRIT_SLOTS);
}

// The code screens' frame: a background pair, the ember strip at y 238, the slots' plate.
void code_screen_frame(u32 left, u32 right) {
    ne_picture(OID_ZAVRIT_SCREEN, left, 0, 0);
    ne_picture(OID_ZAVRIT_SCREEN, right, 512, 0);
    ne_picture(OID_ZAVRIT_SCREEN, 0x31, 0, 238);
    ne_picture(OID_ZAVRIT_SCREEN, 0x32, 512, 238);
    ne_picture(OID_ZAVRIT_SCREEN, 0x1B, 128, 331);
    ne_picture(OID_ZAVRIT_SCREEN, 0x1C, 384, 331);
}

// The six slots: an empty marker under a filled one, shown once its symbol is in.
struct code_slots {
    // An entry is null when its picture could not be made; the users of this array check for that.
    screen_obj* filled[PROFILE_CODE_BYTES];
};

code_slots make_code_slots() {
    code_slots s{};
    for (s32 i = 0; i < PROFILE_CODE_BYTES; ++i) {
        // The slots stand 46 apart: slot 0 at x 171, slot 5 at 171 + 230 = 401. The filled picture
        // takes the same place, so showing or hiding it is enough to change the slot.
        ne_picture(OID_ZAVRIT_SLOTS, 0x16, 171 + 46 * i, 367);
        s.filled[i] = ne_picture(OID_ZAVRIT_SLOTS, 0x15, 171 + 46 * i, 367);
        if (s.filled[i]) hide_screen_obj(s.filled[i]);
    }
    return s;
}

// Sets all the slots from the count instead of changing one, so the same call fills and clears: n
// = 2 shows slots 0 and 1 and hides the rest, n = 0 hides them all.
void show_filled(const code_slots& s, s32 n) {
    for (s32 i = 0; i < PROFILE_CODE_BYTES; ++i) {
        if (!s.filled[i]) continue;
        if (i < n) unhide_screen_obj(s.filled[i]);
        else hide_screen_obj(s.filled[i]);
    }
}

// The "code cleared" notice at (192, 381) for 60 ticks.
void show_cleared_notice() {
    screen_obj* notice = ne_picture(OID_ZAVRIT_SCREEN, 0x27, 192, 381);
    // The caller is held here as well, so no symbol is read while the notice stands.
    qxproc_sleep(60.0f);
    if (notice) destroy_screen_obj(notice);
}

// What differs between the screens that use enter_code.
struct code_entry_rules {
    u32 symbol_sound;
    // Ticks to wait after each symbol, the sixth included, so that its filled slot can be seen
    // before the code is acted on; 0 for no wait.
    f32 pause_after_symbol;
    bool start_leaves; // the gate: START leaves instead of clearing
    // Called with the number of symbols in so far, 1 to 6; may be null.
    void (*on_symbol)(s32 count);
};

// Reads six symbols into code from the controller; false when START asked to leave.
bool enter_code(const code_slots& slots, u8 code[PROFILE_CODE_BYTES], s32 pad,
                const code_entry_rules& rules) {
    std::memset(code, 0, PROFILE_CODE_BYTES);
    show_filled(slots, 0);
    s32 n = 0;
    while (n < PROFILE_CODE_BYTES) {
        // Sleeping first gives every pass its own tick, including those that continue early;
        // without it the loop would never let other processes run.
        qxproc_sleep(1.0f);
        // START is looked at before the symbols, so it wins when both are pressed in one tick.
        if (check_switch_edge(pad, SW_START)) {
            if (rules.start_leaves) return false;
            n = 0;
            std::memset(code, 0, PROFILE_CODE_BYTES);
            show_filled(slots, 0);
            show_cleared_notice();
            continue;
        }
        const u8 symbol = first_zavrit_symbol(pad);
        if (!symbol) continue;
        // n is raised before it is used below, so show_filled and on_symbol get the count with
        // this symbol included.
        code[n++] = symbol;
        show_filled(slots, n);
        snd_req(rules.symbol_sound);
        if (rules.on_symbol) rules.on_symbol(n);
        if (rules.pause_after_symbol > 0.0f) qxproc_sleep(rules.pause_after_symbol);
    }
    return true;
}

// Any value of pprofile_pad other than 1 falls back to controller 0.
s32 creator_pad() {
    return pprofile_pad == 1 ? 1 : 0;
}

// The count returns to 1 when the code is cleared and begun again; the pid check keeps a second
// hint process from starting while the first is still alive.
void start_flash_on_first(s32 count) {
    if (count == 1 && !find_qxproc_pid(PID_ZAVRIT_FLASH))
        create_qxproc_generic_tinystack(PID_ZAVRIT_FLASH, 28, p_zavrit_entry_reset_flash, 0, nullptr);
}

constexpr u32 SND_SYMBOL = 1135;
constexpr u32 SND_SCREEN_DONE = 1143;

// Leaves a code screen of the new profile: the pause, the fade out, the screen gone.
void close_code_screen(f32 wait) {
    snd_req(SND_SCREEN_DONE);
    // Keeps the finished code in view for a moment. The objects are removed only after the fade
    // and with the display off, so the screen is not seen coming apart.
    qxproc_sleep(wait);
    fade_to_black(10);
    turn_display_off();
    remove_code_screen();
}

} // namespace

// ---- a new profile's code ----

const u32 pne_example_button_list[PROFILE_CODE_BYTES] = {0x0A, 0x13, 0x10, 0x0D, 0x0A, 0x12};

// Plays the example beside the player's own typing: one picture every 30 ticks, from x 172 to 172
// + 53 * 5 = 437, the last after 180 ticks. It runs as its own process and ends itself.
f32 p_player_zavrit_example() {
    for (s32 i = 0; i < PROFILE_CODE_BYTES; ++i) {
        qxproc_sleep(30.0f);
        ne_picture(OID_ZAVRIT_SCREEN, pne_example_button_list[i], 172 + 53 * i, 39);
        snd_req(SND_SYMBOL);
    }
    qxproc_die();
}

// Waits 180 ticks after the first symbol, then shows the hint for 60. The process is started by
// start_flash_on_first.
f32 p_zavrit_entry_reset_flash() {
    qxproc_sleep(180.0f);
    screen_obj* hint = ne_picture(OID_ZAVRIT_SCREEN, 0x28, 192, 410);
    qxproc_sleep(60.0f);
    if (hint) destroy_screen_obj(hint);
    qxproc_die();
}

f32 p_player_zavrit_entry() {
    code_screen_frame(0x22, 0x23);
    ne_picture(OID_ZAVRIT_SCREEN, 0x2E, 192, 410);
    const code_slots slots = make_code_slots();
    turn_display_on();
    fade_from_black(10);
    controller_removed_check();
    qxproc_sleep(10.0f);
    create_qxproc_generic_bigstack(PID_ZAVRIT_EXAMPLE, 27, p_player_zavrit_example, 0, nullptr);
    // The result can be ignored: with start_leaves false, enter_code returns only once six symbols
    // are in.
    enter_code(slots, player_zavrit, creator_pad(), {SND_SYMBOL, 0.0f, false, start_flash_on_first});
    close_code_screen(60.0f);
    // A quick player finishes before the example's 180 ticks are over. Left alive, either process
    // would go on drawing under OID_ZAVRIT_SCREEN, the id the confirmation screen uses too.
    destroy_qxprocs_pid(PID_ZAVRIT_FLASH);
    destroy_qxprocs_pid(PID_ZAVRIT_EXAMPLE);
    return p_player_zavrit_confirmation();
}

f32 p_player_zavrit_confirmation() {
    code_screen_frame(0x22, 0x23);
    ne_picture(OID_ZAVRIT_SCREEN, 0x30, 192, 410);
    const code_slots slots = make_code_slots();
    turn_display_on();
    fade_from_black(10);
    bool confirmed = false;
    for (s32 attempt = 0; attempt < ZAVRIT_CONFIRM_ATTEMPTS && !confirmed; ++attempt) {
        // A fresh buffer for each attempt, so player_zavrit keeps the first typing. enter_code
        // also empties the slots when the next attempt begins.
        u8 again[PROFILE_CODE_BYTES];
        enter_code(slots, again, creator_pad(), {SND_SYMBOL, 0.0f, false, nullptr});
        confirmed = std::memcmp(again, player_zavrit, PROFILE_CODE_BYTES) == 0;
    }
    // After three mismatches the new code is given up and the player goes back to the profile
    // menu.
    if (!confirmed) {
        close_code_screen(50.0f);
        gamelogic_jump(0, p_main_profile_menu);
        return -1.0f;
    }
    fade_to_black(10);
    turn_display_off();
    remove_code_screen();
    return p_player_profile_select_storage_location();
}

// Sets up its own world, camera, fonts and backdrop, unlike the entry and confirmation screens,
// which draw on what is already there.
f32 p_player_zavrit_remember() {
    set_game_state(GAME_STATE_NAME_ENTRY);
    create_empty_world();
    init_camera();
    turn_camera_on();
    load_plyrprofile_fonts();
    start_fire_and_smoke_backdrop();
    code_screen_frame(0x24, 0x25);
    // Each pair is a general text number and its y.
    static constexpr s32 lines[3][2] = {{7, 80}, {8, 60}, {9, 40}};
    for (const auto& l : lines) string_center_xy(OID_ZAVRIT_SCREEN, 0, general_text(l[0]), 320, l[1]);
    ne_picture_right(OID_ZAVRIT_SCREEN, 0x09, 45, 413);
    turn_display_on();
    fade_from_black(10);
    qxproc_sleep(30.0f);
    const s32 pad = creator_pad();
    while (!check_switch_action(pad, 0)) qxproc_sleep(1.0f);
    snd_req(SND_SCREEN_DONE);
    qxproc_sleep(60.0f);
    fade_to_black(10);
    destroy_qxprocs_pid(PID_ZAVRIT_FLASH);
    remove_code_screen();
    gamelogic_jump(0, p_main_profile_menu);
    return -1.0f;
}

// ---- the lookup ----

void display_profile_choice(s32 player, s32 card, s32 slot, s32 x, s32 y) {
    // A place outside the cards is ignored before the old display is deleted, so the previous
    // candidate stays up.
    if (card < 0 || card >= NUM_STORAGE_DEVICES || slot < 0 || slot >= PROFILES_PER_CARD) return;
    const u32 oid = player ? OID_PROFILE_CHOICE_P2 : OID_PROFILE_CHOICE_P1;
    del_msg_by_id(oid);
    const plyr_profile& p = storage_status[card].image.profile[slot];
    move_screen_obj_to_msg_list(load_2d_pfxobj_xy(ANY_SLOT, oid, 0x00010056, 0, x, y));
    // One byte larger than what is copied and zeroed first, so the name is terminated even when
    // all ten characters are used.
    char name[PROFILE_NAME_BYTES] = {};
    std::memcpy(name, p.name, PROFILE_NAME_BYTES - 1);
    move_string_obj_to_msg_list(string_left_xy(oid, 0, name[0] ? name : " ", x + 52, y + 55));
    // The icon indexes ppwls_icon, so a profile without one must not get that far.
    if (p.icon < PROFILE_NO_ICON)
        move_screen_obj_to_msg_list(
            load_2d_pfxobj_xy(ANY_SLOT, oid, ppwls_icon[p.icon].small_art, 0, x + 10, y + 48));
}

plyr_profile* scan_storage_for_code(s32* result, s32 player, s32 pad, const u8* code, s32* card,
                                    s32* slot, s32 x, s32 y) {
    load_font(0);
    const u32 oid = player ? OID_PROFILE_CHOICE_P2 : OID_PROFILE_CHOICE_P1;
    const s32 reader = pad == 1 ? 1 : 0;
    for (;;) {
        del_msg_by_id(oid);
        // The status is brought up to date here only when no scanner is running to do it.
        if (!is_memcard_scanner_running()) update_storage_status();
        *card = *slot = -1;
        *result = 1;
        // A null code counts as no match and gives result 1.
        const s32 n = code ? count_all_matching_codes(code) : 0;
        if (n <= 0) return nullptr;
        // c and s go in as the last slot of the last card and come back as the place of the match.
        s32 c = NUM_STORAGE_DEVICES - 1, s = PROFILES_PER_CARD - 1;
        plyr_profile* p = find_next_matching_profile(code, &c, &s);
        if (!p) return nullptr;
        if (n > 1) {
            display_profile_choice(player, c, s, x, y);
            // Starting at the limit makes the first pass refresh the cards at once; later
            // refreshes are 121 passes apart.
            s32 since_refresh = CHOICE_REFRESH_TICKS;
            s32 decided = 0; // 2 taken, 3 backed out
            while (!decided) {
                // A different number of matches means that the list being leafed through is stale.
                // Leaving with decided still 0 restarts the whole lookup.
                if (count_all_matching_codes(code) != n) break;
                if (since_refresh >= CHOICE_REFRESH_TICKS) {
                    since_refresh = 0;
                    if (update_storage_status()) break;
                }
                ++since_refresh;
                const bool right = check_switch_edge(reader, SW_LRT) != 0;
                if (right || check_switch_edge(reader, SW_LLT)) {
                    plyr_profile* q = right ? find_next_matching_profile(code, &c, &s)
                                            : find_previous_matching_profile(code, &c, &s);
                    // With no other match the present candidate stays.
                    if (q) p = q;
                    display_profile_choice(player, c, s, x, y);
                    snd_req(1139);
                }
                if (check_switch_action(reader, 0)) decided = 2;
                else if (check_switch_action(reader, 1)) decided = 3;
                else qxproc_sleep(1.0f);
            }
            if (!decided) continue; // the cards changed: count again
            del_msg_by_id(oid);
            *result = decided;
            // card and slot are still -1 here, as set at the top of the loop.
            if (decided == 3) return nullptr;
        }
        *card = c;
        *slot = s;
        *result = 2;
        // Marked only once the choice is final, so leafing through candidates reserves none of
        // them.
        mark_profile_as_in_use(c, s);
        return p;
    }
}

// ---- the gate ----

namespace {

constexpr u32 OID_GATE_PROMPT = 12368;
constexpr u32 OID_GATE_ANSWER = 12369;
constexpr u32 SND_GATE_SYMBOL = 1148;
constexpr u32 SND_GATE_LOOKUP = 1149;
constexpr u32 SND_GATE_REFUSED = 1153;
constexpr u32 SND_GATE_TAKEN = 1133;

bool has_loaded_profile(s32 player) {
    return (player == 0 ? p1_profile_status : p2_profile_status) == 1;
}

// The endless sleep keeps the noreturn promise should the jump come back, so callers need no code
// after it.
[[noreturn]] void leave_gate_to(qxproc_code next) {
    gamelogic_jump(0, next);
    for (;;) qxproc_sleep(1.0f);
}

// Where the gate leads once the player has a profile.
[[noreturn]] void enter_gated_mode() {
    if (mode_of_play == MODE_QUEST) {
        check_load_journey_profile();
        const plyr_profile& p = journey_data.quest_side == 0 ? p1_profile : p2_profile;
        // Training below 8 leads to the journey setup: 7 goes to p_init_journey_mode, 8 to
        // p_pselect.
        leave_gate_to(p.quest_training < 8 ? p_init_journey_mode : p_pselect);
    }
    leave_gate_to(mode_of_play == MODE_VAULT ? p_redeem_zentharo : p_medralt_gallery);
}

void close_gate() {
    // The objects are removed before the section is unloaded, so they do not outlive it.
    remove_oid(OID_GATE_PROMPT);
    remove_oid(OID_GATE_ANSWER);
    remove_code_screen();
    unload_section(NAMEENTRY_SLOT);
}

// The code cleared, the notice shown, the entry again.
void refuse(const code_slots& slots, u8 code[PROFILE_CODE_BYTES]) {
    std::memset(code, 0, PROFILE_CODE_BYTES);
    show_filled(slots, 0);
    snd_req(SND_GATE_REFUSED);
    show_cleared_notice();
}

} // namespace

f32 p_player_zavrit_check() {
    const s32 player = menu_pad == 0 ? 0 : 1;
    // With a profile already loaded the gate is passed before anything is drawn or loaded.
    if (has_loaded_profile(player)) enter_gated_mode();
    set_game_state(GAME_STATE_NAME_ENTRY);
    turn_display_off();
    create_empty_world();
    init_camera();
    turn_camera_on();
    load_plyrprofile_fonts();
    load_ssf(ssf_dir_nameentryart);
    unload_section(NAMEENTRY_SLOT);
    load_section_language(NAMEENTRY_SLOT, &sec_nameentryart);
    start_fire_and_smoke_backdrop();
    load_font(2);
    load_font(4);
    code_screen_frame(0x20, 0x21);
    ne_picture(OID_ZAVRIT_SCREEN, 0x2E, 192, 410);
    const code_slots slots = make_code_slots();
    // Made once and kept for the whole gate. The loop hides both before the display first comes
    // on, and shows them only for the question.
    screen_obj* yes = ne_picture(OID_GATE_ANSWER, 0x14, 180, 50);
    screen_obj* no = ne_picture(OID_GATE_ANSWER, 0x13, 380, 50);
    const s32 title = mode_of_play == MODE_QUEST ? 53 : mode_of_play == MODE_VAULT ? 11 : 12;
    string_center_xy(OID_ZAVRIT_SCREEN, 4, general_text(title), SCREEN_WIDTH / 2, 200);
    char who[32];
    // Players count from 0 in the code and from 1 on the screen.
    std::snprintf(who, sizeof who, "%s %d", general_text(10), player + 1);
    string_center_xy(OID_ZAVRIT_SCREEN, 2, who, SCREEN_WIDTH / 2, 165);
    bool first = true;
    u8 code[PROFILE_CODE_BYTES] = {};
    for (;;) {
        // The entry.
        remove_oid(OID_GATE_PROMPT);
        // Strings and pictures share this id: the words are deleted and made again for each
        // question, the two button pictures only hidden.
        del_string_obj_by_id(OID_GATE_ANSWER);
        hide_or_show_2d_pfxobj_by_id(OID_GATE_ANSWER, 1);
        string_center_xy(OID_GATE_PROMPT, 2, general_text(13), SCREEN_WIDTH / 2, 130);
        string_center_xy(OID_GATE_PROMPT, 2, general_text(14), SCREEN_WIDTH / 2, 50);
        // Only the first pass fades in; after a refusal the screen is already up.
        if (first) {
            turn_display_on();
            fade_from_black(10);
            first = false;
        }
        // START leaves for the mode selection here, where the new-profile screens would clear the
        // code.
        if (!enter_code(slots, code, player, {SND_GATE_SYMBOL, 10.0f, true, nullptr})) {
            snd_req(SND_GATE_REFUSED);
            qxproc_sleep(20.0f);
            fade_to_black(10);
            close_gate();
            leave_gate_to(p_mode_select);
        }
        snd_req(SND_GATE_LOOKUP);
        const s32 found = load_profile(player, player, code, 192, 75);
        // The profile is already in p1_profile or p2_profile, and its name is shown for the player
        // to accept or refuse.
        if (found == 2) {
            remove_oid(OID_GATE_PROMPT); // the prompt and the exit text
            string_center_xy(OID_GATE_PROMPT, 2, general_text(16), SCREEN_WIDTH / 2, 130);
            const plyr_profile& p = player == 0 ? p1_profile : p2_profile;
            char name[PROFILE_NAME_BYTES] = {};
            std::memcpy(name, p.name, PROFILE_NAME_BYTES - 1);
            string_center_xy(OID_GATE_PROMPT, 4, name[0] ? name : " ", SCREEN_WIDTH / 2, 90);
            if (yes) unhide_screen_obj(yes);
            if (no) unhide_screen_obj(no);
            // Each word just right of its button.
            string_left_xy(OID_GATE_ANSWER, 2, general_text(17), 220, 58);
            string_left_xy(OID_GATE_ANSWER, 2, general_text(18), 420, 58);
            s32 answer = 0;
            while (!answer) {
                qxproc_sleep(1.0f);
                if (check_switch_edge(player, SW_RDN)) answer = 1;
                else if (check_switch_edge(player, SW_RLT)) answer = 2;
            }
            if (answer == 1) break;
            remove_oid(OID_GATE_PROMPT);
            del_string_obj_by_id(OID_GATE_ANSWER);
            hide_or_show_2d_pfxobj_by_id(OID_GATE_ANSWER, 1);
            refuse(slots, code);
            // load_profile had already loaded the refused profile, so it is given up before
            // another code is read.
            unload_player_profiles();
            continue;
        }
        // Not found, or the choice among several profiles backed out of: the entry again.
        remove_oid(OID_GATE_PROMPT);
        if (found != 3)
            string_center_xy(OID_GATE_PROMPT, 2, general_text(15), SCREEN_WIDTH / 2, 130);
        // The sleep inside refuse is what keeps text 15 readable: the next pass of the loop
        // removes it.
        refuse(slots, code);
    }
    snd_req(SND_GATE_TAKEN);
    qxproc_sleep(30.0f);
    fade_to_black(10);
    close_gate();
    enter_gated_mode();
}
