#pragma once
// The memory-card messages: one builder per message id that fills the message window with its
// texts in the player's language, and for each halting message an answer routine (in the
// message window's routine table) that turns a button press into the message's answer.
//
// Builders that take a card (0 slot A, 1 slot B) build nothing for any other value. A halting
// builder returns after the answer; a progress builder after the message's display time. The
// action text is the word the prompt puts after "Continue without".
#include "platform/os/OSTypes.h"

// Each halting message's answer: 0 while it waits, then 1, 2 or 3 (see the builders).
extern s32 msg_card_gone_answer;
extern s32 msg_no_file_answer;
extern s32 msg_crc_failure_answer;
extern s32 mcard_msg_mu_removed_answer;
extern s32 msg_sys_corrupt_answer;
extern s32 msg_another_market_answer;
extern s32 mcard_msg_card_damaged_answer;
extern s32 mcard_msg_wrong_device_answer;
extern s32 mcard_msg_incompatible_card_answer;
extern s32 mcard_msg_no_space_answer;
extern s32 msg_format_confirmation_answer;
extern s32 msg_format_failed_answer;
extern s32 mcard_msg__no_cards_at_boot_answer;
extern s32 msg_save_cancelled_answer;
extern s32 mcard_msg_name_conflict_answer;
extern s32 mcard_msg_no_cards_at_cap_answer;
extern s32 mcard_msg_no_cards_at_settings_answer;

// The extra window height of each message per language (English, Spanish, German, French,
// Italian).
extern const s16 mcard_msg_lang_offset_tbl[30][5];

// Answers of the messages with an action text: 1 continue without, 2 retry, 3 the third choice.
void mcard_msg_read();                                   // 1: shows nothing
void mcard_msg_card_gone(const char* name, s32 player);  // 2: 1 retry, 2 give up
void mcard_msg_no_storage(const char* what);             // 3
void mcard_msg_no_file(s32 card);                        // 4: 1 yes, 2 no
void mcard_msg_crc_failure(const char* action, s32 card); // 5: 3 delete the file
void mcard_msg_deleting_file(s32 card);                  // 6
void mcard_msg_delete_successful(s32 card);              // 7
void mcard_msg_delete_failed(s32 card);                  // 8
void mcard_msg_save(s32 card);                           // 9
void mcard_msg_create(s32 card);                         // 10
void mcard_msg_deleting_data(s32 card);                  // 11
void mcard_msg_mu_removed(const char* action, s32 card); // 12
void mcard_msg_sys_corrupt(const char* action, s32 card); // 13: 3 format
void mcard_msg_another_market(const char* action, s32 card); // 14: 3 format
void mcard_msg_card_damaged(const char* action, s32 card);   // 15
void mcard_msg_wrong_device(const char* action, s32 card);   // 16
void mcard_msg_incompatible_card(const char* action, s32 card); // 17
void mcard_msg_no_space(const char* action, s32 card);       // 18: 3 manage the card
void mcard_msg_format_confirmation(s32 card);            // 19: 1 yes, 2 no
void mcard_msg_formating(s32 card);                      // 20
void mcard_msg_format_successful(s32 card);              // 21
void mcard_msg_format_failed(s32 card);                  // 22: 1 retry, 2 give up
void mcard_msg_no_room_for_profile();                    // 23: accept closes
void mcard_msg_no_cards_at_boot(const char* action);     // 25: 1 continue, 2 retry
void mcard_msg_save_cancelled();                         // 26: 1 yes, 2 no; closes itself
void mcard_msg_name_conflict();                          // 27: accept; closes itself
void mcard_msg_no_cards_at_cap();                        // 28: accept 1
void mcard_msg_no_cards_at_settings();                   // 29: 1 continue, 2 retry

// The answer routines, run by the message window once per frame while their message halts.
void mcard_msg_card_gone_rtn();
void mcard_msg_no_file_rtn();
void mcard_msg_crc_failure_rtn();
void mcard_msg_mu_removed_rtn();
void mcard_msg_sys_corrupt_rtn();
void mcard_msg_another_market_rtn();
void mcard_msg_card_damaged_rtn();
void mcard_msg_wrong_device_rtn();
void mcard_msg_incompatible_card_rtn();
void mcard_msg_no_space_rtn();
void mcard_msg_format_confirmation_rtn();
void mcard_msg_format_failed_rtn();
void mcard_msg_no_room_for_profile_rtn();
void mcard_msg_debug_rtn();
void mcard_msg_no_cards_at_boot_rtn();
void mcard_msg_save_cancelled_rtn();
void mcard_msg_name_conflict_rtn();
void mcard_msg_no_cards_at_cap_rtn();
void mcard_msg_no_cards_at_settings_rtn();

// Message 18 and its answer: 1 retry, 0 continue; managing the card resets the console into
// its system menu and does not return.
s32 gc_no_space_routine(const char* action, s32 card);

// Set once the boot check has run; it runs once per power-on.
extern u32 boot_space_check_done;
// Waits for the cards to settle; with neither slot holding a card, asks whether to go on
// without saving (message 25) until the player does or a card appears.
void gc_boot_space_check();
