/*
 * Answers each halting card message the moment it is raised, so callers read a giving-up or
 * continuing answer without waiting.
 */
#include "persist/gcmcardmsg_least.h"

s32 msg_card_gone_answer = 0;
s32 msg_no_file_answer = 0;
s32 mcard_msg_no_cards_at_settings_answer = 0;

void mcard_msg_card_gone(const char*, s32) {
    msg_card_gone_answer = 2;
}

void mcard_msg_no_storage(const char*) {}

void mcard_msg_no_file(s32) {
    msg_no_file_answer = 2;
}

void mcard_msg_no_cards_at_settings() {
    mcard_msg_no_cards_at_settings_answer = 1;
}
