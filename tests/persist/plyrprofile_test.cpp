/*
 * Checks the profile record and the operations around it: its 508-byte card form, unlock bits,
 * identity, searches and counts over both cards, and the link between a player and the slot the
 * profile came from. The tests share the globals p1_profile, p2_profile, storage_status and
 * gp_data. put() places a profile in a card image and load_p1() ties player 1 to one. From there a
 * player's device and slot numbers, together with the card's in_use flags, say where the profile
 * belongs, and the later tests follow those three through card swaps, erasing and unloading.
 */
#include "persist/plyrprofile.h"

#include "ProfileFixture.h"
#include "frontend/pselect.h"
#include "kernel/switch.h"

#include <vector>

namespace {

using Profile = ProfileTest;

// Compares records by their card form, so padding and byte order of the struct in memory do not
// matter.
std::vector<u8> bytes_of(const plyr_profile& p) {
    return card_bytes(p, PLYR_PROFILE_BYTES, write_plyr_profile);
}

TEST_F(Profile, DefaultProfileBytes) {
    std::vector<u8> want(PLYR_PROFILE_BYTES, 0);
    // Byte 0, the name from byte 1 and byte 18 are the sole non-zero bytes expected outside the
    // controller map.
    want[0] = 100;
    std::memcpy(&want[1], "EMPTY", 5);
    want[18] = 24;
    std::vector<u8> got = bytes_of(p_default_profile);
    // The controller map (276..479) holds player 1's map once the card layer has started.
    std::fill(got.begin() + 276, got.begin() + 480, 0);
    EXPECT_EQ(got, want);
}

TEST_F(Profile, EveryFieldRoundTripsByteForByte) {
    std::vector<u8> in(PLYR_PROFILE_BYTES);
    // Since 7 is odd, i * 7 + 3 runs through all 256 values before repeating. Neighbours always
    // differ, so a swapped, shifted or dropped byte shows up, even in places no named field
    // covers.
    for (u32 i = 0; i < PLYR_PROFILE_BYTES; ++i)
        in[i] = u8(i * 7 + 3);
    plyr_profile p;
    read_plyr_profile(in.data(), &p);
    EXPECT_EQ(bytes_of(p), in);

    // Fields land big-endian at their offsets.
    plyr_profile q{};
    q.versus_wins = 0x01020304;
    q.coins_lost[5] = 0xA1B2C3D4;
    // Entry 16 is the last of 17 entries of 12 bytes: it starts at 276 + 192 = 468 and ends at
    // 480, where the next field begins.
    q.pad_map[16] = {0x10000, 16, 0x55};
    q.valid = 1;
    q.unlocked_arenas = 0x01000000;
    q.unlocked_endings = 0x00800000;
    q.strength_level = 9;
    q.shell_level = 4;
    // The identifier occupies 504 to 507 and so closes the 508-byte record.
    q.identifier = 0xDEADBEEF;
    q.rumble = 1;
    const std::vector<u8> b = bytes_of(q);
    struct {
        u32 at;
        std::vector<u8> bytes;
    } fields[] = {
        {20, {1, 2, 3, 4}},
        {180, {0xA1, 0xB2, 0xC3, 0xD4}},
        {272, {0, 0, 0, 1}},
        {276 + 16 * 12, {0, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x55}},
        {480, {0, 0, 0, 1}},
        {492, {1, 0, 0, 0, 0, 0x80, 0, 0}},
        {500, {9, 4, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}},
    };
    for (const auto& f : fields)
        EXPECT_EQ(std::vector<u8>(b.begin() + f.at, b.begin() + f.at + f.bytes.size()), f.bytes)
            << "offset " << f.at;
}

TEST_F(Profile, UnlockRangesPerCategory) {
    // The limits differ by category: arenas accept items 0 to 24, the other three 0 to 23.
    // Categories 0 and 5 lie on either side of the four real ones and are ignored, as is a
    // negative item.
    struct {
        s32 category, n;
        s32 accepted;
    } cases[] = {
        {UNLOCK_FIGHTERS, 23, 1}, {UNLOCK_FIGHTERS, 24, 0}, {UNLOCK_COSTUMES, 24, 0},
        {UNLOCK_ARENAS, 24, 1},   {UNLOCK_ARENAS, 25, 0},   {UNLOCK_ENDINGS, 24, 0},
        {UNLOCK_ENDINGS, 0, 1},   {UNLOCK_FIGHTERS, -1, 0}, {0, 3, 0},
        {5, 3, 0},
    };
    for (const auto& c : cases) {
        // Every case starts from the default record, because the check on the four words below
        // would trip over a bit left by an earlier case.
        p1_profile = p_default_profile;
        mark_as_unlocked(&p1_profile, c.category, c.n);
        EXPECT_EQ(is_mark_as_unlocked(&p1_profile, c.category, c.n), c.accepted)
            << "category " << c.category << " item " << c.n;
        // The words are ORed together, so a refused item that set a bit in the wrong category
        // would be noticed as well.
        const u32 words = p1_profile.unlocked_fighters | p1_profile.unlocked_costumes |
                          p1_profile.unlocked_arenas | p1_profile.unlocked_endings;
        EXPECT_EQ(words != 0, c.accepted != 0) << "nothing else changes";
        mark_as_locked(&p1_profile, c.category, c.n);
        EXPECT_EQ(is_mark_as_unlocked(&p1_profile, c.category, c.n), 0);
    }
    // Player 2's record counts too; the words sit in the right fields.
    mark_as_unlocked(&p2_profile, UNLOCK_COSTUMES, 5);
    EXPECT_EQ(p2_profile.unlocked_costumes, 1u << 5);
}

TEST_F(Profile, ACopyOfAProfileNeverReportsUnlocked) {
    mark_as_unlocked(&p1_profile, UNLOCK_FIGHTERS, 4);
    // The functions recognise a player's record by its address, not its contents. A copy with
    // identical bits therefore reads as locked, and neither setting item 5 nor clearing item 4
    // changes it. Code that works on a temporary profile cannot use these functions on it.
    plyr_profile copy = p1_profile;
    EXPECT_EQ(is_mark_as_unlocked(&p1_profile, UNLOCK_FIGHTERS, 4), 1);
    EXPECT_EQ(is_mark_as_unlocked(&copy, UNLOCK_FIGHTERS, 4), 0);
    mark_as_unlocked(&copy, UNLOCK_FIGHTERS, 5);
    mark_as_locked(&copy, UNLOCK_FIGHTERS, 4);
    EXPECT_EQ(copy.unlocked_fighters, 1u << 4) << "setters ignore any other record";
    EXPECT_EQ(is_mark_as_unlocked(nullptr, UNLOCK_FIGHTERS, 4), 0);
}

TEST_F(Profile, IdentityIsCodeAllNameBytesAndIdentifier) {
    // KESTREL has seven letters, so its terminator is at index 7 and the change to index 9 is
    // invisible as text. It still makes a different profile, because the comparison takes in the
    // whole name field. Letters are compared with their case.
    plyr_profile a = p_default_profile;
    copy_profile_name(a.name, "KESTREL");
    std::memcpy(a.code, kCode, 6);
    a.identifier = 99;
    struct {
        const char* what;
        void (*change)(plyr_profile&);
        s32 same;
    } cases[] = {
        {"statistics changed", [](plyr_profile& p) { p.versus_wins = 40; }, 1},
        {"a name byte after the terminator", [](plyr_profile& p) { p.name[9] = 'X'; }, 0},
        {"the last code byte", [](plyr_profile& p) { p.code[5] = 12; }, 0},
        {"the identifier", [](plyr_profile& p) { p.identifier = 100; }, 0},
        {"a name letter", [](plyr_profile& p) { p.name[0] = 'k'; }, 0},
    };
    for (const auto& c : cases) {
        plyr_profile b = a;
        c.change(b);
        EXPECT_EQ(compare_profiles(&a, &b), c.same) << c.what;
    }
}

TEST_F(Profile, CoffinBitsAreLeastSignificantFirst) {
    u8 bits[COFFIN_BYTES] = {};
    // Bit n lives in byte n / 8 under the mask 1 << (n % 8). Bit 9 becomes 0x02 in byte 1, and bit
    // 675 = 84 * 8 + 3 becomes 0x08 in byte 84.
    set_coffin_bit(bits, 9, 1);
    set_coffin_bit(bits, 675, 1);
    // Byte 84 has room for bit 676, so a range check must stop it; array bounds alone would not.
    set_coffin_bit(bits, 676, 1); // outside the set
    set_coffin_bit(bits, -1, 1);
    EXPECT_EQ(bits[1], 0x02);
    EXPECT_EQ(bits[84], 0x08);
    EXPECT_EQ(get_coffin_bit(bits, 9), 1);
    EXPECT_EQ(get_coffin_bit(bits, 675), 1);
    EXPECT_EQ(get_coffin_bit(bits, 676), 0);
    EXPECT_EQ(get_coffin_bit(bits, 8), 0);
    set_coffin_bit(bits, 9, 0);
    EXPECT_EQ(bits[1], 0);
    // Counting over the whole array shows that the two refused indices left nothing behind
    // anywhere: bit 675 is the one still set.
    u32 set = 0;
    for (u8 b : bits)
        set += __builtin_popcount(b);
    EXPECT_EQ(set, 1u);
}

TEST_F(Profile, NamesAreCutToTenCharactersAndTerminated) {
    char name[PROFILE_NAME_BYTES];
    std::memset(name, 'Z', sizeof name);
    copy_profile_name(name, "LEERE PROFILSTELLE");
    EXPECT_EQ(std::string(name, 10), "LEERE PROF");
    EXPECT_EQ(name[10], 0);
    // A shorter name must also clear the rest of the field. Leftover letters behind the terminator
    // would make two equal names compare as different profiles.
    copy_profile_name(name, "AB");
    EXPECT_EQ(std::vector<char>(name, name + 11),
              (std::vector<char>{'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    plyr_profile p;
    // Filling the record with a pattern first means every expected value has to come from
    // set_profile_to_default, not from memory that happened to be zero.
    std::memset(&p, 0x77, sizeof p);
    set_profile_to_default(&p);
    EXPECT_STREQ(p.name, "EMPTY");
    EXPECT_EQ(p.byte0, 100);
    EXPECT_EQ(p.icon, PROFILE_NO_ICON);
    EXPECT_EQ(p.valid, 0u);
}

TEST_F(Profile, CyclicSearches) {
    struct pos {
        s32 card, slot;
    };
    // The places form a ring: card 0 slots 0 to 7, then card 1 slots 0 to 7, then card 0 again. A
    // search begins beside the start and ends before returning to it, so a lone profile cannot
    // find itself. From {1, 2} forwards it passes {1, 7}, wraps to {0, 0} and stops at {0, 3}. A
    // start outside the ring finds nothing.
    struct {
        const char* what;
        std::vector<pos> valid;
        pos start;
        bool forward;
        pos want; // -1, -1: none
    } cases[] = {
        {"a lone profile from its own place", {{0, 3}}, {0, 3}, true, {-1, -1}},
        {"a lone profile, backwards from its place", {{0, 3}}, {0, 3}, false, {-1, -1}},
        {"a lone profile from the last place", {{0, 3}}, {1, 7}, true, {0, 3}},
        {"a lone profile, backwards from later", {{0, 3}}, {0, 5}, false, {0, 3}},
        {"two, across the cards", {{0, 3}, {1, 2}}, {0, 3}, true, {1, 2}},
        {"two, wrapping around", {{0, 3}, {1, 2}}, {1, 2}, true, {0, 3}},
        {"two, backwards wrapping", {{0, 3}, {1, 2}}, {0, 3}, false, {1, 2}},
        {"none", {}, {1, 7}, true, {-1, -1}},
        {"a start on a third card", {{0, 3}}, {2, 0}, true, {-1, -1}},
        {"a start past the last slot", {{0, 3}}, {0, 8}, true, {-1, -1}},
        {"a negative start", {{0, 3}}, {-1, 7}, false, {-1, -1}},
    };
    for (const auto& c : cases) {
        // Runs the fixture's set-up again, so that profiles of the previous case are not found in
        // this one.
        SetUp();
        for (const pos& v : c.valid)
            put(v.card, v.slot, "FOUND");
        s32 card = c.start.card, slot = c.start.slot;
        const plyr_profile* p =
            c.forward ? find_next_profile(&card, &slot) : find_previous_profile(&card, &slot);
        // The position is passed in and out through the same variables. A failed search overwrites
        // both with -1, so a caller that still needs the old place must keep a copy.
        EXPECT_EQ(card, c.want.card) << c.what;
        EXPECT_EQ(slot, c.want.slot) << c.what;
        // The result points into the card image itself and is not a copy.
        EXPECT_EQ(p, c.want.card < 0 ? nullptr : &storage_status[card].image.profile[slot])
            << c.what;
    }
}

TEST_F(Profile, SearchesWantValidOneAndMatchingVariantsSkipInUseAndOtherCodes) {
    put(0, 1, "TWO").valid = 2; // only exactly 1 is a profile for the searches
    put(0, 4, "INUSE");
    mark_profile_as_in_use(0, 4);
    const u8 other[6] = {6, 5, 4, 3, 2, 1};
    put(1, 0, "OTHER", 7, other);
    put(1, 5, "MATCH");
    // From the last place the ring goes on to card 0. Slot 1 is passed over for its valid word of
    // 2, and slot 4 is returned although it is in use; only the matching variant leaves loaded
    // profiles out.
    s32 card = 1, slot = 7;
    EXPECT_EQ(find_next_profile(&card, &slot), &storage_status[0].image.profile[4]);
    card = 1, slot = 7;
    EXPECT_EQ(find_next_matching_profile(kCode, &card, &slot), &storage_status[1].image.profile[5]);
    EXPECT_EQ(find_previous_matching_profile(kCode, &card, &slot), nullptr)
        << "the only match is where the search started";
    EXPECT_EQ(card, -1);
    // The failed search left -1 behind, which is no valid start, so the position is set anew.
    card = 0, slot = 0;
    EXPECT_EQ(find_previous_matching_profile(other, &card, &slot), &storage_status[1].image.profile[0]);
}

TEST_F(Profile, CountsLeaveOutLoadedProfiles) {
    put(0, 0, "ASH");
    put(0, 1, "ASHVANE");
    put(1, 3, "ASH");
    put(1, 4, "ASH");
    mark_profile_as_in_use(1, 4);
    // The name ASH is stored three times, but the one in card 1 slot 4 is loaded and does not
    // count. Names must match in full, so ASHV does not find ASHVANE.
    EXPECT_EQ(count_all_matching_names("ASH"), 2);
    EXPECT_EQ(count_all_matching_names("ASHV"), 0);
    EXPECT_EQ(count_all_matching_codes(kCode), 3);
    // Unlike the two matching counts, this total includes the loaded profile.
    EXPECT_EQ(count_all_profiles(), 4);
    storage_status[1].state = 4;
    EXPECT_EQ(count_all_profiles(), 4) << "whatever the cards' states";
    EXPECT_EQ(how_many_used_slots(0), 2);
    // The answer is -1, not 0, when the card is in an error state or does not exist, so callers
    // can tell that from an empty card.
    EXPECT_EQ(how_many_used_slots(1), -1);
    EXPECT_EQ(how_many_used_slots(2), -1);
}

TEST_F(Profile, CardCategoryPerState) {
    // State 2 shares category 2 with a full card when either a block or a directory entry is
    // missing, and gets 3 when both are there. State 0 ignores the free space. A card number out
    // of range gives 4, the same as error states 3 and 4.
    struct {
        s32 state;
        u32 free_blocks, free_files;
        s32 category;
    } cases[] = {
        {8, 1, 1, 6},  {9, 1, 1, 7},  {10, 1, 1, 8}, {11, 1, 1, 9}, {6, 1, 1, 10},
        {7, 1, 1, 5},  {1, 1, 1, 1},  {-1, 1, 1, 1}, {3, 1, 1, 4},  {4, 1, 1, 4},
        {5, 1, 1, 2},  {2, 0, 1, 2},  {2, 1, 0, 2},  {2, 1, 1, 3},  {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        storage_status[1] = {};
        storage_status[1].state = c.state;
        storage_status[1].free_blocks = c.free_blocks;
        storage_status[1].free_files = c.free_files;
        EXPECT_EQ(get_card_category(1), c.category) << "state " << c.state;
    }
    EXPECT_EQ(get_card_category(2), 4);
    EXPECT_EQ(get_card_category(-1), 4);
}

TEST_F(Profile, SummaryCoversValidProfilesOfUsableCardsOnly) {
    put(0, 0, "A").unlocked_fighters = 0x1;
    put(0, 6, "B").unlocked_arenas = 0x1000000;
    plyr_profile& empty = storage_status[0].image.profile[2];
    empty.unlocked_fighters = 0x80; // an empty slot's words do not count
    storage_status[0].image.profile[0].unlocked_endings = 0xFF; // endings are not summarised
    storage_status[0].image.profile[0].unlocked_costumes = 0x4;
    // The summary takes in cards in state 0 alone. State 2 is in the list too, although such a
    // card counts as usable for making a new file.
    for (s32 ignored_state : {2, 5, 6, 1}) {
        storage_status[1].state = ignored_state;
        put(1, 1, "C").unlocked_fighters = 0x400;
        summarize_unlocked_items();
        EXPECT_EQ(gp_data[0], 0x1u) << "state " << ignored_state;
        EXPECT_EQ(gp_data[1], 0x4u);
        EXPECT_EQ(gp_data[2], 0x1000000u);
    }
    storage_status[1].state = 0;
    summarize_unlocked_items();
    // Once card 1 is in state 0 its word is ORed in: 0x1 | 0x400 = 0x401.
    EXPECT_EQ(gp_data[0], 0x401u);
}

TEST_F(Profile, ASwappedCardHoldingTheSameProfileRepointsPlayerOne) {
    put(0, 2, "KESTREL", 41);
    load_p1(0, 2);
    // Card 0 is swapped for one holding the same player in slot 5 and someone else in slot 2.
    reset_storage_device_status_structure(0);
    // The reset also put the state to -1, and only a card in state 0 is searched.
    storage_status[0].state = 0;
    put(0, 2, "WREN", 42);
    put(0, 5, "KESTREL", 41);
    // The search compares player 1's loaded record with each slot by identity. WREN in the old
    // slot 2 fails, KESTREL with identifier 41 in slot 5 matches, and both the slot number and the
    // in-use flag move there.
    check_new_mu_for_in_use_profiles(0);
    EXPECT_EQ(p1_profile_device, 0);
    EXPECT_EQ(p1_profile_slot, 5);
    EXPECT_EQ(storage_status[0].in_use[5], 1u);
    EXPECT_EQ(storage_status[0].in_use[2], 0u);

    // Found on the other card: the player follows it there.
    reset_storage_device_status_structure(0);
    storage_status[0].state = 0;
    put(1, 3, "KESTREL", 41);
    check_new_mu_for_in_use_profiles(1);
    EXPECT_EQ(p1_profile_device, 1);
    EXPECT_EQ(p1_profile_slot, 3);

    // A card that is not in state 0 is not looked at.
    put(0, 0, "KESTREL", 41);
    storage_status[0].state = 2;
    // Spoils the record player 1 is tied to, so the copy on card 0 would be the better match. The
    // player stays on card 1 purely because card 0 is in state 2.
    storage_status[1].image.profile[3].valid = 0;
    storage_status[1].image.profile[3].identifier = 1;
    check_new_mu_for_in_use_profiles(0);
    EXPECT_EQ(p1_profile_device, 1);
}

TEST_F(Profile, SaveLocationIsFoundAgainOrGivenUp) {
    put(0, 2, "KESTREL", 41);
    load_p1(0, 2);
    EXPECT_EQ(validate_save_location(0), 1);
    EXPECT_EQ(p1_profile_slot, 2);

    // The profile moved down a slot on its card (an erase before it).
    storage_status[0].image.profile[2] = p_default_profile;
    // The match now sits on card 1, so the search has to go beyond the card the profile was loaded
    // from.
    put(1, 0, "KESTREL", 41);
    EXPECT_EQ(validate_save_location(0), 1);
    EXPECT_EQ(p1_profile_device, 1);
    EXPECT_EQ(p1_profile_slot, 0);

    // A profile gone from every card asks its player (message 2): tests/persist/gcmcardmsg_test.cpp.
    EXPECT_EQ(validate_save_location(1), 0) << "player 2 has no location";
    EXPECT_EQ(validate_save_location(2), 0);
}

TEST_F(Profile, UnloadingAndMovingBetweenPlayers) {
    put(1, 6, "KESTREL", 41);
    load_p1(1, 6);
    p1_select_flags = SEL_CODE_ENTRY | SEL_HAS_PROFILE | SEL_ALT_COSTUME;
    p1_rumble_on = 1;
    // The record, status, device and slot all go to player 2, and player 1 falls back to the
    // default profile with -1 for its place. The in-use flag belongs to the slot, not to a player,
    // so it stays set throughout.
    EXPECT_EQ(move_profile_p1_to_p2(), 1);
    EXPECT_EQ(p2_profile_device, 1);
    EXPECT_EQ(p2_profile_slot, 6);
    EXPECT_EQ(p2_profile_status, 1);
    EXPECT_STREQ(p2_profile.name, "KESTREL");
    EXPECT_EQ(p1_profile_status, 0);
    EXPECT_EQ(p1_profile_device, -1);
    EXPECT_STREQ(p1_profile.name, "EMPTY");
    EXPECT_EQ(storage_status[1].in_use[6], 1u) << "the in-use flags are not touched";
    EXPECT_EQ(move_profile_p1_to_p2(), 0) << "player 2 already has one";

    // Player 1's device is -1 after the move, so no flag is cleared. Unloading still drops the
    // code-entry and has-profile bits and the rumble setting, and leaves the costume bit alone.
    unload_p1_player_profile();
    EXPECT_EQ(storage_status[1].in_use[6], 1u) << "player 1 holds nothing to free";
    EXPECT_EQ(p1_select_flags, SEL_ALT_COSTUME);
    EXPECT_EQ(p1_rumble_on, 0u);
    unload_p2_player_profile();
    EXPECT_EQ(storage_status[1].in_use[6], 0u);
    EXPECT_EQ(p2_profile_status, 0);
    EXPECT_EQ(p2_profile_slot, -1);
    EXPECT_EQ(compare_profiles(&p2_profile, &p_default_profile), 1);
}

TEST_F(Profile, CopiesBetweenPlayersAndCardImages) {
    copy_profile_name(p2_profile.name, "WREN");
    memory_save_profile(1, &storage_status[0].image.profile[3]);
    EXPECT_STREQ(storage_status[0].image.profile[3].name, "WREN");
    memory_load_profile(0, &storage_status[0].image.profile[3]);
    EXPECT_STREQ(p1_profile.name, "WREN");
    // There are just players 0 and 1; for any other number the target slot stays as it was.
    memory_save_profile(2, &storage_status[0].image.profile[4]);
    EXPECT_STREQ(storage_status[0].image.profile[4].name, "EMPTY");
    // Slot 8 and card 2 are each one past the end. The loop over both cards shows that no
    // neighbouring flag was hit instead.
    mark_profile_as_in_use(1, 8);
    mark_profile_as_in_use(2, 0);
    for (const storage_status_rec& st : storage_status)
        for (u32 f : st.in_use)
            EXPECT_EQ(f, 0u);
}

} // namespace
