#pragma once
// The profile bars across the top of the front-end screens (player 1's on the left half,
// player 2's on the right) and the code login: the bar shows the logged-in profile's name in
// turn with the hint that it can be logged out, or the invitation to log in, the six code
// places while a code is typed, and the search's outcome. Drawn from the select flags alone,
// so any order of flag changes leaves the right picture.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

// Player 2's contents (pictures and the name); the halves' and player 1's ids, the refresh and
// the hint processes are mode select's and player select's (frontend/modeselect.h,
// frontend/pselect.h).
inline constexpr u32 OID_PROFILE_BAR_P2 = 0x2060;

inline constexpr f32 PROFBAR_REFRESH_TICKS = 30.0f;
inline constexpr f32 CLEAR_HINT_NAME_TICKS = 240.0f;
inline constexpr f32 CLEAR_HINT_HINT_TICKS = 120.0f;
inline constexpr f32 PROFILE_REQUIRED_TICKS = 180.0f;

// Section 1 entries of the bar.
inline constexpr u32 PROFBAR_ART_LEFT = 0x10091;      // 145
inline constexpr u32 PROFBAR_ART_RIGHT = 0x10092;     // 146
inline constexpr u32 PROFBAR_ART_SYMBOL = 0x10093;    // 147 a code place holding a symbol
inline constexpr u32 PROFBAR_ART_PLACE = 0x10094;     // 148 an empty code place
inline constexpr u32 PROFBAR_ART_SEARCH = 0x10095;    // 149
inline constexpr u32 PROFBAR_ART_LOGIN = 0x10096;     // 150
inline constexpr u32 PROFBAR_ART_CLEAR = 0x10097;     // 151
inline constexpr u32 PROFBAR_ART_NONE = 0x10098;      // 152 no profile on any card
inline constexpr u32 PROFBAR_ART_REJECTED = 0x10099;  // 153
inline constexpr u32 PROFBAR_ART_REQUIRED = 0x1009A;  // 154

// The name texts and the one join prompt the two players share.
extern qxitem p1_prof_text_item, p2_prof_text_item;
extern qxitem press_start_item;

// What a player's bar shows, first match wins (a picture of section 1, or 0 for the name and
// 1 for the six code places). profiles_stored: some card holds a profile.
u32 profile_bar_contents(u32 select_flags, bool profiles_stored, bool player1);
inline constexpr u32 PROFBAR_SHOWS_NAME = 0;
inline constexpr u32 PROFBAR_SHOWS_CODE = 1;

void update_profile_bars();
// (Re)starts the refresh process, which redraws the bars every 30 ticks.
void keep_profile_bar_refreshed();
f32 p_profile_bar_refresh();
// Outside the quest, unless it runs: the player's name and clear hint in turn.
void start_clear_profile_proc(s32 player);
f32 p_flash_clear_profile_message();
// Player 1's bar says a profile is required, for 180 ticks.
f32 p_flash_profile_required_message();
// The code entry and login of the player's profile; for player 1 a non-zero pad reads the
// symbols from player 2's controller.
void get_plyr_code(s32 player, s32 pad);
// The L1 handler of player select: logs the pressing player's profile in or out.
f32 p_psel_l1_button();
// Fades the player's bar out over 32 ticks and removes it.
void remove_plyr_profile_bar(s32 player);
