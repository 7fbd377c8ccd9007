#pragma once
// The fight's announcements before they exist, plainly minimal: the round announcement and the
// win presentation return at once, the join-in monitor only sleeps, and the demo prompt is its
// text without the blinking.
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_JOIN_IN_MONITOR = 0x205B;
inline constexpr u32 OID_DEMO_PROMPT = 0x200B;

void do_fight_effect();
void do_win_effect();
f32 p_join_in_monitor();
void build_demo_fight_start_message();
