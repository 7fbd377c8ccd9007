#pragma once
// The profile mode of mode select: its entry and exit, the menu (create, view, erase), the
// view and erase screens with the shown profile's statistics, erasing a profile from its card,
// and the display form of large coin totals.
#include "persist/plyrprofile.h"
#include "platform/os/OSTypes.h"

// The player who opened the mode, and the controller every profile screen reads (0 or 1).
extern s32 pprofile_player;
extern s32 pprofile_pad;

struct pne_main_menu_item {
    u32 cursor_y;
    u8 above, below;
    f32 (*routine)();
};
inline constexpr s32 NUM_PNE_MENU_ITEMS = 3;
extern const pne_main_menu_item pne_main_menu_data_table[NUM_PNE_MENU_ITEMS];

// The card and slot of the profile the view and erase screens show, -1 for none.
extern s32 pos_device;
extern s32 pos_slot;

inline constexpr s32 GAME_STATE_NAME_ENTRY = 15;
inline constexpr u32 OID_PROFILE_MENU = 12367;
inline constexpr u32 OID_VIEW_BACKGROUND = 12384;
inline constexpr u32 OID_ERASE_BACKGROUND = 12385;
inline constexpr u32 OID_SHOWN_PROFILE = 12386;
inline constexpr u32 OID_PROFILE_LABELS = 12387;
inline constexpr u32 OID_ERASE_CONFIRM = 12388;
// The profile count among the quest's trials and training steps.
inline constexpr s32 QUEST_STEPS = 218;

// After a change of screen: the mode's world, fonts, sound banks and backdrop again (nothing
// while the mode's screens are up).
void enter_profile_mode_screens();

// Top-process routines.
f32 p_player_name_entry_point();
f32 p_player_name_exit_point();
f32 p_main_profile_menu();
f32 p_player_view_profile();
f32 p_player_erase_profile();
f32 erase_profile_confirmation();

// Erases the profile of card 0..1, slot 0..7: the later slots move down one, slot 7 becomes the
// default profile and not in use, and the card file is written (deleting-data message). 1 when
// written.
s32 erase_player_profile(s32 card, s32 slot);

// total: the profiles of both cards; index: the middle one (total / 2), found stepping forward
// from card 1 slot 7; card and slot -1 when there is none.
void pv_recalculate_profiles_and_position(s32* card, s32* slot, s32* total, s32* index);
// Draws the profile at card, slot with its statistics, its neighbours' icons and the arrows.
void update_pv_screen_data(s32 card, s32 slot, s32 total, s32 index);

// A coin total for the screen: up to six digits as they are, then "1.23 M", "12.3 M",
// "123 M", "4.29 G" (digits cut, not rounded); general text 49 otherwise. text holds 32 bytes.
void format_value_to_display(char* text, u32 value);
