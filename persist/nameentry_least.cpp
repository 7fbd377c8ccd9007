/*
 * Runs the first steps of making a player profile: it prepares an empty world and the fonts, shows
 * a plain menu and picks a name without asking the player. Each routine ends by returning the call
 * of the next one or by jumping to mode select. The name and icon stay in globals, which the
 * storage location select later copies into a card record.
 */
#include "persist/nameentry_least.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

char player_name[11] = {};
u8 player_icon = 0;
s32 pprofile_player = 0;
s32 pprofile_pad = 0;

s32 does_name_already_exist(const char* name) {
    // The buffer starts as zeros and its last byte is not written, so it stays terminated. "AB_C"
    // is looked up as "AB".
    char cut[PROFILE_NAME_BYTES] = {};
    std::strncpy(cut, name, PROFILE_NAME_BYTES - 1);
    for (char& c : cut)
        if (c == '_') c = 0;
    return count_all_matching_names(cut) > 0 ? 1 : 0;
}

void pne_set_players_name_to_default(char name[11], s32* length) {
    char text[PROFILE_NAME_BYTES] = {};
    // If all 99 numbers are taken, the loop ends with number 99 still in text.
    for (s32 n = 1; n <= 99; ++n) {
        // Cut to the ten places, whatever the language's word.
        std::snprintf(text, sizeof text, "%s %d", wox_find_text(10, 1), n);
        if (count_all_matching_names(text) == 0) break;
    }
    const s32 len = s32(std::strlen(text));
    // Filling with underscores first pads the name: "PLAYER 1" becomes "PLAYER 1__" with length 8.
    std::memset(name, '_', PROFILE_NAME_BYTES - 1);
    std::memcpy(name, text, size_t(len));
    name[PROFILE_NAME_BYTES - 1] = 0;
    if (length) *length = len;
}

namespace {
constexpr s32 GAME_STATE_NAME_ENTRY = 15;
constexpr u32 NAMEENTRY_SLOT = 17;
constexpr u32 OID_PROFILE_MENU = 12367;
} // namespace

namespace {
// The mode's world and fonts, after a screen switch or at the entry.
void set_up_profile_screens() {
    set_game_state(GAME_STATE_NAME_ENTRY);
    turn_display_off();
    create_empty_world();
    init_camera();
    turn_camera_on();
    for (s32 font : {0, 1, 3, 4, 2, 8, 13, 17}) load_font(font);
}
} // namespace

f32 p_player_name_entry_point() {
    set_up_profile_screens();
    load_ssf(ssf_dir_nameentryart);
    if (!is_section_loading_or_loaded_language(NAMEENTRY_SLOT, &sec_nameentryart)) {
        unload_section(NAMEENTRY_SLOT);
        load_section_language(NAMEENTRY_SLOT, &sec_nameentryart);
    }
    wait_for_section_load(NAMEENTRY_SLOT);
    pprofile_player = s32(menu_pad);
    // Unloading clears the in-use marks, so the names of profiles loaded until now count as taken
    // again.
    unload_player_profiles();
    if (pprofile_player != 0 && pprofile_player != 1) return p_player_name_exit_point();
    pprofile_pad = pprofile_player;
    return p_main_profile_menu();
}

f32 p_player_name_exit_point() {
    unload_section(NAMEENTRY_SLOT);
    gamelogic_jump(0, p_mode_select);
    return -1.0f;
}

f32 p_main_profile_menu() {
    // The location select also jumps here, so the world and fonts are set up again if the game
    // state has changed.
    if (game_state != GAME_STATE_NAME_ENTRY) set_up_profile_screens();
    string_center_xy(OID_PROFILE_MENU, 0, "PLAYER PROFILE", 320, 290);
    string_center_xy(OID_PROFILE_MENU, 0, "A: CREATE A NEW PROFILE", 320, 230);
    string_center_xy(OID_PROFILE_MENU, 0, "B: BACK", 320, 200);
    turn_camera_on();
    turn_display_on();
    const s32 pad = pprofile_pad == 1 ? 1 : 0;
    for (;;) {
        qxproc_sleep(1.0f);
        if (check_switch_action(pad, 0)) {
            snd_req(1143);
            del_string_obj_by_id(OID_PROFILE_MENU);
            return p_player_name_entry();
        }
        if (check_switch_action(pad, 1)) {
            snd_req(1135);
            del_string_obj_by_id(OID_PROFILE_MENU);
            return p_player_name_exit_point();
        }
    }
}

f32 p_player_name_entry() {
    // The name search reads the card records, so they are refreshed before it.
    update_storage_status();
    s32 length = 0;
    pne_set_players_name_to_default(player_name, &length);
    // The confirmed name: the underscores become terminators.
    for (char& c : player_name)
        if (c == '_') c = 0;
    player_icon = 0;
    return p_player_zavrit_entry();
}
