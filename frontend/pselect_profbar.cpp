/*
 * Redraws the profile bars from the select flags and runs the login, logout and message sequences
 * that change those flags. A redraw goes through update_profile_bars to draw_bar, which rebuilds
 * missing halves, and draw_contents, which replaces whatever profile_bar_contents says should be
 * shown. The L1 handler leads to get_plyr_code for a login, or saves and unloads the profile for a
 * logout. These sequences sleep between steps, so they must run in processes that can sleep, and
 * they redraw after changing flags. The halves are held by items in plyr_info_tbl and looked up
 * again when needed.
 */
#include "frontend/pselect_profbar.h"

#include "fight/game.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/pselect_bars.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "platform/os/OSReport.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <cstring>

qxitem p1_prof_text_item = {}, p2_prof_text_item = {};
qxitem press_start_item = {};

namespace {

constexpr s32 ANY_SLOT = 18;
constexpr u32 ART_JOIN_PROMPT_P1 = 0x014B0045; // section 0x14B entry 69
constexpr u32 ART_JOIN_PROMPT_P2 = 0x014B0046; // entry 70
constexpr u32 SND_LOGIN = 1138;
constexpr u32 SND_LOGIN_FAILED = 1137;

// Where a player's bar and its contents go.
struct bar_place {
    u32 contents_oid;
    s32 left_x, right_x; // the halves (player 2's mirrored)
    s32 code_x;          // the first code place; 32 pixels apart
    s32 picture_x;       // the contents pictures
    s32 none_x;          // the no-profile-stored picture
    s32 name_x;
    u32 mirrored;
    u32 join_prompt;
    s32 join_x, join_y;
};
// Side 0 starts at x 0 for player 1 but at 384 for player 2, whose side 1 starts at 352. Player
// 2's "left" half therefore lies to the right of its "right" half.
constexpr bar_place kPlaces[2] = {
    {OID_PROFILE_BAR_P1, 0, 256, 58, 0, 20, 137, 0, ART_JOIN_PROMPT_P1, 49, 37},
    {OID_PROFILE_BAR_P2, 384, 352, 391, 344, 354, 501, SCREEN_OBJ_MIRRORED, ART_JOIN_PROMPT_P2, 425, 37},
};
constexpr s32 BAR_Y = 13;
constexpr s32 CONTENTS_Y = 33;
constexpr s32 NAME_Y = 32;

u32& flags_of(s32 player) {
    return *plyr_info_tbl[player].select_flags;
}
u32 state_of(s32 player) {
    return *plyr_info_tbl[player].state;
}
qxitem& name_item(s32 player) {
    return player ? p2_prof_text_item : p1_prof_text_item;
}
screen_obj* half(s32 player, s32 side) {
    return reinterpret_cast<screen_obj*>(qxitem_get(plyr_info_tbl[player].profile_bar[side]));
}

// The list walk also finds a prompt that press_start_item does not hold, so a second one is not
// drawn over it.
bool any_join_prompt() {
    if (qxitem_get(&press_start_item)) return true;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const screen_obj*>(p->object)->oid == OID_PSEL_JOIN_PROMPT) return true;
    return false;
}

// obj moved to directly after ref in the drawing order (on top of it); on top of all without ref.
void place_after(screen_obj* obj, screen_obj* ref) {
    if (!obj) return;
    if (ref) {
        // The object is taken out of the list before it is inserted at its new place. If that
        // insertion fails it is put back, so that it is never left outside the list.
        pull_screen_obj(obj);
        if (insert_screen_obj_position(obj, ref, 0)) return;
        insert_screen_obj(obj);
    }
    screen_obj_to_front(obj);
}

void make_halves(s32 player) {
    const bar_place& b = kPlaces[player];
    screen_obj* flames = reinterpret_cast<screen_obj*>(qxitem_get(&psel_flames_item));
    screen_obj* left =
        load_2d_pfxobj_xy(ANY_SLOT, OID_PROFILE_BAR, PROFBAR_ART_LEFT, b.mirrored, b.left_x, BAR_Y);
    screen_obj* right =
        load_2d_pfxobj_xy(ANY_SLOT, OID_PROFILE_BAR, PROFBAR_ART_RIGHT, b.mirrored, b.right_x, BAR_Y);
    // The resulting order is flames, left half, right half; draw_contents later places its
    // pictures relative to these two.
    place_after(left, flames);
    place_after(right, left);
    if (left) qxitem_set(plyr_info_tbl[player].profile_bar[0], &left->header);
    if (right) qxitem_set(plyr_info_tbl[player].profile_bar[1], &right->header);
}

// Replaces the contents completely on each call, so it needs no knowledge of what was shown
// before. Without both halves it draws nothing.
void draw_contents(s32 player) {
    const bar_place& b = kPlaces[player];
    screen_obj* left = half(player, 0);
    screen_obj* right = half(player, 1);
    if (!left || !right) return;
    // The name is a text of the contents.
    qxitem_clear(&name_item(player));
    // Pictures and texts of the contents share one id but are removed by separate calls.
    destroy_screen_objs_oid(b.contents_oid);
    del_string_obj_by_id(b.contents_oid);
    const u32 shows = profile_bar_contents(flags_of(player), check_for_profiles() != 0, player == 0);
    if (shows == PROFBAR_SHOWS_CODE) {
        const u8* code = plyr_info_tbl[player].code;
        // Each place goes directly after the left half, so inserting from last to first leaves
        // them in the order 0, 1, 2 and so on, below the right half. Places are 32 pixels apart:
        // player 1's third is at 58 + 64 = 122.
        for (s32 i = PROFILE_CODE_BYTES - 1; i >= 0; --i)
            place_after(load_2d_pfxobj_xy(ANY_SLOT, b.contents_oid,
                                          code[i] ? PROFBAR_ART_SYMBOL : PROFBAR_ART_PLACE, 0,
                                          b.code_x + 32 * i, CONTENTS_Y),
                        left);
    } else if (shows == PROFBAR_SHOWS_NAME) {
        const plyr_profile& p = player ? p2_profile : p1_profile;
        char name[PROFILE_NAME_BYTES] = {};
        // The last byte stays 0, so the text ends even when the stored name fills its whole field.
        std::memcpy(name, p.name, PROFILE_NAME_BYTES - 1);
        if (string_obj* t = string_center_xy(b.contents_oid, 3, name[0] ? name : " ", b.name_x, NAME_Y))
            qxitem_set(&name_item(player), &t->header);
    } else {
        // Here the value is a picture number rather than one of the two markers, and goes straight
        // to the loader.
        const s32 x = shows == PROFBAR_ART_NONE ? b.none_x : b.picture_x;
        place_after(load_2d_pfxobj_xy(ANY_SLOT, b.contents_oid, shows, 0, x, CONTENTS_Y), right);
    }
}

// One player's part of the redraw.
void draw_bar(s32 player) {
    const u32 state = state_of(player);
    const bool mode_select = game_state == GAME_STATE_MODE_SELECT;
    // State 2 gets a bar, as does player 1 on mode select in whatever state. State 0 may get the
    // join prompt instead, unless one is already up; other states draw nothing.
    if (!(player == 0 && mode_select) && state != 2) {
        if (state == 0 && !(flags_of(player) & SEL_NO_JOIN_PROMPT) && !any_join_prompt()) {
            const bar_place& b = kPlaces[player];
            if (screen_obj* prompt = load_2d_pfxobj_xy(ANY_SLOT, OID_PSEL_JOIN_PROMPT,
                                                       b.join_prompt, 0, b.join_x, b.join_y)) {
                screen_obj_to_front(prompt);
                qxitem_set(&press_start_item, &prompt->header);
            }
        }
        return;
    }
    // If one half is missing, both are made again, because each is placed relative to the other.
    // Outside the two select screens this happens only during a code entry; otherwise
    // draw_contents finds no halves and returns.
    if ((!half(player, 0) || !half(player, 1)) &&
        (game_state == 2 || mode_select || (flags_of(player) & SEL_CODE_ENTRY))) {
        if (screen_obj* l = half(player, 0)) destroy_screen_obj(l);
        if (screen_obj* r = half(player, 1)) destroy_screen_obj(r);
        make_halves(player);
    }
    draw_contents(player);
}

// The header has to come first, since the process data is passed as a qxhdr pointer and cast to
// this type.
struct qxpdata_player {
    qxhdr header;
    s32 player;
};

// Missing data, or a player other than 1, counts as player 0.
s32 data_player() {
    const auto* d = reinterpret_cast<const qxpdata_player*>(apdata);
    return d && d->player == 1 ? 1 : 0;
}

// The symbol typed restarts the screen's idle time-out.
void restart_screen_timeout() {
    if (game_state == 2) restart_psel_timeout();
    else if (game_state == GAME_STATE_MODE_SELECT) create_msel_timeout_proc();
}

} // namespace

// The order of the tests is the priority. A logged-in player keeps the name or hint even when no
// profile is stored, and a search hides a rejection, which in turn hides the code places.
u32 profile_bar_contents(u32 f, bool profiles_stored, bool player1) {
    if (player1 && (f & SEL_PROFILE_REQUIRED)) return PROFBAR_ART_REQUIRED;
    if (!profiles_stored && !(f & SEL_HAS_PROFILE)) return PROFBAR_ART_NONE;
    if (f & SEL_CODE_ENTRY) {
        if (f & SEL_PROFILE_SEARCH) return PROFBAR_ART_SEARCH;
        if (f & SEL_CODE_REJECTED) return PROFBAR_ART_REJECTED;
        return PROFBAR_SHOWS_CODE;
    }
    if (f & SEL_HAS_PROFILE) return (f & SEL_CLEAR_HINT) ? PROFBAR_ART_CLEAR : PROFBAR_SHOWS_NAME;
    return PROFBAR_ART_LOGIN;
}

void update_profile_bars() {
    draw_bar(0);
    if (game_state == GAME_STATE_MODE_SELECT) return;
    draw_bar(1);
}

f32 p_profile_bar_refresh() {
    update_profile_bars();
    return PROFBAR_REFRESH_TICKS;
}

void keep_profile_bar_refreshed() {
    // Ending the old process first keeps the number of refresh processes at one.
    destroy_qxprocs_pid(PID_PROFILE_BAR_REFRESH);
    create_qxproc_generic_nostack(PID_PROFILE_BAR_REFRESH, PRIORITY_TOP, p_profile_bar_refresh,
                                  sizeof(qxpdata_generic), nullptr);
}

void start_clear_profile_proc(s32 player) {
    if (mode_of_play == MODE_QUEST || (player != 0 && player != 1)) return;
    const u32 pid = player ? PID_PSEL_CLEAR_HINT_P2 : PID_PSEL_CLEAR_HINT_P1;
    // A running process is left alone, so its current phase is not cut short. If creation fails,
    // the bar simply does not alternate.
    if (find_qxproc_pid(pid)) return;
    qxhdr* data = nullptr;
    if (create_qxproc_generic_tinystack(pid, PRIORITY_TOP, p_flash_clear_profile_message,
                                        sizeof(qxpdata_player), &data) &&
        data)
        reinterpret_cast<qxpdata_player*>(data)->player = player;
}

f32 p_flash_clear_profile_message() {
    if (mode_of_play == MODE_QUEST) qxproc_die();
    const s32 player = data_player();
    // Has no end of its own: logout and the opening of a wager bar destroy the process by its id.
    // It may be stopped while the hint is up, so they must also clear SEL_CLEAR_HINT. One full
    // turn takes 121 ticks of hint and 241 of name.
    for (;;) {
        u32& f = flags_of(player);
        const bool hint = (f & SEL_CLEAR_HINT) != 0;
        f ^= SEL_CLEAR_HINT;
        update_profile_bars();
        qxproc_sleep(hint ? CLEAR_HINT_NAME_TICKS : CLEAR_HINT_HINT_TICKS);
        qxproc_sleep(1.0f);
    }
}

// For its duration the flag overrides everything else on player 1's bar, and the second redraw
// brings back what the other flags ask for.
f32 p_flash_profile_required_message() {
    p1_select_flags |= SEL_PROFILE_REQUIRED;
    update_profile_bars();
    qxproc_sleep(PROFILE_REQUIRED_TICKS);
    p1_select_flags &= ~SEL_PROFILE_REQUIRED;
    update_profile_bars();
    qxproc_die();
}

// Expects SEL_CODE_ENTRY to be set already, as the search and rejection pictures appear only with
// it. On return that flag is down and the code is zeroed; SEL_HAS_PROFILE tells whether the login
// worked.
void get_plyr_code(s32 player, s32 pad) {
    if (player != 0 && player != 1) return;
    u32& f = flags_of(player);
    u8* code = plyr_info_tbl[player].code;
    f |= SEL_PROFILE_SEARCH;
    update_profile_bars();
    qxproc_sleep(30.0f);
    // With no profile stored the entry ends here without a redraw, which is left to the caller.
    if (!check_for_profiles()) {
        f &= ~(SEL_PROFILE_SEARCH | SEL_CODE_ENTRY);
        std::memset(code, 0, PROFILE_CODE_BYTES);
        return;
    }
    f &= ~SEL_PROFILE_SEARCH;
    update_profile_bars();
    const s32 controller = player == 0 && pad != 0 ? 1 : player;
    // A zero byte is drawn as an empty place, so the old code must be gone before the first symbol
    // arrives.
    std::memset(code, 0, PROFILE_CODE_BYTES);
    // The index advances only when a symbol was read, and the loop ends only when all places are
    // filled. No tick is spent waiting after the last symbol.
    for (s32 n = 0; n < PROFILE_CODE_BYTES;) {
        if (const u8 symbol = first_zavrit_symbol(controller)) {
            code[n++] = symbol;
            update_profile_bars();
            snd_req(u32(plyr_info_tbl[player].cursor_sound));
            restart_screen_timeout();
        }
        if (n < PROFILE_CODE_BYTES) qxproc_sleep(1.0f);
    }
    // Result 2 is a login. Result 3 ends the entry without the rejection picture, and other
    // results show it for 60 ticks.
    const s32 result = load_profile(player, controller, code, player ? 342 : 42, 150);
    if (result == 2) {
        const plyr_profile& in = player == 0 ? p1_profile : p2_profile;
        // The length limit keeps the print inside the name field even without a terminating zero.
        OSReport("profile: player %d logged in as %.*s\n", s32(player + 1), s32(sizeof in.name), in.name);
        report_logged_in_profile(in);
        snd_req(SND_LOGIN);
        f |= SEL_HAS_PROFILE;
        f &= ~SEL_CODE_ENTRY;
        update_profile_bars();
        qxproc_sleep(30.0f);
        if (game_state == 2 || game_state == GAME_STATE_MODE_SELECT) start_clear_profile_proc(player);
    } else {
        snd_req(SND_LOGIN_FAILED);
        f &= ~SEL_HAS_PROFILE;
        if (result != 3) f |= SEL_CODE_REJECTED;
        // SEL_CODE_ENTRY is still set here, because profile_bar_contents looks at
        // SEL_CODE_REJECTED only during an entry.
        update_profile_bars();
        if (result != 3) qxproc_sleep(60.0f);
        f &= ~(SEL_CODE_ENTRY | SEL_CODE_REJECTED);
    }
    std::memset(code, 0, PROFILE_CODE_BYTES);
}

f32 p_psel_l1_button() {
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    const s32 player = press && press->player == 1 ? 1 : 0;
    u32& f = flags_of(player);
    // Tested on both players' flags: an open bar or a running save of either one blocks the
    // other's login and logout too.
    constexpr u32 either_busy =
        SEL_ARENA_BAR_OPEN | SEL_HANDICAP_OPEN | SEL_BET_BAR_OPEN | SEL_PROFILE_SAVING;
    if (state_of(player) != 2) return -1.0f;
    if (!(f & SEL_HAS_PROFILE) && !check_for_profiles()) return -1.0f;
    if ((f & (SEL_CODE_ENTRY | SEL_RANDOM_RUNNING)) || mode_of_play == MODE_QUEST) return -1.0f;
    if ((p1_select_flags | p2_select_flags) & either_busy) return -1.0f;
    snd_req(player ? 1135 : 1134);
    if (f & SEL_HAS_PROFILE) {
        f &= ~SEL_HAS_PROFILE;
        // Must come before the save, because it returns a paid stake to both profiles; later, the
        // refund would miss the saved data.
        ck_restore_kiddy();
        // The process is ended before its flag is cleared, so that it cannot set the flag again.
        destroy_qxprocs_pid(player ? PID_PSEL_CLEAR_HINT_P2 : PID_PSEL_CLEAR_HINT_P1);
        f &= ~SEL_CLEAR_HINT;
        // While this is 0, the handicap and wager buttons return at once, so neither bar can move
        // during the save.
        f_psel_initialized = 0;
        // The profile stays loaded until the saving flag drops. If no save starts, the logout goes
        // on without waiting.
        if (start_psel_save_profile(player, 1)) {
            f |= SEL_PROFILE_SAVING;
            while (f & SEL_PROFILE_SAVING) qxproc_sleep(1.0f);
        }
        f_psel_initialized = 1;
        if (player == 0) unload_p1_player_profile();
        else unload_p2_player_profile();
    } else {
        f |= SEL_CODE_ENTRY;
        get_plyr_code(player, 0);
    }
    // Also covers the paths on which get_plyr_code changes flags without redrawing.
    update_profile_bars();
    return -1.0f;
}

void remove_plyr_profile_bar(s32 player) {
    if (player != 0 && player != 1) return;
    if (!half(player, 0) || !half(player, 1)) return;
    const u32 oid = kPlaces[player].contents_oid;
    for (s32 alpha = 255; alpha >= 7; alpha -= 8) {
        // The halves are looked up again on every tick, since they may disappear during the sleep.
        for (s32 side = 0; side < 2; ++side)
            if (screen_obj* h = half(player, side)) pfx_2d_obj_set_alpha(h, u8(alpha));
        pfx_2d_font_set_alpha_by_id(oid, u8(alpha));
        pfx_2d_obj_set_alpha_by_id(oid, u8(alpha));
        qxproc_sleep(1.0f);
    }
    // The pointers are fetched before the items are cleared, because half() reads those items.
    screen_obj* left = half(player, 0);
    screen_obj* right = half(player, 1);
    qxitem_clear(plyr_info_tbl[player].profile_bar[0]);
    qxitem_clear(plyr_info_tbl[player].profile_bar[1]);
    qxitem_clear(&name_item(player));
    destroy_screen_objs_oid(oid);
    if (left) destroy_screen_obj(left);
    if (right) destroy_screen_obj(right);
    del_string_obj_by_id(oid);
}
