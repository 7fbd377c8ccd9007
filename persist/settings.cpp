/*
 * Keeps the game settings in memory and moves them to and from the memory cards. Loading copies
 * the record out of a card's image in storage_status; saving tries the card remembered in
 * game_settings_device first, then searches for another and asks the player where needed. Card
 * states steer both: 0 is usable, 1 counts as no card and 2 lacks the data file.
 */
#include "persist/settings.h"

#include "effects/blood.h"
#include "frontend/text.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/memcard.h"
#include "persist/mcardmsg.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSReport.h"

// Five floats and seven integers of four bytes each fill the 48 bytes exactly. The order is the
// card format, so read_game_settings must list the fields in the same one.
void write_game_settings(const game_settings_rec& s, u8 out[GAME_SETTINGS_BYTES]) {
    os::ByteWriter w(out, GAME_SETTINGS_BYTES);
    for (f32 v : {s.music_volume, s.environment_volume, s.announcer_volume, s.effects_volume,
                  s.speech_volume})
        w.bef32(v);
    for (s32 v : {s.difficulty, s.rounds_to_win, s.round_time, s.mini_game_interval, s.gore_level,
                  s.next_loading_picture, s.spare})
        w.be32(u32(v));
}

void read_game_settings(const u8 in[GAME_SETTINGS_BYTES], game_settings_rec* s) {
    os::ByteReader r(in, GAME_SETTINGS_BYTES);
    for (f32* v : {&s->music_volume, &s->environment_volume, &s->announcer_volume,
                   &s->effects_volume, &s->speech_volume})
        *v = r.bef32();
    // Read as signed, so a spare of -1, written as 0xFFFFFFFF, comes back as -1.
    for (s32* v : {&s->difficulty, &s->rounds_to_win, &s->round_time, &s->mini_game_interval,
                   &s->gore_level, &s->next_loading_picture, &s->spare})
        *v = r.bes32();
}

const game_settings_rec default_game_settings = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 2, 2, 60, 5, 3, 0, -1};
game_settings_rec game_settings = default_game_settings;
s32 game_settings_device = -1;
s32 game_settings_status = 0;

void init_gsettings() {
    game_settings = default_game_settings;
    game_settings_status = 0;
    game_settings_device = -1;
}

void set_gsettings_to_default(game_settings_rec* dest) {
    *dest = default_game_settings;
}

// Copies from the image in memory and does not read the card itself, so the storage status should
// be fresh; load_game_settings sees to that.
s32 load_gsettings(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || !is_device_present(card)) return 0;
    game_settings = storage_status[card].image.settings;
    game_settings_device = card;
    game_settings_status = 1;
    // The blood effects keep their own copy of the level, which has to follow the loaded one.
    blood_type_level = game_settings.gore_level;
    const game_settings_rec& g = game_settings;
    OSReport("settings: read from card %c: difficulty %d, %d rounds to win, round time %d, a mini-game every %d "
             "matches, gore %d\n",
             'A' + card, g.difficulty, g.rounds_to_win, g.round_time, g.mini_game_interval, g.gore_level);
    return 1;
}

// Changes only the card's image in memory; a result of 1 does not mean that the card was written.
s32 save_gsettings(s32 card) {
    if (card < 0 || card >= NUM_STORAGE_DEVICES || storage_status[card].state != 0) return 0;
    storage_status[card].image.settings = game_settings;
    return 1;
}

namespace {
void refresh_cards() {
    if (!is_memcard_scanner_running()) update_storage_status();
}

// The first card, slot A before slot B, in the given state; -1 for none.
s32 first_card_in_state(s32 state) {
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card)
        if (storage_status[card].state == state) return card;
    return -1;
}

s32 write_settings(s32 card) {
    storage_status_rec& st = storage_status[card];
    return save_settings_to_memcard_w_error(card, 1, nullptr, &st.image, 0, &st.free_blocks,
                                            &st.free_files);
}
} // namespace

// Without a card in state 0 the result is 0 and the settings in memory stay as they are.
s32 load_game_settings() {
    refresh_cards();
    const s32 card = first_card_in_state(0);
    return card >= 0 ? load_gsettings(card) : 0;
}

s32 save_game_settings() {
    refresh_cards();
    const s32 device = game_settings_device;
    if (device >= 0 && device < NUM_STORAGE_DEVICES && storage_status[device].state == 0) {
        if (write_settings(device)) return 1;
        // Forgets the card that failed and falls into the search below, which may still come to
        // the same card if its state is 0.
        game_settings_device = -1;
    }
    for (;;) {
        refresh_cards();
        // A usable card in either slot comes before creating a file: with slot A in state 2 and
        // slot B in state 0, B is taken and nothing is asked.
        s32 card = first_card_in_state(0);
        if (card < 0) {
            // A card without the data file may take one, if the player wants. An unformatted
            // card is not offered: the file cannot be created on it.
            card = first_card_in_state(2);
            if (card >= 0) {
                mcard_msg_no_file(card);
                if (msg_no_file_answer == 1)
                    create_new_velk_profile_file(card);
                else
                    card = -1;
                mcard_msg_end();
            }
        }
        if (card >= 0) {
            if (write_settings(card)) {
                game_settings_device = card;
                return 1;
            }
            // A failed write ends the save here, without another search or the message at the end.
            game_settings_device = -1;
            return 0;
        }
        // Only two empty slots get this question, and answer 2 looks at the cards again. Any other
        // mix of states goes on to the final message.
        if (storage_status[0].state == 1 && storage_status[1].state == 1) {
            mcard_msg_no_cards_at_settings();
            mcard_msg_end();
            if (mcard_msg_no_cards_at_settings_answer == 2) continue;
        }
        break;
    }
    // Reached when the player declined a new file or the retry, or when no card could be used.
    mcard_msg_no_storage(wox_find_text(get_language_index() == 2 ? 62 : 61, 1));
    mcard_msg_end();
    game_settings_device = -1;
    return 0;
}
