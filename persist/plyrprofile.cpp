/*
 * Keeps the two players' loaded profiles, links them to their places in the card records, and runs
 * the screens that show the cards and choose where a new profile goes. Profiles are converted
 * field by field to and from their card bytes. A loaded profile is a copy, tied to its source by a
 * card index, a slot index and an in-use mark, which must be changed together. The screens poll
 * update_storage_status for card changes, turn the card state into a category and redraw their
 * boxes from it. The location select fills a free record in the card's image and then writes the
 * whole image out.
 */
#include "persist/plyrprofile.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "frontend/fight_screens.h"
#include "frontend/pselect.h"
#include "kernel/mtRand2.h"
#include "persist/gcmcicon.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/memcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "platform/os/OSReport.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/os/ByteCursor.h"
#include "render/display.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

// ---- the card form ----

void write_plyr_profile(const plyr_profile& p, u8 out[PLYR_PROFILE_BYTES]) {
    // The fields are written one at a time with 32-bit values big-endian, so the card bytes do not
    // depend on struct padding or host byte order. read_plyr_profile must keep exactly the same
    // order and sizes.
    os::ByteWriter w(out, PLYR_PROFILE_BYTES);
    w.u8(p.byte0);
    w.bytes(p.name, PROFILE_NAME_BYTES);
    w.bytes(p.code, PROFILE_CODE_BYTES);
    w.u8(p.icon);
    w.u8(p.reserved19);
    for (u32 v : {p.versus_wins, p.versus_losses, p.ladders_completed, p.reserved32})
        w.be32(v);
    w.bytes(p.quest_trials, sizeof p.quest_trials);
    w.u8(p.quest_training);
    w.bytes(p.reserved61, sizeof p.reserved61);
    for (const u32* coins : {p.coins, p.coins_earned, p.coins_spent, p.coins_won, p.coins_lost})
        for (s32 k = 0; k < NUM_COIN_KINDS; ++k)
            w.be32(coins[k]);
    w.bytes(p.coffin_bits, COFFIN_BYTES);
    w.bytes(p.reserved269, sizeof p.reserved269);
    w.be32(p.rumble);
    for (const stored_pad_entry& e : p.pad_map) {
        w.be32(e.mask);
        w.be32(e.function);
        w.be32(e.name_ref);
    }
    for (u32 v : {p.valid, p.unlocked_fighters, p.unlocked_costumes, p.unlocked_arenas,
                  p.unlocked_endings})
        w.be32(v);
    w.u8(p.strength_level);
    w.u8(p.shell_level);
    w.bytes(p.reserved502, sizeof p.reserved502);
    w.be32(p.identifier);
}

void read_plyr_profile(const u8 in[PLYR_PROFILE_BYTES], plyr_profile* p) {
    // Mirrors write_plyr_profile step by step. A field added, moved or resized in one must change
    // in the other, or everything after it is read from the wrong offset.
    os::ByteReader r(in, PLYR_PROFILE_BYTES);
    p->byte0 = r.u8();
    r.bytes(p->name, PROFILE_NAME_BYTES);
    r.bytes(p->code, PROFILE_CODE_BYTES);
    p->icon = r.u8();
    p->reserved19 = r.u8();
    for (u32* v : {&p->versus_wins, &p->versus_losses, &p->ladders_completed, &p->reserved32})
        *v = r.be32();
    r.bytes(p->quest_trials, sizeof p->quest_trials);
    p->quest_training = r.u8();
    r.bytes(p->reserved61, sizeof p->reserved61);
    for (u32* coins : {p->coins, p->coins_earned, p->coins_spent, p->coins_won, p->coins_lost})
        for (s32 k = 0; k < NUM_COIN_KINDS; ++k)
            coins[k] = r.be32();
    r.bytes(p->coffin_bits, COFFIN_BYTES);
    r.bytes(p->reserved269, sizeof p->reserved269);
    p->rumble = r.be32();
    for (stored_pad_entry& e : p->pad_map) {
        e.mask = r.be32();
        e.function = r.be32();
        e.name_ref = r.be32();
    }
    for (u32* v : {&p->valid, &p->unlocked_fighters, &p->unlocked_costumes, &p->unlocked_arenas,
                   &p->unlocked_endings})
        *v = r.be32();
    p->strength_level = r.u8();
    p->shell_level = r.u8();
    r.bytes(p->reserved502, sizeof p->reserved502);
    p->identifier = r.be32();
}

// ---- the records ----

namespace {
plyr_profile make_default_profile() {
    plyr_profile p{};
    p.byte0 = 100;
    // Six bytes are the five letters and the terminator.
    std::memcpy(p.name, "EMPTY", 6);
    p.icon = PROFILE_NO_ICON;
    return p;
}

// A player's slot: the loaded record and where it came from.
struct player_slot {
    // The pointers lead to the player's globals, so a write through a player_slot changes the real
    // state even though the struct itself is passed by value.
    plyr_profile* profile;
    // 0 means that no profile is loaded; check_new_mu_for_in_use_profiles follows a profile only
    // while this is 1.
    s32* status;
    // Card index, or -1 when the profile has no place on a card.
    s32* device;
    s32* slot;
    u32* select_flags;
    u32* rumble_on;
};

// Any number other than 0 gives player 2's slot, so public functions that take a player number
// check it first.
player_slot slot_of(s32 player) {
    if (player == 0)
        return {&p1_profile, &p1_profile_status, &p1_profile_device, &p1_profile_slot,
                &p1_select_flags, &p1_rumble_on};
    return {&p2_profile, &p2_profile_status, &p2_profile_device, &p2_profile_slot,
            &p2_select_flags, &p2_rumble_on};
}

bool valid_card(s32 card) {
    return card >= 0 && card < NUM_STORAGE_DEVICES;
}
// Also fails for the -1 pair of an unloaded player, so it doubles as the test for having a place
// on a card.
bool valid_position(s32 card, s32 slot) {
    return valid_card(card) && slot >= 0 && slot < PROFILES_PER_CARD;
}

// Leaves the card's in-use mark alone. A caller that really gives the profile up must clear the
// mark first, while the indices still stand.
void clear_player(const player_slot& s) {
    set_profile_to_default(s.profile);
    *s.status = 0;
    *s.device = -1;
    *s.slot = -1;
}
} // namespace

// The template that set_profile_to_default copies; a change to it, such as a new controller map,
// reaches each record reset afterwards.
plyr_profile p_default_profile = make_default_profile();

plyr_profile p1_profile = make_default_profile();
plyr_profile p2_profile = make_default_profile();
s32 p1_profile_status = 0, p2_profile_status = 0;
s32 p1_profile_device = -1, p2_profile_device = -1;
s32 p1_profile_slot = -1, p2_profile_slot = -1;
s32 p1_profile_load_complete = 0, p2_profile_load_complete = 0;

// Unlocked fighters, costumes and arenas, in that order, merged by summarize_unlocked_items.
u32 gp_data[3] = {};

void copy_profile_name(char dest[PROFILE_NAME_BYTES], const char* text) {
    // Zeroing the whole field matters because compare_profiles compares the bytes after the
    // terminator too. It also means that text must not point into dest.
    std::memset(dest, 0, PROFILE_NAME_BYTES);
    if (text) std::strncpy(dest, text, PROFILE_NAME_BYTES - 1);
}

// ---- unlocks and vault bits ----

namespace {
// The category's word and its item count; null for a category outside 1..4.
u32* unlock_word(plyr_profile* p, s32 category, s32* items) {
    *items = category == UNLOCK_ARENAS ? 25 : 24;
    // The count is set before the category is known to be valid, so the caller has to test the
    // returned pointer as well as the range.
    switch (category) {
    case UNLOCK_FIGHTERS: return &p->unlocked_fighters;
    case UNLOCK_COSTUMES: return &p->unlocked_costumes;
    case UNLOCK_ARENAS: return &p->unlocked_arenas;
    case UNLOCK_ENDINGS: return &p->unlocked_endings;
    default: return nullptr;
    }
}

// The unlock word to change or read: only the two players' records count.
u32* player_unlock_word(const plyr_profile* profile, s32 category, s32 n) {
    // The record is recognised by its address, not its contents. A card record or the default
    // profile therefore reads as locked and ignores changes.
    plyr_profile* player = profile == &p1_profile   ? &p1_profile
                           : profile == &p2_profile ? &p2_profile
                                                    : nullptr;
    if (!player) return nullptr;
    s32 items = 0;
    u32* word = unlock_word(player, category, &items);
    // The range check also keeps the later shifts below 32 bits. Item 24 is accepted for arenas,
    // which have 25, and refused for the other categories, which have 24.
    return word && n >= 0 && n < items ? word : nullptr;
}
} // namespace

s32 is_mark_as_unlocked(const plyr_profile* profile, s32 category, s32 n) {
    const u32* word = player_unlock_word(profile, category, n);
    // The shift binds tighter than the mask, so this takes bit n of the word.
    return word && (*word >> n & 1) ? 1 : 0;
}

void mark_as_unlocked(plyr_profile* profile, s32 category, s32 n) {
    if (u32* word = player_unlock_word(profile, category, n)) *word |= 1u << n;
}

void mark_as_locked(plyr_profile* profile, s32 category, s32 n) {
    if (u32* word = player_unlock_word(profile, category, n)) *word &= ~(1u << n);
}

s32 get_coffin_bit(const u8* bits, s32 n) {
    // Bits count from the lowest bit of each byte: n = 13 is bit 5 of byte 1. A number out of
    // range reads as 0, and set_coffin_bit ignores it.
    if (n < 0 || n >= NUM_COFFIN_BITS) return 0;
    return bits[n / 8] >> (n % 8) & 1;
}

void report_logged_in_profile(const plyr_profile& p) {
    s32 cells = 0;
    for (s32 n = 0; n < NUM_COFFIN_BITS; ++n) cells += get_coffin_bit(p.coffin_bits, n);
    // The name is printed with a precision, so the read stops at the end of the field even without
    // a terminator.
    OSReport("profile: %.*s: coins %u %u %u %u %u %u; %d vault cells opened; endings 0x%x; %u ladders; "
             "strength level %d, shell level %d, training %d\n",
             s32(sizeof p.name), p.name, p.coins[0], p.coins[1], p.coins[2], p.coins[3], p.coins[4],
             p.coins[5], cells, p.unlocked_endings, p.ladders_completed, s32(p.strength_level),
             s32(p.shell_level), s32(p.quest_training));
}

void set_coffin_bit(u8* bits, s32 n, s32 value) {
    if (n < 0 || n >= NUM_COFFIN_BITS) return;
    const u8 bit = u8(1u << (n % 8));
    bits[n / 8] = value ? u8(bits[n / 8] | bit) : u8(bits[n / 8] & ~bit);
}

void summarize_unlocked_items() {
    // The totals are rebuilt from nothing on each call, so unlocks from a card that has been taken
    // out do not linger.
    gp_data[0] = gp_data[1] = gp_data[2] = 0;
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card) {
        // Cards outside category 0 are skipped, since their records hold no usable profiles.
        if (get_card_category(card) != 0) continue;
        for (const plyr_profile& p : storage_status[card].image.profile) {
            if (!p.valid) continue;
            gp_data[0] |= p.unlocked_fighters;
            gp_data[1] |= p.unlocked_costumes;
            gp_data[2] |= p.unlocked_arenas;
        }
    }
}

// ---- identity and defaults ----

s32 compare_profiles(const plyr_profile* a, const plyr_profile* b) {
    // The identifier separates two profiles that share a name and a code. The valid flag takes no
    // part, so it has to be tested apart where it matters.
    return std::memcmp(a->code, b->code, PROFILE_CODE_BYTES) == 0 &&
                   std::memcmp(a->name, b->name, PROFILE_NAME_BYTES) == 0 &&
                   a->identifier == b->identifier
               ? 1
               : 0;
}

void set_profile_to_default(plyr_profile* record) {
    *record = p_default_profile;
    // Replaces the template's fixed name with the current language's text 6, the same text the
    // name list shows for an empty slot.
    copy_profile_name(record->name, wox_find_text(6, 1));
}

void init_player_profiles() {
    // Unlike unloading, this leaves the in-use marks, select flags and rumble settings as they
    // are.
    for (s32 player = 0; player < 2; ++player)
        clear_player(slot_of(player));
    p1_profile_load_complete = p2_profile_load_complete = 0;
}

namespace {
void unload_player_profile(s32 player) {
    const player_slot s = slot_of(player);
    // Must come before clear_player, which sets both indices to -1. Otherwise the mark would stay
    // set, and code searches and name counts would go on skipping the profile.
    if (valid_position(*s.device, *s.slot)) storage_status[*s.device].in_use[*s.slot] = 0;
    clear_player(s);
    *s.select_flags &= ~(SEL_CODE_ENTRY | SEL_HAS_PROFILE);
    *s.rumble_on = 0;
}

// Moves one player's profile to the other, when the other has none.
s32 move_profile(s32 from, s32 to) {
    const player_slot src = slot_of(from), dst = slot_of(to);
    // Refuses to overwrite a loaded profile. The source is not checked, so moving an empty slot
    // also returns 1.
    if (*dst.status != 0) return 0;
    *dst.profile = *src.profile;
    *dst.status = *src.status;
    *dst.device = *src.device;
    *dst.slot = *src.slot;
    // The in-use mark stays set because the profile is still loaded, now by the other player.
    // Select flags and rumble settings are not moved.
    clear_player(src);
    return 1;
}
} // namespace

void unload_p1_player_profile() {
    unload_player_profile(0);
}

void unload_p2_player_profile() {
    unload_player_profile(1);
}

void unload_player_profiles() {
    unload_p1_player_profile();
    unload_p2_player_profile();
}

void memory_save_profile(s32 player, plyr_profile* dest) {
    // Copies just the record. The status and the place on the card stay with the player, here and
    // in memory_load_profile.
    if ((player == 0 || player == 1) && dest) *dest = *slot_of(player).profile;
}

void memory_load_profile(s32 player, const plyr_profile* src) {
    if ((player == 0 || player == 1) && src) *slot_of(player).profile = *src;
}

s32 move_profile_p2_to_p1() {
    return move_profile(1, 0);
}

s32 move_profile_p1_to_p2() {
    return move_profile(0, 1);
}

void mark_profile_as_in_use(s32 card, s32 slot) {
    if (valid_position(card, slot)) storage_status[card].in_use[slot] = 1;
}

// ---- searches and counts ----

namespace {
// Both cards are searched as one ring, numbered card * PROFILES_PER_CARD + slot. With two cards of
// eight profiles there are 16 positions, and card 1 slot 2 is position 10.
constexpr s32 kPositions = NUM_STORAGE_DEVICES * PROFILES_PER_CARD;

plyr_profile* cyclic_search(s32* card, s32* slot, s32 step, const u8* code) {
    if (valid_position(*card, *slot)) {
        const s32 start = *card * PROFILES_PER_CARD + *slot;
        // Starting at 1 and stopping before kPositions visits each other position once and leaves
        // out the start, so a lone profile does not find itself.
        for (s32 i = 1; i < kPositions; ++i) {
            // Adding kPositions keeps the value from going negative when stepping back: from
            // position 0 with step -1, i = 1 gives (0 - 1 + 16) % 16 = 15, the last slot of card
            // 1. Going forward, 15 wraps to 0.
            const s32 pos = (start + step * i + kPositions) % kPositions;
            const s32 c = pos / PROFILES_PER_CARD, s = pos % PROFILES_PER_CARD;
            plyr_profile& p = storage_status[c].image.profile[s];
            if (p.valid != 1) continue;
            // In-use profiles are skipped only in a search by code; plain browsing returns them
            // too.
            if (code && (storage_status[c].in_use[s] ||
                         std::memcmp(p.code, code, PROFILE_CODE_BYTES) != 0))
                continue;
            *card = c;
            *slot = s;
            return &p;
        }
    }
    *card = *slot = -1;
    // A failed search or a bad start has also set the caller's indices to -1, so callers that need
    // their place afterwards pass copies.
    return nullptr;
}

// The valid profiles of both cards that no player has loaded and that match.
template <class F> s32 count_free_profiles(F&& matches) {
    // The match is tested last, so it sees just valid records that are not in use. Any nonzero
    // valid flag counts here, while cyclic_search wants exactly 1.
    s32 n = 0;
    for (const storage_status_rec& st : storage_status)
        for (s32 s = 0; s < PROFILES_PER_CARD; ++s)
            if (st.image.profile[s].valid && !st.in_use[s] && matches(st.image.profile[s])) ++n;
    return n;
}
} // namespace

plyr_profile* find_next_profile(s32* card, s32* slot) {
    return cyclic_search(card, slot, 1, nullptr);
}

plyr_profile* find_previous_profile(s32* card, s32* slot) {
    return cyclic_search(card, slot, -1, nullptr);
}

plyr_profile* find_next_matching_profile(const u8* code, s32* card, s32* slot) {
    return cyclic_search(card, slot, 1, code);
}

plyr_profile* find_previous_matching_profile(const u8* code, s32* card, s32* slot) {
    return cyclic_search(card, slot, -1, code);
}

s32 count_all_matching_names(const char* name) {
    const size_t len = std::strlen(name);
    return count_free_profiles([&](const plyr_profile& p) {
        // Comparing lengths first keeps "PLAYER 1" from matching "PLAYER 10". It also keeps memcmp
        // inside the name field, because strnlen cannot exceed its size.
        return strnlen(p.name, PROFILE_NAME_BYTES) == len && std::memcmp(p.name, name, len) == 0;
    });
}

s32 count_all_matching_codes(const u8* code) {
    return count_free_profiles([&](const plyr_profile& p) {
        // Codes are compared over their full length as raw bytes, with no terminator.
        return std::memcmp(p.code, code, PROFILE_CODE_BYTES) == 0;
    });
}

s32 count_all_profiles() {
    // Uses the counts kept in the records, so profiles in use are included.
    return storage_status[0].profile_count + storage_status[1].profile_count;
}

s32 how_many_used_slots(s32 card) {
    // -1 tells an unusable card from a usable one with no profiles, which gives 0. Callers must
    // test for n >= 0 before using the number.
    if (!valid_card(card) || get_card_category(card) != 0) return -1;
    return storage_status[card].profile_count;
}

s32 get_card_category(s32 card) {
    if (!valid_card(card)) return 4;
    // These states are settled before the predicates below are asked, so each keeps its own
    // category and its own box. State 10, for example, gives category 8.
    switch (storage_status[card].state) {
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    case 11: return 9;
    case 6: return 10;
    default: break;
    }
    if (is_device_unformatted(card)) return 5;
    if (!is_device_present(card)) return 1;
    if (is_device_error(card)) return 4;
    if (is_device_full(card)) return 2;
    // State 2 is a card on which the data file can be made. It is category 3 when there is room
    // and 2 when no free block or file is left.
    if (storage_status[card].state == 2) return is_storage_device_full(card) ? 2 : 3;
    // Category 0 is a usable card; the name list, the unlock summary and the slot count depend on
    // it.
    return 0;
}

// ---- finding a loaded profile again ----

void check_new_mu_for_in_use_profiles(s32 card) {
    if (!valid_card(card) || storage_status[card].state != 0) return;
    for (s32 player = 0; player < 2; ++player) {
        const player_slot s = slot_of(player);
        if (*s.status != 1) continue;
        // The place the player already has is checked first, so a profile still found there is not
        // moved to a copy on the new card.
        if (valid_position(*s.device, *s.slot) &&
            compare_profiles(&storage_status[*s.device].image.profile[*s.slot], s.profile))
            continue;
        for (s32 slot = 0; slot < PROFILES_PER_CARD; ++slot) {
            const plyr_profile& p = storage_status[card].image.profile[slot];
            if (p.valid != 1 || !compare_profiles(&p, s.profile)) continue;
            // The mark on the new card and the player's indices are set together, so a later
            // unload clears the right mark.
            storage_status[card].in_use[slot] = 1;
            *s.device = card;
            *s.slot = slot;
        }
    }
}

s32 validate_save_location(s32 player) {
    if (player != 0 && player != 1) return 0;
    const player_slot s = slot_of(player);
    if (!valid_position(*s.device, *s.slot)) return 0;
    // Each round refreshes the records, looks in the known place, then searches both cards, and
    // only then asks the player. The loop ends when the profile is found or the player answers 2.
    for (;;) {
        update_storage_status();
        if (compare_profiles(&storage_status[*s.device].image.profile[*s.slot], s.profile))
            return 1;
        // The search runs on copies because a failed find_next_profile sets its indices to -1, and
        // the player's place is needed again in the next round.
        s32 card = *s.device, slot = *s.slot;
        // The walk normally ends on reaching the starting place again. If that place no longer
        // holds a valid profile the walk cannot return to it, and the step limit ends it instead.
        for (s32 step = 0; step < 73; ++step) {
            const plyr_profile* p = find_next_profile(&card, &slot);
            if (!p || (card == *s.device && slot == *s.slot)) break;
            if (compare_profiles(p, s.profile)) {
                *s.device = card;
                *s.slot = slot;
                return 1;
            }
        }
        mcard_msg_card_gone(s.profile->name, player);
        // Waits a tick at a time so that other processes can run and set the answer.
        while (msg_card_gone_answer == 0)
            qxproc_sleep(1.0f);
        mcard_msg_end();
        if (msg_card_gone_answer == 2) return 0;
    }
}

// ---- the loaded-profiles screen's countdown ----

u32 ppwls_input_done = 0;
// Set when a card changes or a file is made, and cleared by build_boxes, so several changes in one
// pass cost one redraw.
u32 need_to_rebuild_boxes = 0;

f32 p_reset_ppwls_timeout() {
    for (u32 left = PPWLS_TIMEOUT_TICKS; left > 0;) {
        qxproc_sleep(1.0f);
        // Time counts down only while no card message is up and some card is usable. Without a
        // usable card the screen waits for a button.
        if (mcard_msg_active == 0 && is_any_usable_card_available()) --left;
    }
    ppwls_input_done = 1;
    qxproc_die();
}

void reset_ppwls_timeout() {
    // The old countdown is ended before the flag is cleared and a new one is started, so two never
    // run together and a finished one leaves no stale flag.
    destroy_qxprocs_pid(PID_PPWLS_TIMEOUT);
    ppwls_input_done = 0;
    create_qxproc_generic_tinystack(PID_PPWLS_TIMEOUT, 32, p_reset_ppwls_timeout, 0, nullptr);
}

// ---- the card boxes ----

namespace {
// Pictures and texts are removed by object id, so all that is to go together shares one id.
constexpr u32 OID_PPWLS_SCREEN = 12374;
constexpr u32 OID_LEFT_BOX = 12375;
constexpr u32 OID_RIGHT_BOX = 12376;
constexpr u32 OID_SLOT_CHOICES = 12377;
constexpr u32 OID_BOOT_PICTURE = 8214;
constexpr s32 ANY_SLOT = 18;
constexpr s32 NAMEENTRY_SLOT = 17;
constexpr s32 ATTRACT_SLOT = 15;

// Puts a picture number into the low part of the art id: 0x54 gives 0x01780054.
constexpr u32 nameentry_art(u32 entry) {
    return 0x01780000u | entry;
}

const char* general_text(s32 n) {
    return wox_find_text(n, 1);
}

struct box_place {
    u32 oid;
    s32 x;      // the frame's left edge
    s32 centre; // of the texts
};
box_place box_side(s32 side) {
    // In both boxes the text centre lies 120 to the right of the left edge: 48 + 120 = 168 and 352
    // + 120 = 472.
    return side ? box_place{OID_RIGHT_BOX, 352, 472} : box_place{OID_LEFT_BOX, 48, 168};
}

// A picture over everything drawn before it (a new object goes to the back of the list).
screen_obj* over(s32 slot, u32 oid, u32 art, s32 x, s32 y) {
    screen_obj* obj = load_2d_pfxobj_xy(slot, oid, art, 0, x, y);
    // Loading can give null, which is passed on. picture ignores it, while the location select
    // gives up without its main objects.
    if (obj) screen_obj_to_front(obj);
    return obj;
}

void picture(const box_place& b, u32 art, s32 x, s32 y) {
    over(ANY_SLOT, b.oid, art, x, y);
}
void text_centred(const box_place& b, s32 font, const char* text, s32 y) {
    string_center_xy(b.oid, font, text, b.centre, y);
}
// The box's two pictures: its heading picture and the one that carries its wording.
void box_pictures(const box_place& b, u32 top, u32 body) {
    picture(b, nameentry_art(top), b.x + 56, 184);
    picture(b, nameentry_art(body), b.x, 140);
}
// The button that acts on the box's card: on the loaded-profiles screen switch 4 (Y, entry 0x55)
// for card A and 5 (X, entry 0x56) for card B; the storage location select takes X for either.
bool g_location_select_boxes = false;
void slot_button(const box_place& b, s32 card, s32 y) {
    const bool x = g_location_select_boxes || card != 0;
    picture(b, nameentry_art(x ? 0x56 : 0x55), b.centre - 24, y);
}
void texts(const box_place& b, std::initializer_list<s32> ids, std::initializer_list<s32> ys) {
    // Ids and heights are paired by position and the heights are not counted, so ys needs at least
    // as many entries as ids.
    const s32* y = ys.begin();
    for (s32 id : ids)
        text_centred(b, 17, general_text(id), *y++);
}

void build_namelist_box(s32 card, const box_place& b, s32 side) {
    for (s32 slot = 0; slot < PROFILES_PER_CARD; ++slot) {
        const plyr_profile& p = storage_status[card].image.profile[slot];
        if (p.valid == 1) {
            char name[PROFILE_NAME_BYTES] = {};
            // Copies one byte less than the field into a zeroed buffer, so the text is terminated
            // whatever the card held.
            std::memcpy(name, p.name, PROFILE_NAME_BYTES - 1);
            // Rows are 30 apart going down: slot 0 is at 290 and slot 7 at 80. An empty name is
            // drawn as a single space.
            string_left_xy(b.oid, 0, name[0] ? name : " ", side ? 397 : 93, 290 - 30 * slot);
            // The test keeps the table index in range, since ppwls_icon has PROFILE_NO_ICON rows
            // and the icon byte comes from the card.
            if (p.icon < PROFILE_NO_ICON)
                picture(b, ppwls_icon[p.icon].small_art, side ? 355 : 51, 282 - 30 * slot);
        } else {
            string_center_xy(b.oid, 17, general_text(6), side ? 488 : 184, 290 - 30 * slot);
        }
    }
}
} // namespace

// Indexed by profile icon; the picture numbers run 1..10, 12, 14..20, 13, 11, 0, 23, 21, 22.
const ppwls_icon_row ppwls_icon[PROFILE_NO_ICON] = {
    {0x00010059, 0x01780034},
    {0x0001005A, 0x01780035},
    {0x0001005B, 0x01780036},
    {0x0001005C, 0x01780037},
    {0x0001005D, 0x01780038},
    {0x0001005E, 0x01780039},
    {0x0001005F, 0x0178003A},
    {0x00010060, 0x0178003B},
    {0x00010061, 0x0178003C},
    {0x00010062, 0x0178003D},
    {0x00010064, 0x0178003F},
    {0x00010066, 0x01780041},
    {0x00010067, 0x01780042},
    {0x00010068, 0x01780043},
    {0x00010069, 0x01780044},
    {0x0001006A, 0x01780045},
    {0x0001006B, 0x01780046},
    {0x0001006C, 0x01780047},
    {0x00010065, 0x01780040},
    {0x00010063, 0x0178003E},
    {0x00010058, 0x01780033},
    {0x0001006F, 0x0178004A},
    {0x0001006D, 0x01780048},
    {0x0001006E, 0x01780049},
};

// Text numbers for each card's title: the first is shared by both cards and the second tells them
// apart.
const u32 memcard_box_title[NUM_STORAGE_DEVICES][2] = {{31, 44}, {31, 45}};

void build_box(s32 card, s32 side) {
    const box_place b = box_side(side);
    // Pictures and texts are separate kinds of object, so both must be removed, or a redraw would
    // pile up on the old box.
    destroy_screen_objs_oid(b.oid);
    del_string_obj_by_id(b.oid);
    const s32 category = get_card_category(card);
    picture(b, nameentry_art(category == 0 ? 0x54 : 0x53), b.x, 66);
    picture(b, nameentry_art(0x52), b.x, 322);
    // An index outside the cards still gets a frame, but no title, because the title table has no
    // row for it.
    if (valid_card(card)) {
        string_center_xy(b.oid, 13, general_text(memcard_box_title[card][0]), b.centre, 334);
        string_center_xy(b.oid, 13, general_text(memcard_box_title[card][1]), b.centre, 317);
    }
    char line[64];
    // Category 4 has no case of its own and takes the default error box.
    switch (valid_card(card) ? category : 4) {
    case 0: build_namelist_box(card, b, side); break;
    case 1: box_pictures(b, 0x4B, 0x4F); break;
    case 2:
        box_pictures(b, 0x4D, 0x4E);
        std::snprintf(line, sizeof line, "%d %s", 1, general_text(29));
        text_centred(b, 17, line, 120);
        std::snprintf(line, sizeof line, "%d %s", 1, general_text(41));
        text_centred(b, 17, line, 103);
        text_centred(b, 17, general_text(43), 86);
        break;
    case 3:
        // This box offers to make the data file, so it shows the button that make_file_on_request
        // or the location select reads.
        box_pictures(b, 0x4C, 0x50);
        texts(b, {22, 23, 24}, {126, 108, 90});
        slot_button(b, card, 120);
        break;
    case 5:
        box_pictures(b, 0x4D, 0x51);
        texts(b, {25, 26, 27, 28}, {130, 110, 92, 74});
        slot_button(b, card, 123);
        break;
    case 6: box_pictures(b, 0x4D, 0x5E); break;
    case 7:
        // Category 7 is state 9, which the screens answer by formatting the card. It therefore has
        // the same texts and button as the unformatted box, under another picture.
        box_pictures(b, 0x4D, 0x5C);
        texts(b, {25, 26, 27, 28}, {130, 110, 92, 74});
        slot_button(b, card, 123);
        break;
    case 8: box_pictures(b, 0x4D, 0x5F); break;
    case 9: box_pictures(b, 0x4D, 0x5D); break;
    case 10: box_pictures(b, 0x4D, 0x60); break;
    default: box_pictures(b, 0x4D, 0x61); break;
    }
}

void build_boxes(s32 card) {
    // The right box takes the next card, so callers pass 0 to show both cards.
    build_box(card, 0);
    build_box(card + 1, 1);
    need_to_rebuild_boxes = 0;
}

void build_select_location_boxes(s32 card) {
    // The flag is set just for this call, so that slot_button draws the one button this screen
    // reads. Left set, it would put the wrong button on card A's box in the loaded-profiles
    // screen.
    g_location_select_boxes = true;
    build_box(card, 1);
    g_location_select_boxes = false;
}

// ---- the loaded-profiles screen ----

namespace {
// Switch 4 asks for card A, switch 5 for card B: the file is made, or the card formatted first.
bool make_file_on_request(s32 card) {
    const s32 sw = card == 0 ? 4 : 5;
    // Either controller may ask.
    if (!check_switch_edge(0, sw) && !check_switch_edge(1, sw)) return false;
    const s32 state = storage_status[card].state;
    // State 2 needs only the file; states 7 and 9 need a format first. In other states the press
    // changes nothing on the card.
    if (state == 2) {
        snd_req(1135);
        create_new_velk_profile_file(card);
        need_to_rebuild_boxes = 1;
    } else if (state == 7 || state == 9) {
        snd_req(1135);
        format_card_and_create_zrvx_file(card);
        need_to_rebuild_boxes = 1;
    }
    // Any press restarts the countdown, even when there was nothing to do.
    reset_ppwls_timeout();
    return true;
}

void remove_screen(std::initializer_list<u32> oids) {
    for (u32 oid : oids) {
        destroy_screen_objs_oid(oid);
        del_string_obj_by_id(oid);
    }
}

// The log's line for each usable card: the names of its profiles, in slot order.
void report_loaded_profiles() {
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card) {
        const storage_status_rec& st = storage_status[card];
        if (st.state != 0) continue;
        std::string names;
        for (const plyr_profile& p : st.image.profile)
            if (p.valid == 1) names += (names.empty() ? "" : ", ") + std::string(p.name, strnlen(p.name, sizeof p.name));
        // Card 0 is logged as slot A and card 1 as slot B.
        OSReport("loaded profiles: slot %c holds %d: %s\n", 'A' + card, s32(st.profile_count), names.c_str());
    }
}

void draw_background() {
    // The background is two pictures side by side, the second starting at x = 512. It is not
    // raised to the front as the box pictures are, so it stays behind them.
    load_2d_pfxobj_xy(ANY_SLOT, OID_PPWLS_SCREEN, nameentry_art(0x5A), 0, 0, 0);
    load_2d_pfxobj_xy(ANY_SLOT, OID_PPWLS_SCREEN, nameentry_art(0x5B), 0, 512, 0);
}
} // namespace

f32 p_player_profile_whats_loaded_screen() {
    load_icon_data();
    turn_display_on();
    controller_removed_check();
    gc_boot_space_check();
    // The records must be current before the settings are loaded and the boxes drawn.
    update_storage_status();
    load_game_settings();
    draw_background();
    string_center_xy(OID_PPWLS_SCREEN, 2, general_text(20), 320, 378);
    string_center_xy(OID_PPWLS_SCREEN, 0, general_text(21), 320, 30);
    build_boxes(0);
    report_loaded_profiles();
    fade_from_black(10);
    qxproc_sleep(10.0f);
    // The countdown starts after the fade, so the player gets its full length with the screen
    // visible.
    reset_ppwls_timeout();
    while (!ppwls_input_done) {
        // The flag is looked at first, so a change found further down is drawn in the next pass,
        // one tick later.
        if (need_to_rebuild_boxes) build_boxes(0);
        if (update_storage_status()) {
            need_to_rebuild_boxes = 1;
            reset_ppwls_timeout();
        }
        make_file_on_request(0);
        make_file_on_request(1);
        // Switch 0 on either controller leaves the screen, as the countdown does when it runs out.
        if (check_switch_action(0, 0) || check_switch_action(1, 0)) {
            snd_req(1143);
            break;
        }
        qxproc_sleep(1.0f);
    }
    // When a button ended the loop the countdown is still alive and has to be removed.
    destroy_qxprocs_pid(PID_PPWLS_TIMEOUT);
    // Draws a change from the last pass that the loop did not get to show.
    build_boxes(0);
    // The settings are loaded again because the cards may have changed while the screen was up.
    load_game_settings();
    qxproc_sleep(50.0f);
    fade_to_black(10);
    turn_display_off();
    remove_screen({OID_PPWLS_SCREEN, OID_LEFT_BOX, OID_RIGHT_BOX});
    gamelogic_jump(0, p_attract_mode);
    return 1.0f;
}

// ---- the boot screen ----

f32 p_player_profile_boot_screen_entry_point() {
    set_game_state(0);
    turn_display_off();
    create_empty_world();
    init_camera();
    qxproc_sleep(1.0f);
    load_ssf(ssf_dir_nameentryart);
    load_section_language(NAMEENTRY_SLOT, &sec_nameentryart);
    load_ssf(ssf_dir_attract);
    load_section(ATTRACT_SLOT, &sec_attract);
    load_2d_pfxobj_xy(ANY_SLOT, OID_BOOT_PICTURE, 0x01460002, 0, 0, 0);
    load_2d_pfxobj_xy(ANY_SLOT, OID_BOOT_PICTURE, 0x01460003, 0, 512, 0);
    turn_camera_on();
    turn_display_on();
    fade_from_black(8);
    // The boot pictures stay up for 300 ticks, and no button is read during that time.
    qxproc_sleep(300.0f);
    fade_to_black(8);
    turn_display_off();
    // The pictures and the fade box are removed before the attract section is unloaded, so nothing
    // from this screen carries over to the next.
    destroy_screen_objs_oid(OID_BOOT_PICTURE);
    destroy_screen_objs_oid(FADE_BOX_OID);
    unload_section(ATTRACT_SLOT);
    load_ssf(ssf_dir_nameentryart);
    for (s32 font : {0, 3, 2, 17})
        load_font(font);
    // Goes on in the same process; the next screen relies on the section and fonts loaded here.
    return p_player_profile_whats_loaded_screen();
}

// ---- the storage location select ----

s32 ppwssl_chosen_device_index = -1;
// Stays at -1, like the device index, until a location is accepted, and returns to -1 if the write
// fails.
s32 ppwssl_chosen_slot = -1;
// Set only after the profile has been written, which makes it the loop's success exit.
u32 ppwssl_input_done = 0;
const u32 memcard_choose_table[NUM_STORAGE_DEVICES] = {nameentry_art(0x58), nameentry_art(0x58)};
const s32 memcard_choose_y[NUM_STORAGE_DEVICES] = {224, 134};
const s32 memcard_choose_cursor_y[NUM_STORAGE_DEVICES] = {219, 129};

s32 build_pp_selection_list() {
    const bool english = get_language_index() == 0;
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card) {
        screen_obj* row =
            over(ANY_SLOT, OID_SLOT_CHOICES, memcard_choose_table[card], 50, memcard_choose_y[card]);
        // On 0 some objects may already exist; the caller removes them by their shared id.
        if (!row) return 0;
        row->scale_x = 1.1f;
        // Other languages get a taller row because the two title parts are drawn on separate
        // lines. For card 0, y is 236, so the lines are at 246 and 226; in English both parts
        // share the line at 236.
        row->scale_y = english ? 1.0f : 1.5f;
        const char* what = general_text(memcard_box_title[card][0]);
        const char* slot = general_text(memcard_box_title[card][1]);
        const s32 y = memcard_choose_y[card] + 12;
        if (english) {
            char line[64];
            std::snprintf(line, sizeof line, "%s %s", what, slot);
            string_center_xy(OID_SLOT_CHOICES, 17, line, 180, y);
        } else {
            string_center_xy(OID_SLOT_CHOICES, 17, what, 180, y + 10);
            string_center_xy(OID_SLOT_CHOICES, 17, slot, 180, y - 10);
        }
    }
    return 1;
}

namespace {
// The highlighted card can take the new profile: usable with fewer than eight.
bool can_take_profile(s32 card) {
    // An unusable card gives -1 and fails the first test, and a full one fails the second.
    const s32 n = how_many_used_slots(card);
    return n >= 0 && n < PROFILES_PER_CARD;
}
void show_accept(screen_obj* accept, s32 card) {
    if (!accept) return;
    // Hiding the picture does not block the button, so the accept step tests the card again.
    if (can_take_profile(card))
        unhide_screen_obj(accept);
    else
        hide_screen_obj(accept);
}
void leave_select(qxproc_code next) {
    turn_display_off();
    // The left box is not in the list because this screen draws its box on the right.
    remove_screen({OID_PPWLS_SCREEN, OID_RIGHT_BOX, OID_SLOT_CHOICES});
    gamelogic_jump(0, next);
}
} // namespace

f32 p_player_profile_select_storage_location() {
    ppwssl_chosen_device_index = ppwssl_chosen_slot = -1;
    ppwssl_input_done = 0;
    draw_background();
    string_center_xy(OID_PPWLS_SCREEN, 17, general_text(46), 320, 383);
    const bool english = get_language_index() == 0;
    screen_obj* back = over(ANY_SLOT, OID_PPWLS_SCREEN, nameentry_art(0x07), 45, 413);
    screen_obj* accept = over(ANY_SLOT, OID_PPWLS_SCREEN, nameentry_art(0x08), 0, 413);
    // Puts the right edge 45 from the edge of the 640-wide screen, matching the back picture's 45
    // on the left. A picture 100 wide would start at 495.
    if (accept && accept->raster) accept->x = 640 - 45 - accept->raster->width;
    screen_obj* cursor =
        over(ANY_SLOT, OID_SLOT_CHOICES, nameentry_art(0x57), 41, memcard_choose_cursor_y[0]);
    // The list is built last in this test, so it is skipped when an earlier object failed. Its
    // rows are raised after the cursor and lie over it.
    if (!back || !accept || !cursor || !build_pp_selection_list()) {
        leave_select(p_player_name_exit_point);
        return 1.0f;
    }
    cursor->scale_x = 1.1f;
    cursor->scale_y = english ? 1.0f : 1.4f;
    blink_cursor(cursor, OID_SLOT_CHOICES, 20, 10);
    turn_display_on();
    update_storage_status();
    s32 card = 0;
    build_select_location_boxes(card);
    show_accept(accept, card);
    fade_from_black(10);
    const s32 pad = pprofile_pad == 1 ? 1 : 0;
    for (;;) {
        // A card put in or taken out changes both the box and whether the highlighted card can be
        // accepted, so both are refreshed.
        if (update_storage_status()) {
            build_select_location_boxes(card);
            show_accept(accept, card);
        }
        if (check_switch_edge(pad, 12) || check_switch_edge(pad, 14)) {
            // With two cards, either direction switches to the other one: 1 - 0 = 1 and 1 - 1 = 0.
            card = 1 - card;
            cursor->y = memcard_choose_cursor_y[card];
            show_accept(accept, card);
            build_select_location_boxes(card);
            snd_req(1139);
        }
        // Makes the file or formats the highlighted card, with the same state rules as
        // make_file_on_request but one button for both cards.
        if (check_switch_edge(pad, 5)) {
            const s32 state = storage_status[card].state;
            if (state == 2) {
                create_new_velk_profile_file(card);
                snd_req(1143);
            } else if (state == 7 || state == 9) {
                snd_req(1135);
                format_card_and_create_zrvx_file(card);
            }
            build_select_location_boxes(card);
            show_accept(accept, card);
        }
        if (check_switch_action(pad, 0)) {
            // Refreshed again so that the name check and the slot count use the cards as they are
            // at the moment of the press.
            update_storage_status();
            if (does_name_already_exist(player_name)) {
                mcard_msg_name_conflict();
                // The name entry picks a new default name against the current cards, so the player
                // does not return to the same conflict.
                leave_select(p_player_name_entry);
                return 1.0f;
            }
            const s32 n = how_many_used_slots(card);
            if (n >= 0 && n < PROFILES_PER_CARD) {
                ppwssl_chosen_device_index = card;
                // The count of profiles serves as the index of the first free slot. This relies on
                // a card's profiles filling the slots from 0 without gaps: with three profiles,
                // the new one goes to slot 3.
                ppwssl_chosen_slot = n;
                snd_req(1143);
                storage_status_rec& st = storage_status[card];
                plyr_profile& p = st.image.profile[n];
                // The record is reset first so that nothing left in the slot gets into the new
                // profile. The name set here is then replaced by the entered one.
                set_profile_to_default(&p);
                p.icon = player_icon;
                move_player_name(player_name, p.name);
                move_player_pin(player_zavrit, p.code);
                p.valid = 1;
                // A random number lets compare_profiles tell this profile from another with the
                // same name and code.
                p.identifier = genlrand();
                // The whole image is written, the other profiles included, into the file the card
                // already has, so create is 0.
                if (save_to_memcard_w_error(card, 1, nullptr, &st.image, 0, &st.free_blocks,
                                            &st.free_files)) {
                    ppwssl_input_done = 1;
                } else {
                    // Nothing abandoned may reach the card with a later write.
                    reset_sg_status(&st, n);
                    // The screen stays open after a failed write, so the player can try again or
                    // choose the other card.
                    ppwssl_chosen_device_index = ppwssl_chosen_slot = -1;
                }
            }
            build_select_location_boxes(card);
            show_accept(accept, card);
            if (ppwssl_input_done) break;
        }
        if (check_switch_action(pad, 1)) {
            snd_req(1143);
            mcard_msg_save_cancelled();
            // Only answer 1 gives the profile up; any other answer returns to the loop with the
            // same card highlighted.
            if (msg_save_cancelled_answer == 1) {
                fade_to_black(10);
                leave_select(p_main_profile_menu);
                return 1.0f;
            }
        }
        qxproc_sleep(1.0f);
    }
    turn_display_off();
    remove_screen({OID_PPWLS_SCREEN, OID_RIGHT_BOX, OID_SLOT_CHOICES});
    fade_to_black(10);
    // Reached only after a successful write; the other ways out leave through leave_select and
    // return earlier.
    gamelogic_jump(0, p_player_zavrit_remember);
    return 1.0f;
}
