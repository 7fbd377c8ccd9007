// The memory-card messages: every window's layout in English and German, the answers of the
// halting messages to scripted presses over the real main loop, the card-gone message answering
// only its player, message 18's trip to the system menu, the boot check for inserted cards and
// the incompatible-card message over the running game.
#include "persist/gcmcardmsg.h"

#include "content/card_image.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "platform/card/CardHost.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Collects the list's text objects in list order, telling them apart by their vtable pointer. The
// layout checks lean on that order: the title comes first and the prompt lines come last.
std::vector<const string_obj*> texts_of(qxlist* list) {
    std::vector<const string_obj*> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_qxpdata_string_obj) out.push_back(reinterpret_cast<const string_obj*>(n->object));
    return out;
}

// Returns the second screen object in the list, which is the one whose size and position the
// layout test checks. The counter moves only on screen objects, because the vtable test comes
// first in the condition; a list with fewer than two of them gives nullptr.
const screen_obj* panel_of(qxlist* list) {
    s32 k = 0;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_qxpdata_screen_obj && k++ == 1) return reinterpret_cast<const screen_obj*>(n->object);
    return nullptr;
}

// Looks the phrase up at the moment of the call. The builders call it from inside their lambdas,
// so it comes out in the language set just before the window is built.
const char* saving() {
    return wox_find_text(112, 0);
}

// Puts the message state back to nothing by hand, for windows that no button press has closed. The
// pause flag is cleared as well, since a halting message sets it.
void close_everything() {
    clear_msg_list();
    mcard_msg_active = mcard_hault_msg_active = 0;
    pause_procs = 0;
    f_writing_to_memcard = 0;
}

// Starts the whole program and runs one main loop pass before each test, so the messages meet a
// running game and not bare tables.
class Messages : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        // Both controllers get the default button table, so a button named in a press script means
        // the same switch in every test.
        for (s32 n = 0; n < NUM_SWITCHES; ++n) pad1_array[n] = pad2_array[n] = default_pad_table[n];
    }
    void TearDown() override {
        // An open window and the chosen language are global state. Both are put back before the
        // base class shuts the program down, so a test that stopped half way in German leaves
        // nothing for the next one.
        close_everything();
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        initialize_language_settings();
        MainStartup::TearDown();
    }
    // Two steps are needed: the first changes the console's setting, the second makes the game
    // take its own language index from it.
    static void set_language(u8 os_language) {
        OSSettingsSetLanguage(os_language);
        initialize_language_settings();
    }
};

// ---- layouts ----

struct layout {
    u32 id;
    std::function<void()> build;
    s32 height;
    // Added to the height and taken off every prompt's y, so the prompts move with the bottom
    // edge. Message 2 is 145 + 5 = 150 high in English with its prompt at 248 - 5 = 243; in German
    // it is 145 + 28 = 173 high with the prompt at 220. A negative extra shrinks the window and
    // lifts the prompts.
    s32 extra_eng, extra_ger;
    s32 body_x_eng, body_x_ger;
    s32 body_y_ger; // English bodies stand at 320 (message 26 at 323)
    s32 title_x_ger;  // -1: one centred line
    std::vector<s32> prompts_eng, prompts_ger; // before the extra; German as English when empty
};

// Builds each message in both languages and reads the result straight from msg_obj_list; nothing
// is drawn and no button is pressed.
TEST_F(Messages, EveryWindowsLayoutInEnglishAndGerman) {
    const std::vector<layout> rows = {
        {2, [] { mcard_msg_card_gone("KESTREL", 0); }, 145, 5, 28, 130, 130, 320, -1, {248}, {}},
        {3, [] { mcard_msg_no_storage("game settings"); }, 120, 0, 45, 130, 130, 320, -1, {}, {}},
        {4, [] { mcard_msg_no_file(0); }, 140, 5, 55, 130, 130, 320, -1, {253}, {}},
        {5, [] { mcard_msg_crc_failure(saving(), 0); }, 170, 5, 50, 130, 130, 320, -1, {248, 223}, {}},
        {6, [] { mcard_msg_deleting_file(0); }, 135, 5, 30, 125, 125, 320, -1, {}, {}},
        {7, [] { mcard_msg_delete_successful(0); }, 100, 0, 20, 125, 125, 320, -1, {}, {}},
        {8, [] { mcard_msg_delete_failed(0); }, 100, 0, 20, 125, 125, 320, -1, {}, {}},
        {9, [] { mcard_msg_save(0); }, 110, 5, 75, 130, 130, 300, 130, {}, {}},
        {10, [] { mcard_msg_create(0); }, 140, 0, 70, 140, 140, 300, 110, {}, {}},
        {11, [] { mcard_msg_deleting_data(0); }, 110, 30, 75, 140, 140, 300, 110, {}, {}},
        {12, [] { mcard_msg_mu_removed(saving(), 0); }, 130, -5, 35, 145, 145, 300, 120, {283, 258}, {}},
        {13, [] { mcard_msg_sys_corrupt(saving(), 0); }, 155, 0, 38, 130, 130, 300, 110, {263, 238}, {}},
        {14, [] { mcard_msg_another_market(saving(), 0); }, 215, 5, 48, 150, 130, 300, 110, {203, 178}, {}},
        {15, [] { mcard_msg_card_damaged(saving(), 0); }, 140, 0, 30, 130, 130, 320, -1, {268, 248}, {}},
        {16, [] { mcard_msg_wrong_device(saving(), 0); }, 140, 0, 25, 120, 120, 320, -1, {268, 248}, {}},
        {17, [] { mcard_msg_incompatible_card(saving(), 0); }, 160, 5, 28, 120, 120, 320, -1, {248, 228}, {}},
        {18, [] { mcard_msg_no_space(saving(), 0); }, 180, 8, 58, 140, 140, 320, -1, {228, 206, 173}, {251, 228, 206}},
        {19, [] { mcard_msg_format_confirmation(0); }, 190, 0, 30, 120, 120, 320, -1, {203}, {}},
        {20, [] { mcard_msg_formating(0); }, 115, 5, 70, 130, 130, 300, 140, {}, {}},
        {21, [] { mcard_msg_format_successful(0); }, 90, 5, 30, 130, 130, 320, -1, {}, {}},
        {22, [] { mcard_msg_format_failed(0); }, 140, -15, 5, 130, 130, 320, -1, {248}, {}},
        {23, [] { mcard_msg_no_room_for_profile(); }, 240, 8, 35, 130, 130, 320, -1, {155}, {}},
        {25, [] { mcard_msg_no_cards_at_boot(saving()); }, 170, 0, 45, 120, 120, 300, 90, {243, 223}, {}},
        {26, [] { mcard_msg_save_cancelled(); }, 100, 25, 25, 120, 120, 323, -1, {298}, {}},
        {27, [] { mcard_msg_name_conflict(); }, 170, 5, 30, 130, 130, 320, -1, {223}, {}},
        {28, [] { mcard_msg_no_cards_at_cap(); }, 180, 0, 70, 130, 130, 300, 90, {220}, {}},
        {29, [] { mcard_msg_no_cards_at_settings(); }, 190, 5, 75, 130, 130, 300, 100, {225, 200}, {}},
    };
    for (const bool german : {false, true}) {
        set_language(german ? OS_LANG_GERMAN : OS_LANG_ENGLISH);
        ASSERT_EQ(get_language_index(), german ? 2 : 0);
        for (const layout& row : rows) {
            SCOPED_TRACE(std::to_string(row.id) + (german ? " German" : " English"));
            // No row is answered, so the window and flags of the row before have to be dropped
            // here.
            close_everything();
            // Messages 26 and 27 close themselves after their answer: seen here before that.
            msg_save_cancelled_answer = mcard_msg_name_conflict_answer = 0;
            // Called from the test itself and not from a game process, so a halting builder comes
            // back with its window still up for the checks below.
            row.build();
            if (row.id == 26 || row.id == 27) {
                EXPECT_EQ(mcard_msg_active, 0u) << "closed itself";
                continue;
            }
            EXPECT_EQ(mcard_msg_active, row.id);
            const s32 extra = german ? row.extra_ger : row.extra_eng;
            const screen_obj* panel = panel_of(&msg_obj_list);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->scale_y, f32(row.height + extra)) << "window height";
            // y counts upwards and the top edge stays at 380, so a taller window grows downwards.
            // Message 17 in English is 160 + 5 = 165 high and has its y at 215.
            EXPECT_EQ(panel->y, 380 - (row.height + extra));
            EXPECT_EQ(panel->x, 40);
            const std::vector<const string_obj*> texts = texts_of(&msg_obj_list);
            // Stops here unless there is at least a title and a body, since texts[0] is read next.
            ASSERT_GE(texts.size(), 2u);
            // The title's first line at 353: a paragraph from its x, or one centred line.
            EXPECT_EQ(texts[0]->y, 353.0f);
            // Paragraph titles occur only in German; the English title is checked as one centred
            // line in every row.
            const s32 title_x = german ? row.title_x_ger : -1;
            if (title_x >= 0) EXPECT_EQ(texts[0]->x, f32(title_x)) << "title as a paragraph";
            else EXPECT_LT(texts[0]->x, 320.0f) << "centred at 320";
            const s32 body_x = german ? row.body_x_ger : row.body_x_eng;
            const s32 body_y = german ? row.body_y_ger : (row.id == 26 ? 323 : 320);
            // The title may take more than one text object, so the body has no fixed index. Any
            // text after the first that stands exactly at the expected place will do.
            bool body_found = false;
            for (size_t i = 1; i < texts.size(); ++i)
                body_found |= texts[i]->x == f32(body_x) && texts[i]->y == f32(body_y);
            EXPECT_TRUE(body_found) << "the body's first line at (" << body_x << ", " << body_y << ")";
            // Message 18 alone has its own German prompts. Less the extra of 58 they stand at 193,
            // 170 and 148; the English ones, less 8, at 220, 198 and 165.
            const std::vector<s32>& prompts = german && !row.prompts_ger.empty() ? row.prompts_ger : row.prompts_eng;
            std::vector<f32> want, got;
            for (s32 y : prompts) want.push_back(f32(y - extra));
            // The prompts are the last texts in the list, so as many are taken from the end as the
            // row expects. With fewer texts than prompts the unsigned start index wraps to a huge
            // number, the loop does not run and the comparison below fails without reading out of
            // range.
            for (size_t i = texts.size() - want.size(); i < texts.size() && !want.empty(); ++i) got.push_back(texts[i]->y);
            EXPECT_EQ(got, want) << "prompt lines";
        }
    }
    // German puts what could not be saved first in message 3.
    close_everything();
    // The loop above ended with German, so this window is still built in that language.
    mcard_msg_no_storage("Spieleinstellungen");
    const std::vector<const string_obj*> texts = texts_of(&msg_obj_list);
    ASSERT_GE(texts.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(std::string(texts[1]->string.text).rfind("Spieleinstellungen", 0), 0u) << texts[1]->string.text;
    // Message 1 shows nothing.
    close_everything();
    set_language(OS_LANG_ENGLISH);
    mcard_msg_read();
    EXPECT_EQ(mcard_msg_active, 1u);
    EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
}

// The cards are numbered 0 and 1. Any other number, negative ones included, must leave no window,
// no halt and no pause behind.
TEST_F(Messages, ABuilderGivenNoCardShowsNothingAndDoesNotWait) {
    const std::vector<std::function<void()>> builders = {
        [] { mcard_msg_no_file(2); },          [] { mcard_msg_crc_failure(saving(), -1); },
        [] { mcard_msg_save(2); },             [] { mcard_msg_no_space(saving(), 2); },
        [] { mcard_msg_format_failed(-1); },   [] { mcard_msg_incompatible_card(saving(), 5); },
    };
    // Nothing is cleared between the builders, so anything left by one of them also shows up in
    // the checks of the next.
    for (size_t i = 0; i < builders.size(); ++i) {
        builders[i]();
        EXPECT_EQ(mcard_msg_active, 0u) << i;
        EXPECT_EQ(mcard_hault_msg_active, 0u) << i;
        EXPECT_EQ(pause_procs, 0u) << i;
        EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr) << i;
    }
    // Without a valid card the routine gives 0, the same result as when the player chooses to
    // continue.
    EXPECT_EQ(gc_no_space_routine(saving(), 2), 0);
}

// Player number 5 does raise the halting window, unlike a bad card number in the builders above. A
// single call of the handler then closes it, and the answer stays 0 because nobody could give one.
TEST_F(Messages, TheCardGoneMessageForNoPlayerClosesWithoutAnAnswer) {
    mcard_msg_card_gone("KESTREL", 5);
    ASSERT_EQ(mcard_hault_msg_active, 1u);
    mcard_msg_handler();
    EXPECT_EQ(mcard_hault_msg_active, 0u);
    EXPECT_EQ(pause_procs, 0u);
    EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
    EXPECT_EQ(msg_card_gone_answer, 0);
}

TEST_F(Messages, EveryHaltingMessageHasItsAnswerRoutine) {
    for (u32 id = 0; id < u32(MCARD_MSG_COUNT); ++id) {
        // Messages 0, 1, 3, 6 to 11, 20 and 21 ask nothing and must point at mcmsg_nothing. The
        // comparison below works both ways: any other message left on mcmsg_nothing fails too.
        const bool progress_or_none = id <= 1 || id == 3 || (id >= 6 && id <= 11) || id == 20 || id == 21;
        EXPECT_EQ(msg_routine_table[id] == mcmsg_nothing, progress_or_none) << id;
    }
}

// ---- answers over the running game ----

struct raised {
    std::function<void()> build;
    // Null for a message without an answer variable; raiser then records 0.
    s32* answer = nullptr;
    s32 seen = -1; // the answer when the builder returned
    bool done = false;
    bool closes_itself = false;
};
// The process function takes no arguments, so the test passes it the builder and gets the outcome
// back through this global. It has to be filled before the process is created.
raised R;

// Body of the game process that raises the message. The builder holds the process until a button
// answers it; the answer is copied at once, before the window is ended. The done flag has to be
// set before qxproc_die, which ends the process.
f32 raiser() {
    R.build();
    R.seen = R.answer ? *R.answer : 0;
    // Messages that take down their own window, the cancelled save and the name conflict, skip
    // this call.
    if (!R.closes_itself) mcard_msg_end();
    R.done = true;
    qxproc_die();
    return 0.0f;
}

struct answer_row {
    const char* what;
    std::function<void()> build;
    s32* answer;
    const char* ignored; // a press at frame 10 that must not answer ("c B": controller, button)
    const char* press;   // the answering press at frame 30
    s32 expected;
    bool closes_itself = false;
};

// Writes the pad script, one "frame controller button" per line with "-" for released. Both
// controllers start released and each press is held for two frames. "0 X" and "0 A" give X on
// controller 0 from frame 10 to 12 and A from 30 to 32; a null press adds no lines.
std::string press_script(const char* ignored, const char* press) {
    std::string s = "0 0 -\n0 1 -\n";
    auto add = [&](s32 frame, const char* p) {
        if (!p) return;
        const std::string port(p, 1);
        s += std::to_string(frame) + " " + port + " " + (p + 2) + "\n" + std::to_string(frame + 2) + " " + port + " -\n";
    };
    add(10, ignored);
    add(30, press);
    return s;
}

class Answers : public Messages {
  protected:
    // Raises the message from a game process and plays the presses; false when it never ended.
    bool play(const answer_row& row) {
        // Cleared first, or the done flag of the previous row would end the wait below at once.
        R = {};
        R.build = row.build;
        R.answer = row.answer;
        R.closes_itself = row.closes_itself;
        EXPECT_TRUE(pad_test_set_script(press_script(row.ignored, row.press)));
        create_qxproc_generic_bigstack(0x303C, 20, raiser, 0, nullptr);
        // These 25 passes go beyond the press at frame 10 but stop short of the one at 30, so the
        // message must still be waiting afterwards.
        for (s32 i = 0; i < 25; ++i) main_loop_pass();
        EXPECT_EQ(mcard_hault_msg_active, 1u) << "still waiting after the press it ignores";
        EXPECT_FALSE(R.done);
        // Bounded, so a message that does not accept its button makes play return false instead of
        // hanging the test.
        for (s32 i = 0; i < 40 && !R.done; ++i) main_loop_pass();
        return R.done;
    }
};

TEST_F(Answers, EachHaltingMessageAnswersItsOwnButtons) {
    // A, or START where the message takes it, answers 1, B answers 2 and X answers 3. The ignored
    // press is a button that is no choice in that message or, for the card-gone rows, a valid
    // button on the other player's controller. The row without an answer variable expects the 0
    // that raiser records.
    const std::vector<answer_row> rows = {
        {"no file: yes", [] { mcard_msg_no_file(0); }, &msg_no_file_answer, "0 X", "0 A", 1},
        {"no file: START accepts", [] { mcard_msg_no_file(1); }, &msg_no_file_answer, nullptr, "1 START", 1},
        {"no file: no", [] { mcard_msg_no_file(0); }, &msg_no_file_answer, "0 Y", "1 B", 2},
        {"corrupt data: A continues", [] { mcard_msg_crc_failure(saving(), 0); }, &msg_crc_failure_answer, "0 Y", "0 A", 1},
        {"corrupt data: X deletes", [] { mcard_msg_crc_failure(saving(), 0); }, &msg_crc_failure_answer, "0 START", "1 X", 3},
        {"card removed: X is no choice", [] { mcard_msg_mu_removed(saving(), 0); }, &mcard_msg_mu_removed_answer, "0 X", "0 B", 2},
        {"system area corrupt: format", [] { mcard_msg_sys_corrupt(saving(), 1); }, &msg_sys_corrupt_answer, "0 Y", "0 X", 3},
        {"other market: retry", [] { mcard_msg_another_market(saving(), 0); }, &msg_another_market_answer, "1 Y", "1 B", 2},
        {"damaged: continue", [] { mcard_msg_card_damaged(saving(), 0); }, &mcard_msg_card_damaged_answer, "0 X", "0 A", 1},
        {"wrong device: retry", [] { mcard_msg_wrong_device(saving(), 0); }, &mcard_msg_wrong_device_answer, "0 START", "0 B", 2},
        {"incompatible: continue", [] { mcard_msg_incompatible_card(saving(), 0); }, &mcard_msg_incompatible_card_answer, "0 X", "1 A", 1},
        {"no space: continue", [] { mcard_msg_no_space(saving(), 0); }, &mcard_msg_no_space_answer, "0 Y", "0 A", 1},
        {"format?: no", [] { mcard_msg_format_confirmation(0); }, &msg_format_confirmation_answer, "0 X", "0 B", 2},
        {"format failed: retry", [] { mcard_msg_format_failed(0); }, &msg_format_failed_answer, "0 X", "0 A", 1},
        {"no room for a profile: A closes", [] { mcard_msg_no_room_for_profile(); }, nullptr, "0 B", "0 A", 0},
        {"no cards at boot: retry", [] { mcard_msg_no_cards_at_boot(saving()); }, &mcard_msg__no_cards_at_boot_answer, "0 X", "0 B", 2},
        {"cancel save: no", [] { mcard_msg_save_cancelled(); }, &msg_save_cancelled_answer, "0 X", "1 B", 2, true},
        {"name conflict: A", [] { mcard_msg_name_conflict(); }, &mcard_msg_name_conflict_answer, "0 B", "0 A", 1, true},
        {"no cards at the cap: B is no choice", [] { mcard_msg_no_cards_at_cap(); }, &mcard_msg_no_cards_at_cap_answer, "0 B", "0 A", 1},
        {"no cards at settings: retry", [] { mcard_msg_no_cards_at_settings(); }, &mcard_msg_no_cards_at_settings_answer, "0 X", "0 B", 2},
        {"card gone for player 1", [] { mcard_msg_card_gone("KESTREL", 0); }, &msg_card_gone_answer, "1 A", "0 B", 2},
        {"card gone for player 2", [] { mcard_msg_card_gone("KESTREL", 1); }, &msg_card_gone_answer, "0 A", "1 A", 1},
    };
    for (const answer_row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fatal on purpose: a message that did not end would still hold its process and window
        // when the next row begins.
        ASSERT_TRUE(play(row));
        EXPECT_EQ(R.seen, row.expected);
        EXPECT_EQ(mcard_msg_active, 0u);
        EXPECT_EQ(mcard_hault_msg_active, 0u);
        EXPECT_EQ(pause_procs, 0u);
        EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
        // The press that answered must be used up on both controllers, or the game would take it
        // as its own input once it runs again.
        for (s32 c = 0; c < 2; ++c)
            for (s32 sw : {5, 6, 7, 11}) EXPECT_FALSE(check_switch_edge(c, sw)) << "eaten: " << c << " " << sw;
    }
}

TEST_F(Answers, APlayerWhoseProfileIsGoneGivesUpOnlyFromTheirOwnController) {
    // Player 2's profile is on no card: message 2 asks player 2, and controller 1 cannot answer.
    init_player_profiles();
    copy_profile_name(p2_profile.name, "KESTREL");
    p2_profile.valid = 1;
    p2_profile_status = 1;
    p2_profile_device = 0;
    p2_profile_slot = 3;
    s32 result = -1;
    // A lambda without captures can still reach a static, so this pointer lets the process write
    // into the local result.
    static s32* out;
    out = &result;
    // B on controller 0 is ignored although it is a valid choice, and B on controller 1 ends the
    // wait. play does not compare the row's expected value; the return value of
    // validate_save_location is what counts here.
    ASSERT_TRUE(play({"gone", [] { *out = validate_save_location(1); }, nullptr, "0 B", "1 B", 0}));
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(p2_profile.name, "KESTREL") << "the record stays";
}

// Follows the three choices of message 18 through the routine that raises it: B returns 1 to try
// again, A returns 0 to go on without saving, and X asks for a reset.
TEST_F(Answers, ManagingTheCardResetsIntoTheSystemMenu) {
    static s32 result;
    result = -1;
    ASSERT_TRUE(play({"retry", [] { result = gc_no_space_routine(saving(), 0); }, nullptr, "0 Y", "0 B", 0}));
    EXPECT_EQ(result, 1);
    result = -1;
    ASSERT_TRUE(play({"continue", [] { result = gc_no_space_routine(saving(), 1); }, nullptr, "0 Y", "0 A", 0}));
    EXPECT_EQ(result, 0);

    // From here the reset request is kept for the test to read, so the test can go on and check
    // it.
    OSResetRecordRequests(true);
    result = -1;
    ASSERT_TRUE(play({"manage", [] { result = gc_no_space_routine(saving(), 0); }, nullptr, "0 Y", "0 X", 0}));
    // Copied before recording is switched off again.
    const OSResetRequest req = OSResetLastRequest();
    OSResetRecordRequests(false);
    EXPECT_EQ(req.count, 1u);
    EXPECT_EQ(req.reset, OS_RESET_HOTRESET);
    EXPECT_TRUE(req.forceMenu);
}

// ---- with card folders ----

class WithCards : public Answers {
  protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "cardsXXXXXX").string();
        // mkdtemp replaces the X characters in the buffer it is given, so the template has to be a
        // writable string. The name it makes gives each test its own folder.
        root_ = mkdtemp(templ.data());
        // The program starts before the card host is pointed at the folder, so the start-up itself
        // does not see the cards a test puts there.
        Answers::SetUp();
        card::test_reset();
        card::set_root(root_.string());
    }
    void TearDown() override {
        // The game goes down first, then the host lets go of the folder, and only then is the
        // folder deleted.
        Answers::TearDown();
        card::test_reset();
        card::set_root("");
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(WithCards, TheBootCheckAsksAgainUntilACardIsInserted) {
    // The check runs once and then sets this flag, so it is cleared to make sure the check really
    // runs here.
    boot_space_check_done = 0;
    R = {};
    R.build = [] { gc_boot_space_check(); };
    // Retry at 10 and at 70; the card goes in between.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n10 0 B\n12 0 -\n70 0 B\n72 0 -\n"));
    create_qxproc_generic_bigstack(0x303C, 20, raiser, 0, nullptr);
    // The answer closes the window and the retry raises it again within the same pass.
    for (s32 i = 0; i < 120 && !R.done; ++i) {
        main_loop_pass();
        // Pass 5 comes before the first press, so this is the window from the first look at the
        // empty slots.
        if (i == 5) {
            EXPECT_EQ(mcard_msg_active, 25u);
        }
        // Pass 40 lies between the two retries: the one at 10 found nothing and raised the window
        // again, and the one at 70 will find the card written here.
        if (i == 40) {
            EXPECT_EQ(mcard_msg_active, 25u) << "asked again while both slots are empty";
            EXPECT_EQ(mcard_hault_msg_active, 1u);
            EXPECT_FALSE(R.done);
            std::string error;
            ASSERT_TRUE(content::write_card_image(root_.string(), 1, content::sample_card_image(3), &error)) << error;
            card::set_root(root_.string());
        }
    }
    ASSERT_TRUE(R.done) << "the check ended";
    // The image went into slot 1 with three sample profiles, so the second retry must have read it
    // for these values to appear.
    EXPECT_EQ(storage_status[1].state, 0);
    EXPECT_EQ(storage_status[1].profile_count, 3);
    EXPECT_EQ(boot_space_check_done, 1u);
    gc_boot_space_check();
    EXPECT_EQ(mcard_msg_active, 0u) << "once per power-on";
}

// The present hook is a plain function, so the grabbed picture and its size are handed to the test
// through globals.
std::vector<u8> g_frame;
int g_w, g_h;
void grab(const void*, BOOL) {
    grab_frame("mcard_incompatible", &g_frame, &g_w, &g_h);
}

// Loads from a card with 16384-byte sectors inside a game process, raises the message on the error
// that comes back, and then checks the pixels of a frame taken while the window is up.
TEST_F(WithCards, ACardWith16KBSectorsShowsTheIncompatibleCardMessage) {
    ASSERT_TRUE(card::format_folder((root_ / "card-a").string(), 4, 16384));
    static s32 result;
    result = -1;
    R = {};
    R.build = [] {
        // The whole image lies on the stack of the process, which is why raiser is started on a
        // big one.
        u8 image[MC_IMAGE_BYTES];
        u32 blocks, files;
        result = load_from_memcard2(0, 0, MC_FILE_NAME, image, MC_IMAGE_BYTES, &blocks, &files);
        // Result 8 is what the load gives for this sector size. With any other result no window
        // appears and the checks on the result and the answer fail.
        if (result == 8) mcard_msg_incompatible_card(saving(), 0);
    };
    R.answer = &mcard_msg_incompatible_card_answer;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n30 0 B\n32 0 -\n"));
    create_qxproc_generic_bigstack(0x303C, 20, raiser, 0, nullptr);
    for (s32 i = 0; i < 60 && !R.done; ++i) {
        // The hook is set for this single pass: the window is up by then, and the answer at frame
        // 30 has not come yet.
        if (i == 20) vi_set_present_hook(grab);
        main_loop_pass();
        if (i == 20) vi_set_present_hook(nullptr);
    }
    ASSERT_TRUE(R.done);
    EXPECT_EQ(result, 8);
    EXPECT_EQ(R.seen, 2) << "retry";
    // The lookup below assumes rows of 640 pixels. If no frame was grabbed the width is still 0,
    // and the test stops here before it indexes an empty buffer.
    ASSERT_EQ(g_w, 640);
    // Turns a y counted from the bottom into a row counted from the top, with three bytes to a
    // pixel. The point (100, 225) lies in row 479 - 225 = 254 and starts at byte (254 * 640 + 100)
    // * 3 = 487980.
    auto at = [](int x, int y_up) { return &g_frame[(size_t(479 - y_up) * 640 + x) * 3]; };
    // The window spans 380 down to 215 (160 high and 5 more in English).
    const u8* panel = at(100, 225);
    // x 100 is inside the window but left of the body text, which starts at 120, so the sample
    // shows the bare panel. Byte 2 is blue and byte 0 is red.
    EXPECT_GT(panel[2], panel[0]) << "the blue panel";
    for (int y : {380, 215}) {
        EXPECT_GT(at(300, y)[0], 150) << "the gold edge at " << y;
        // Three lines beyond each edge, at 383 above the top and 212 below the bottom, the red
        // must be low again. This pins the window's height in the drawn picture as well as in the
        // object list.
        EXPECT_LT(at(300, y + 3 * (y == 380 ? 1 : -1))[0], 100) << "and nothing but the backdrop outside it";
    }
}

} // namespace
