#pragma once
// The fight's timed messages: the round announcement, the round-end presentation with its
// flawless or finishing-move banner and the coin award, the combo counter, the power-up and
// reversal banners, the demo fight's blinking prompt and the join-in of a second player.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_JOIN_IN = 0x2073;
inline constexpr u32 PID_JOIN_IN_MONITOR = 0x205B;
inline constexpr u32 PID_DEMO_PROMPT_BLINKER = 0x2005;
inline constexpr u32 PID_DAMAGE_TEXT = 0x2028;
inline constexpr u32 PID_POWERUP_BANNER = 0x205C;
inline constexpr u32 PID_REVERSAL_BANNER = 0x2048;

inline constexpr u32 OID_ANNOUNCE = 0x202B;
inline constexpr u32 OID_WIN_TEXT = 0x202A;
inline constexpr u32 OID_DAMAGE_TEXT = 0x203A;
inline constexpr u32 OID_FINISH_BANNER = 0x2088;
inline constexpr u32 OID_JOIN_IN_BOX = 0x208A;
inline constexpr u32 OID_JOIN_IN_TEXT = 0x2089;
inline constexpr u32 OID_FLY_IN_BANNER = 0x2063;
inline constexpr u32 OID_DEMO_PROMPT = 0x200B;

// The game state while a joining player's message shows.
inline constexpr s32 GAME_STATE_JOIN_IN = 20;

// The round numbers' pictures, rounds 1 to 5.
inline constexpr s32 NUM_ROUND_NUMBERS = 5;
extern const u32 round_numbers_tbl[NUM_ROUND_NUMBERS];

// A combo line's process data.
struct damage_text_pdata {
    qxhdr header;
    s32 player; // 1 player 1 (the caller's convention), else player 2
    f32 x;      // kept, not drawn
    f32 y;
    s32 size; // the damage line's spacing; the hits line's is kept, not drawn
    char text[32];
};

// Top process: before each round, about 190 ticks.
void do_fight_effect();
// Top process: at each round end, until its presentation is over.
void do_win_effect();
// The two combo lines of the combo maker (1 player 1, 0 player 2, as the moves pass it),
// flying in from that player's side.
void show_damage_text(s32 player, s32 hits, s32 percent);
// Banners for the fighter whose process calls them.
void show_powerup();
void show_reversal();
void build_demo_fight_start_message();

// START in the fight state; the monitor until the round starts; the join-in itself.
f32 p_join_in();
f32 p_join_in_monitor();
f32 do_join_in();
f32 p_flash_demo_fight_text();
f32 p_do_damage_text();
f32 p_powerup();
f32 p_reversal();
