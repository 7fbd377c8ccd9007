#pragma once
// Least forms of the memory-card messages the profile and settings routines raise, until the
// messages are built: nothing is shown and each halting message is answered at once with the
// answer that gives up (so no caller waits on a window that never comes).
#include "platform/os/OSTypes.h"

extern s32 msg_card_gone_answer;                  // 2: give up
extern s32 msg_no_file_answer;                    // 2: no
extern s32 mcard_msg_no_cards_at_settings_answer; // 1: continue

void mcard_msg_card_gone(const char* name, s32 player);
void mcard_msg_no_storage(const char* what);
void mcard_msg_no_file(s32 card);
void mcard_msg_no_cards_at_settings();
