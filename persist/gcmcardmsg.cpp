/*
 * Raises the memory card messages and collects the player's answers. A builder picks texts and
 * positions, and raise zeroes the answer variable, builds the window and puts the running process
 * to sleep. For a halting message, the answer routine of the same name, run while the window is
 * up, watches the controllers, closes the window, lets the game run and stores the choice, which
 * the builder's caller then reads. Timed messages sleep for their display time and take no answer.
 * The message number ties it together: it selects the offsets, the body's place and the title's
 * layout.
 */
#include "persist/gcmcardmsg.h"

#include "frontend/text.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "platform/gx/GXMisc.h"
#include "platform/os/OSReset.h"
#include "platform/vi/VI.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/vorqMusyX.h"

#include <cstdarg>
#include <cstdio>

// Each answer is 0 while its message waits, then the number of the choice taken, from 1. It stays
// until the same message is raised again.
s32 msg_card_gone_answer = 0;
s32 msg_no_file_answer = 0;
s32 msg_crc_failure_answer = 0;
s32 mcard_msg_mu_removed_answer = 0;
s32 msg_sys_corrupt_answer = 0;
s32 msg_another_market_answer = 0;
s32 mcard_msg_card_damaged_answer = 0;
s32 mcard_msg_wrong_device_answer = 0;
s32 mcard_msg_incompatible_card_answer = 0;
s32 mcard_msg_no_space_answer = 0;
s32 msg_format_confirmation_answer = 0;
s32 msg_format_failed_answer = 0;
s32 mcard_msg__no_cards_at_boot_answer = 0;
s32 msg_save_cancelled_answer = 0;
s32 mcard_msg_name_conflict_answer = 0;
s32 mcard_msg_no_cards_at_cap_answer = 0;
s32 mcard_msg_no_cards_at_settings_answer = 0;
// Set at the first boot check and not cleared here, so later calls return at once.
u32 boot_space_check_done = 0;

// Rows are message numbers, columns the languages in the order of the enum below. The entry makes
// the window taller and moves the prompts down by the same amount. Message 4 in German: 55 turns
// the height of 140 into 195 and the prompt's y of 253 into 198. A negative entry shrinks the
// window.
const s16 mcard_msg_lang_offset_tbl[30][5] = {
    {0, 0, 0, 0, 0},     {0, 60, 60, 60, 60},  {5, 28, 28, 28, 28},  {0, 20, 45, 20, 20},
    {5, 30, 55, 30, 30}, {5, 30, 50, 30, 30},  {5, 5, 30, 5, 5},     {0, 20, 20, 0, 0},
    {0, 20, 20, 20, 0},  {5, 50, 75, 75, 50},  {0, 50, 70, 50, 50},  {30, 50, 75, 75, 50},
    {-5, 35, 35, 35, 35}, {0, 20, 38, 20, 20}, {5, 73, 48, 48, 48},  {0, 25, 30, 25, 30},
    {0, 25, 25, 25, 25}, {5, 48, 28, 32, 48},  {8, 58, 58, 58, 58},  {0, 30, 30, 30, 55},
    {5, 45, 70, 45, 45}, {5, 30, 30, 5, 30},   {-15, 5, 5, 5, 5},    {8, 8, 35, 35, 35},
    {0, 0, 0, 0, 0},     {0, 20, 45, 20, 20},  {25, 25, 25, 25, 25}, {5, 5, 30, 5, 5},
    {0, 65, 70, 45, 50}, {5, 70, 75, 50, 50},
};

namespace {

// The order must match both the values of get_language_index and the columns of the offset table.
enum lang : s32 { ENG, SPA, GER, FRE, ITA };

constexpr u32 SND_MSG_ANSWER = 464;
// The slot names are consecutive, 106 for card 0 and 107 for card 1, so the card number is simply
// added. The player names run backwards and are chosen by a test instead.
constexpr s32 TEXT_PLAYER_1 = 110, TEXT_PLAYER_2 = 109, TEXT_ERROR = 111, TEXT_SLOT_A = 106;

// An unknown language falls back to English, which keeps the column index inside the offset table.
s32 language() {
    const s32 l = get_language_index();
    return l >= ENG && l <= ITA ? l : ENG;
}

const char* text(s32 id) {
    return wox_find_text(id, 0);
}

bool valid_card(s32 card) {
    return card == 0 || card == 1;
}

// Formatted into one of two buffers: a body and a prompt can be made side by side.
const char* format(s32 which, const char* fmt, ...) {
    // The result stays valid only until the next call with the same index: 0 is for bodies, 1 for
    // prompts. Text beyond 1023 characters is cut off.
    static char buffers[2][1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffers[which], sizeof buffers[which], fmt, args);
    va_end(args);
    return buffers[which];
}

// There is no range check, so the message number must be 0 to 29.
s32 extra(u32 id) {
    return mcard_msg_lang_offset_tbl[id][language()];
}

struct body_place {
    s32 x, width, y, spacing, font;
};

// Must be kept in step with title_paragraph: in just those languages where a title wraps, the body
// starts at 300 instead of 320, 20 further down, because y falls towards the bottom of the screen.
// Changing one switch without the other makes title and body overlap or leaves a gap.
body_place body_of(u32 id, s32 l) {
    const s32 y_eng_320 = l == ENG ? 320 : 300;
    switch (id) {
    case 5:
    case 15:
    case 23:
        return {130, 380, 320, 0, 8};
    case 6:
    case 7:
    case 8:
        return {125, 400, 320, 0, 8};
    case 9:
        return {130, 380, y_eng_320, 0, 8};
    case 10:
    case 11:
        return {140, 360, y_eng_320, 0, 8};
    case 12:
        return {145, 390, y_eng_320, 1, 8};
    case 13:
        return {130, 400, l == GER ? 300 : 320, 0, 8};
    case 14:
        return l == ENG ? body_place{150, 360, 320, 0, 8} : body_place{130, 380, 300, 0, 8};
    case 16:
    case 19:
        return {120, 400, 320, 0, 8};
    case 17:
        return {120, 400, l == SPA || l == ITA ? 300 : 320, 1, 8};
    case 18:
        return {140, 380, 320, 0, 8};
    case 20:
        return {130, 400, y_eng_320, 0, 8};
    case 25:
        return {120, 400, y_eng_320, 0, 8};
    case 26:
        return {120, 400, 323, 0, 0};
    case 27:
        return {130, 380, 320, 1, 8};
    case 28:
        return {130, 380, l == ENG || l == ITA ? 320 : 300, 0, 8};
    case 29:
        return {130, 380, y_eng_320, 0, 8};
    default: // 2, 3, 4, 21, 22
        return {130, 400, 320, 0, 8};
    }
}

// Whether the title is a word-wrapped paragraph in this language, and where.
bool title_paragraph(u32 id, s32 l, s32* x, s32* width) {
    // Fills in the place and answers true in one expression. When the result is false, x and width
    // stay unset, so the caller may read them only after true.
    auto at = [&](s32 px, s32 pw) {
        *x = px;
        *width = pw;
        return true;
    };
    switch (id) {
    case 9:
        return l != ENG && at(130, 380);
    case 10:
    case 11:
    case 14:
        return l != ENG && at(110, 420);
    case 12:
        return l != ENG && at(120, 400);
    case 13:
        return l == GER && at(110, 420);
    case 17:
        return (l == SPA || l == ITA) && at(110, 420);
    case 20:
        return l != ENG && at(140, 400);
    case 25:
        if (l == GER || l == ITA) return at(90, 460);
        return (l == SPA || l == FRE) && at(130, 380);
    case 28:
        if (l == GER) return at(90, 460);
        return (l == SPA || l == FRE) && at(110, 420);
    case 29:
        if (l == GER) return at(100, 460);
        return l != ENG && at(120, 420);
    default:
        return false;
    }
}

// A prompt line: the text alone, or "%s %s %s" of the text, the action and `after`.
struct prompt_line {
    // A text of -1 means no line at all. Table rows rely on this default for the prompts they
    // leave out.
    s16 text = -1, after = -1, y = 0;
};

void put_title(u32 id, const char* title) {
    s32 x, width;
    if (title_paragraph(id, language(), &x, &width))
        string_to_paragraph(title, 0, x, 353, width, 0, OID_MCARD_MSG);
    else
        move_string_obj_to_msg_list(string_center_xy(OID_MCARD_MSG, 0, title, 320, 353));
}

void put_prompt(u32 id, const prompt_line& p, const char* action) {
    // Lets slot_message_of pass two prompts every time, even for messages with one or none.
    if (p.text < 0) return;
    // Prompts with an action share buffer 1, so each is placed before the next is formatted.
    const char* line = p.after < 0 ? text(p.text)
                                   : format(1, "%s %s %s", text(p.text), action ? action : "",
                                            text(p.after));
    move_string_obj_to_msg_list(string_center_xy(OID_MCARD_MSG, 8, line, 320, p.y - extra(id)));
}

// Builds the window and waits: for the answer when display is 0, else for the display time.
void raise(u32 id, s32 height, const char* title, const char* body, const prompt_line* prompts,
           s32 count, const char* action, s32* answer, s32 display) {
    // Cleared before the window appears, so an answer left from an earlier showing cannot be taken
    // for a new one.
    if (answer) *answer = 0;
    clear_msg_list();
    mcard_msg_active = id;
    init_memcard_msg_screen(40, 380, 560, height + extra(id));
    put_title(id, title);
    const body_place b = body_of(id, language());
    string_to_paragraph(body, b.font, b.x, b.y, b.width, b.spacing, OID_MCARD_MSG);
    for (s32 i = 0; i < count; ++i)
        put_prompt(id, prompts[i], action);
    // Callers read the answer as soon as this returns, so the halted sleep has to last until an
    // answer routine has cleared pause_procs. The sleep of 1 is not a time limit for the player.
    if (display == 0) {
        prepare_for_haulting_message();
        qxproc_sleep(1.0f);
    } else {
        prepare_for_sleeping_message();
        qxproc_sleep(f32(display));
    }
}

// The messages whose body names the slot: "%s %s %s" (spaced) or "%s %s%s" of before, the
// slot, after.
struct slot_message {
    s16 height, title, before, after;
    bool spaced;
    s16 display; // 0: halting
    s32* answer;
    prompt_line prompt[2];
};

// The rows start at message 4 and are found by position: message 19 is rows[15]. The empty row for
// 18 keeps the later ones in place, as that message has three prompts and is built by
// mcard_msg_no_space. Only numbers 4 to 22 may be asked for.
const slot_message& slot_row(u32 id) {
    static const slot_message rows[] = {
        /* 4 */ {140, 12, 13, 14, false, 0, &msg_no_file_answer, {{17, -1, 253}}},
        /* 5 */ {170, 23, 24, 25, true, 0, &msg_crc_failure_answer, {{26, 27, 248}, {28, -1, 223}}},
        /* 6 */ {135, 29, 30, 31, false, 90, nullptr, {}},
        /* 7 */ {100, 32, 33, 34, true, 90, nullptr, {}},
        /* 8 */ {100, 35, 36, 37, true, 90, nullptr, {}},
        /* 9 */ {110, 38, 39, 40, false, 90, nullptr, {}},
        /* 10 */ {140, 41, 42, 43, false, 30, nullptr, {}},
        /* 11 */ {110, 44, 45, 46, false, 30, nullptr, {}},
        /* 12 */ {130, 47, 48, 49, false, 0, &mcard_msg_mu_removed_answer, {{18, 19, 283}, {21, -1, 258}}},
        /* 13 */ {155, 60, 61, 62, true, 0, &msg_sys_corrupt_answer, {{63, 64, 263}, {65, -1, 238}}},
        /* 14 */ {215, 66, 67, 68, true, 0, &msg_another_market_answer, {{18, 19, 203}, {20, -1, 178}}},
        /* 15 */ {140, 69, 70, 71, true, 0, &mcard_msg_card_damaged_answer, {{18, 19, 268}, {21, -1, 248}}},
        /* 16 */ {140, 72, 73, 74, false, 0, &mcard_msg_wrong_device_answer, {{18, 19, 268}, {21, -1, 248}}},
        /* 17 */ {160, 82, 83, 84, true, 0, &mcard_msg_incompatible_card_answer, {{18, 19, 248}, {21, -1, 228}}},
        /* 18 */ {},
        /* 19 */ {190, 85, 86, 87, false, 0, &msg_format_confirmation_answer, {{17, -1, 203}}},
        /* 20 */ {115, 88, 89, 90, false, 60, nullptr, {}},
        /* 21 */ {90, 91, 92, 93, true, 60, nullptr, {}},
        /* 22 */ {140, 94, 95, 96, true, 0, &msg_format_failed_answer, {{16, -1, 248}}},
    };
    return rows[id - 4];
}

// A card other than 0 or 1 returns before raise, so no window appears and the answer variable
// keeps its old value.
void slot_message_of(u32 id, const char* action, s32 card) {
    if (!valid_card(card)) return;
    const slot_message& m = slot_row(id);
    // The two patterns differ only in the space after the slot name. Message 5 for card 1 joins
    // texts 24, 107 and 25 with spaces; message 4 sets its last text directly against the slot
    // name.
    const char* body = format(0, m.spaced ? "%s %s %s" : "%s %s%s", text(m.before),
                              text(TEXT_SLOT_A + card), text(m.after));
    raise(id, m.height, text(m.title), body, m.prompt, 2, action, m.answer, m.display);
}

// "%s %d %s %d %s": one file and one block are needed.
const char* one_file_one_block(s32 a, s32 b, s32 c) {
    return format(0, "%s %d %s %d %s", text(a), 1, text(b), 1, text(c));
}

// ---- answers ----

// The game runs again and the window goes; the message stays active until its caller ends it.
void close_halting_window() {
    mcard_hault_msg_active = 0;
    pause_procs = 0;
    clear_msg_list();
}

// A null answer is allowed, for messages that only need to be dismissed.
void answered(s32* answer, s32 value) {
    snd_req(SND_MSG_ANSWER);
    close_halting_window();
    if (answer) *answer = value;
}

// Accept answers 1 and, when allowed, back 2, from either controller (or only `only`).
void answer_by_action(s32* answer, bool with_back, s32 only = -1) {
    // Action 0 is tested first, so accept wins when both are pressed in the same frame.
    for (s32 action = 0; action < (with_back ? 2 : 1); ++action) {
        const bool pressed = only >= 0 ? check_switch_action(only, action) != 0
                                       : check_switch_action(0, action) || check_switch_action(1, action);
        if (!pressed) continue;
        // The press is eaten on both controllers, whoever made it, so that it cannot answer the
        // next message as well.
        eat_switch_action(0, action);
        eat_switch_action(1, action);
        answered(answer, action + 1);
        return;
    }
}

// Switch 6 answers 1, 7 answers 2 and, with three choices, 5 answers 3.
void answer_by_switch(s32* answer, s32 choices) {
    // The position plus one is the answer, and the order settles ties: 6 and 7 together give 1.
    // With two choices, switch 5 is not looked at.
    static const s32 switches[3] = {6, 7, 5};
    for (s32 i = 0; i < choices; ++i) {
        const s32 sw = switches[i];
        if (!check_switch_edge(0, sw) && !check_switch_edge(1, sw)) continue;
        eat_switch_edge(0, sw);
        eat_switch_edge(1, sw);
        answered(answer, i + 1);
        return;
    }
}

// Carries the player from the builder to mcard_msg_card_gone_rtn, which takes no arguments.
s32 g_card_gone_player = 0;

} // namespace

// ---- the builders ----

void mcard_msg_read() {
    // Unlike the others, this builds no window and does not sleep, so the caller can start reading
    // at once.
    clear_msg_list();
    mcard_msg_active = 1;
    prepare_for_sleeping_message();
}

void mcard_msg_card_gone(const char* name, s32 player) {
    g_card_gone_player = player;
    // Any player but 0 is named as player 2. A missing or empty profile name is replaced by a
    // fixed text.
    const char* who = text(player == 0 ? TEXT_PLAYER_1 : TEXT_PLAYER_2);
    const char* shown = name && name[0] ? name : text(TEXT_ERROR);
    const char* body = format(0, "%s%s%s%s%s", text(5), who, text(6), shown, text(7));
    const prompt_line prompt{16, -1, 248};
    raise(2, 145, text(4), body, &prompt, 1, nullptr, &msg_card_gone_answer, 0);
}

void mcard_msg_no_storage(const char* what) {
    // German puts the noun before the sentence's first part, so the arguments change places. A
    // null noun becomes an empty string.
    const char* w = what ? what : "";
    const char* body = language() == GER ? format(0, "%s %s%s", w, text(10), text(11))
                                         : format(0, "%s %s%s", text(10), w, text(11));
    raise(3, 120, text(9), body, nullptr, 0, nullptr, nullptr, 180);
}

void mcard_msg_no_file(s32 card) {
    slot_message_of(4, nullptr, card);
}
void mcard_msg_crc_failure(const char* action, s32 card) {
    slot_message_of(5, action, card);
}
void mcard_msg_deleting_file(s32 card) {
    slot_message_of(6, nullptr, card);
}
void mcard_msg_delete_successful(s32 card) {
    slot_message_of(7, nullptr, card);
}
void mcard_msg_delete_failed(s32 card) {
    slot_message_of(8, nullptr, card);
}
void mcard_msg_save(s32 card) {
    slot_message_of(9, nullptr, card);
}
void mcard_msg_create(s32 card) {
    slot_message_of(10, nullptr, card);
}
void mcard_msg_deleting_data(s32 card) {
    slot_message_of(11, nullptr, card);
}
void mcard_msg_mu_removed(const char* action, s32 card) {
    slot_message_of(12, action, card);
}
void mcard_msg_sys_corrupt(const char* action, s32 card) {
    slot_message_of(13, action, card);
}
void mcard_msg_another_market(const char* action, s32 card) {
    slot_message_of(14, action, card);
}
void mcard_msg_card_damaged(const char* action, s32 card) {
    slot_message_of(15, action, card);
}
void mcard_msg_wrong_device(const char* action, s32 card) {
    slot_message_of(16, action, card);
}
void mcard_msg_incompatible_card(const char* action, s32 card) {
    slot_message_of(17, action, card);
}

void mcard_msg_no_space(const char* action, s32 card) {
    if (!valid_card(card)) return;
    const char* body = format(0, "%s %s %s %d %s %d %s", text(76), text(TEXT_SLOT_A + card), text(77), 1,
                              text(78), 1, text(79));
    const bool eng = language() == ENG;
    // These heights are still lowered by the message's table entry. The first prompt ends at 228 -
    // 8 = 220 in English and at 251 - 58 = 193 in the other languages.
    const prompt_line prompts[3] = {{18, 19, s16(eng ? 228 : 251)}, {80, -1, s16(eng ? 206 : 228)},
                                    {81, -1, s16(eng ? 173 : 206)}};
    raise(18, 180, text(75), body, prompts, 3, action, &mcard_msg_no_space_answer, 0);
}

void mcard_msg_format_confirmation(s32 card) {
    slot_message_of(19, nullptr, card);
}
void mcard_msg_formating(s32 card) {
    slot_message_of(20, nullptr, card);
}
void mcard_msg_format_successful(s32 card) {
    slot_message_of(21, nullptr, card);
}
void mcard_msg_format_failed(s32 card) {
    slot_message_of(22, nullptr, card);
}

void mcard_msg_no_room_for_profile() {
    const prompt_line prompt{15, -1, 155};
    // Has no answer variable: the player can only dismiss it.
    raise(23, 240, text(97), one_file_one_block(98, 99, 100), &prompt, 1, nullptr, nullptr, 0);
}

void mcard_msg_no_cards_at_boot(const char* action) {
    // The action goes into the first prompt only, between texts 18 and 19; the second is a plain
    // text.
    const prompt_line prompts[2] = {{18, 19, 243}, {21, -1, 223}};
    raise(25, 170, text(50), text(51), prompts, 2, action, &mcard_msg__no_cards_at_boot_answer, 0);
}

void mcard_msg_save_cancelled() {
    const prompt_line prompt{17, -1, 298};
    raise(26, 100, text(102), text(103), &prompt, 1, nullptr, &msg_save_cancelled_answer, 0);
    // The message is ended here, once the player has answered, so the caller does not have to do
    // it as with the other halting builders.
    mcard_msg_end();
}

void mcard_msg_name_conflict() {
    const prompt_line prompt{15, -1, 223};
    raise(27, 170, text(104), text(105), &prompt, 1, nullptr, &mcard_msg_name_conflict_answer, 0);
    mcard_msg_end();
}

void mcard_msg_no_cards_at_cap() {
    const prompt_line prompt{15, -1, 220};
    raise(28, 180, text(52), one_file_one_block(53, 54, 55), &prompt, 1, nullptr,
          &mcard_msg_no_cards_at_cap_answer, 0);
}

void mcard_msg_no_cards_at_settings() {
    const prompt_line prompts[2] = {{22, -1, 225}, {21, -1, 200}};
    raise(29, 190, text(56), one_file_one_block(57, 58, 59), prompts, 2, nullptr,
          &mcard_msg_no_cards_at_settings_answer, 0);
}

// ---- the answer routines ----

void mcard_msg_card_gone_rtn() {
    // With no valid player there is no controller to wait for. The window is closed at once with
    // the answer still 0, since otherwise the game would stay halted.
    if (g_card_gone_player != 0 && g_card_gone_player != 1) {
        close_halting_window();
        return;
    }
    answer_by_action(&msg_card_gone_answer, true, g_card_gone_player);
}
void mcard_msg_no_file_rtn() {
    answer_by_action(&msg_no_file_answer, true);
}
void mcard_msg_crc_failure_rtn() {
    answer_by_switch(&msg_crc_failure_answer, 3);
}
void mcard_msg_mu_removed_rtn() {
    // With two choices the answer can only be 1 or 2.
    answer_by_switch(&mcard_msg_mu_removed_answer, 2);
}
void mcard_msg_sys_corrupt_rtn() {
    answer_by_switch(&msg_sys_corrupt_answer, 3);
}
void mcard_msg_another_market_rtn() {
    answer_by_switch(&msg_another_market_answer, 3);
}
void mcard_msg_card_damaged_rtn() {
    answer_by_switch(&mcard_msg_card_damaged_answer, 2);
}
void mcard_msg_wrong_device_rtn() {
    answer_by_switch(&mcard_msg_wrong_device_answer, 2);
}
void mcard_msg_incompatible_card_rtn() {
    answer_by_switch(&mcard_msg_incompatible_card_answer, 2);
}
void mcard_msg_no_space_rtn() {
    answer_by_switch(&mcard_msg_no_space_answer, 3);
}
void mcard_msg_format_confirmation_rtn() {
    answer_by_action(&msg_format_confirmation_answer, true);
}
void mcard_msg_format_failed_rtn() {
    answer_by_action(&msg_format_failed_answer, true);
}
void mcard_msg_no_room_for_profile_rtn() {
    // Accept closes the window and stores nothing; back is not looked at.
    answer_by_action(nullptr, false);
}
void mcard_msg_debug_rtn() {
    answer_by_action(nullptr, false);
}
void mcard_msg_no_cards_at_boot_rtn() {
    answer_by_action(&mcard_msg__no_cards_at_boot_answer, true);
}
void mcard_msg_save_cancelled_rtn() {
    answer_by_action(&msg_save_cancelled_answer, true);
}
void mcard_msg_name_conflict_rtn() {
    // Only accept is offered, so the answer can only become 1.
    answer_by_action(&mcard_msg_name_conflict_answer, false);
}
void mcard_msg_no_cards_at_cap_rtn() {
    answer_by_action(&mcard_msg_no_cards_at_cap_answer, false);
}
void mcard_msg_no_cards_at_settings_rtn() {
    answer_by_action(&mcard_msg_no_cards_at_settings_answer, true);
}

// ---- message 18 and the boot check ----

s32 gc_no_space_routine(const char* action, s32 card) {
    // Returns once the player has chosen: answer 2 gives 1, answer 1 gives 0, and answer 3
    // restarts the console.
    mcard_msg_no_space(action, card);
    if (mcard_msg_no_space_answer == 2) {
        mcard_msg_end();
        return 1;
    }
    if (mcard_msg_no_space_answer == 3) {
        // The order matters: sound stops first, then drawing must finish before the picture goes
        // black. The black setting takes effect only at a retrace after the flush, so without the
        // wait the reset could come while the old picture still shows. The final TRUE asks for the
        // console's own menu.
        vorqStopAll(msi);
        GXDrawDone();
        VISetBlack(TRUE);
        VIFlush();
        VIWaitForRetrace();
        OSResetSystem(OS_RESET_HOTRESET, 0, TRUE);
    }
    mcard_msg_end();
    return 0;
}

void gc_boot_space_check() {
    if (boot_space_check_done) return;
    boot_space_check_done = 1;
    for (;;) {
        // Repeats until a pass handles no card and changes no state, because dealing with one card
        // can take long enough for another to be put in or pulled out.
        for (;;) {
            const s32 a = storage_status[0].state, b = storage_status[1].state;
            const s32 changed = update_storage_status();
            if (!changed && a == storage_status[0].state && b == storage_status[1].state) break;
        }
        // One slot in any state other than 1 is enough to skip the message.
        if (storage_status[0].state != 1 || storage_status[1].state != 1) return;
        mcard_msg_no_cards_at_boot(text(112));
        mcard_msg_end();
        // Answer 2 checks the slots again from the start, so a card put in meanwhile is handled
        // and can end the loop; any other answer goes on without one.
        if (mcard_msg__no_cards_at_boot_answer != 2) return;
    }
}
