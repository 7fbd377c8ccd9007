#pragma once
// Both card status records empty (state 0, room on the card), both players without a profile.
#include "persist/memcard.h"
#include "persist/plyrprofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The card bytes a writer makes of a record.
template <class T> std::vector<u8> card_bytes(const T& record, u32 size, void (*write)(const T&, u8*)) {
    std::vector<u8> out(size, 0xEE);
    write(record, out.data());
    return out;
}

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_storage_devices_status_structure();
        for (storage_status_rec& st : storage_status) {
            st.state = 0;
            st.free_blocks = 10;
            st.free_files = 10;
        }
        init_player_profiles();
    }
    void TearDown() override { init_player_profiles(); }

    // A valid profile on a card, the slot's valid word 1.
    static plyr_profile& put(s32 card, s32 slot, const char* name, u32 id = 7,
                             const u8* code = kCode) {
        plyr_profile& p = storage_status[card].image.profile[slot];
        copy_profile_name(p.name, name);
        std::memcpy(p.code, code, PROFILE_CODE_BYTES);
        p.identifier = id;
        p.valid = 1;
        storage_status_change_calculations(card);
        return p;
    }
    // Player 1 loaded from the card's slot.
    static void load_p1(s32 card, s32 slot) {
        p1_profile = storage_status[card].image.profile[slot];
        p1_profile_status = 1;
        p1_profile_device = card;
        p1_profile_slot = slot;
        mark_profile_as_in_use(card, slot);
    }

    static constexpr u8 kCode[PROFILE_CODE_BYTES] = {1, 2, 3, 4, 5, 6};
};
