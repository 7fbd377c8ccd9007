#include "persist/plyrprofile.h"

#include "frontend/pselect_least.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/memcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/os/ByteCursor.h"
#include "render/display.h"
#include "stage/cam.h"

#include <cstring>

// ---- the card form ----

void write_plyr_profile(const plyr_profile& p, u8 out[PLYR_PROFILE_BYTES]) {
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
    std::memcpy(p.name, "EMPTY", 6);
    p.icon = PROFILE_NO_ICON;
    return p;
}

// A player's slot: the loaded record and where it came from.
struct player_slot {
    plyr_profile* profile;
    s32* status;
    s32* device;
    s32* slot;
    u8* select_flags;
    u32* rumble_on;
};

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
bool valid_position(s32 card, s32 slot) {
    return valid_card(card) && slot >= 0 && slot < PROFILES_PER_CARD;
}

void clear_player(const player_slot& s) {
    set_profile_to_default(s.profile);
    *s.status = 0;
    *s.device = -1;
    *s.slot = -1;
}
} // namespace

plyr_profile p_default_profile = make_default_profile();

plyr_profile p1_profile = make_default_profile();
plyr_profile p2_profile = make_default_profile();
s32 p1_profile_status = 0, p2_profile_status = 0;
s32 p1_profile_device = -1, p2_profile_device = -1;
s32 p1_profile_slot = -1, p2_profile_slot = -1;
s32 p1_profile_load_complete = 0, p2_profile_load_complete = 0;

u32 gp_data[3] = {};

void copy_profile_name(char dest[PROFILE_NAME_BYTES], const char* text) {
    std::memset(dest, 0, PROFILE_NAME_BYTES);
    if (text) std::strncpy(dest, text, PROFILE_NAME_BYTES - 1);
}

// ---- unlocks and vault bits ----

namespace {
// The category's word and its item count; null for a category outside 1..4.
u32* unlock_word(plyr_profile* p, s32 category, s32* items) {
    *items = category == UNLOCK_ARENAS ? 25 : 24;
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
    plyr_profile* player = profile == &p1_profile   ? &p1_profile
                           : profile == &p2_profile ? &p2_profile
                                                    : nullptr;
    if (!player) return nullptr;
    s32 items = 0;
    u32* word = unlock_word(player, category, &items);
    return word && n >= 0 && n < items ? word : nullptr;
}
} // namespace

s32 is_mark_as_unlocked(const plyr_profile* profile, s32 category, s32 n) {
    const u32* word = player_unlock_word(profile, category, n);
    return word && (*word >> n & 1) ? 1 : 0;
}

void mark_as_unlocked(plyr_profile* profile, s32 category, s32 n) {
    if (u32* word = player_unlock_word(profile, category, n)) *word |= 1u << n;
}

void mark_as_locked(plyr_profile* profile, s32 category, s32 n) {
    if (u32* word = player_unlock_word(profile, category, n)) *word &= ~(1u << n);
}

s32 get_coffin_bit(const u8* bits, s32 n) {
    if (n < 0 || n >= NUM_COFFIN_BITS) return 0;
    return bits[n / 8] >> (n % 8) & 1;
}

void set_coffin_bit(u8* bits, s32 n, s32 value) {
    if (n < 0 || n >= NUM_COFFIN_BITS) return;
    const u8 bit = u8(1u << (n % 8));
    bits[n / 8] = value ? u8(bits[n / 8] | bit) : u8(bits[n / 8] & ~bit);
}

void summarize_unlocked_items() {
    gp_data[0] = gp_data[1] = gp_data[2] = 0;
    for (s32 card = 0; card < NUM_STORAGE_DEVICES; ++card) {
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
    return std::memcmp(a->code, b->code, PROFILE_CODE_BYTES) == 0 &&
                   std::memcmp(a->name, b->name, PROFILE_NAME_BYTES) == 0 &&
                   a->identifier == b->identifier
               ? 1
               : 0;
}

void set_profile_to_default(plyr_profile* record) {
    *record = p_default_profile;
    copy_profile_name(record->name, wox_find_text(6, 1));
}

void init_player_profiles() {
    for (s32 player = 0; player < 2; ++player)
        clear_player(slot_of(player));
    p1_profile_load_complete = p2_profile_load_complete = 0;
}

namespace {
void unload_player_profile(s32 player) {
    const player_slot s = slot_of(player);
    if (valid_position(*s.device, *s.slot)) storage_status[*s.device].in_use[*s.slot] = 0;
    clear_player(s);
    *s.select_flags = u8(*s.select_flags & ~(SELECT_CODE_ENTRY | SELECT_HAS_PROFILE));
    *s.rumble_on = 0;
}

// Moves one player's profile to the other, when the other has none.
s32 move_profile(s32 from, s32 to) {
    const player_slot src = slot_of(from), dst = slot_of(to);
    if (*dst.status != 0) return 0;
    *dst.profile = *src.profile;
    *dst.status = *src.status;
    *dst.device = *src.device;
    *dst.slot = *src.slot;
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
constexpr s32 kPositions = NUM_STORAGE_DEVICES * PROFILES_PER_CARD;

plyr_profile* cyclic_search(s32* card, s32* slot, s32 step, const u8* code) {
    if (valid_position(*card, *slot)) {
        const s32 start = *card * PROFILES_PER_CARD + *slot;
        for (s32 i = 1; i < kPositions; ++i) {
            const s32 pos = (start + step * i + kPositions) % kPositions;
            const s32 c = pos / PROFILES_PER_CARD, s = pos % PROFILES_PER_CARD;
            plyr_profile& p = storage_status[c].image.profile[s];
            if (p.valid != 1) continue;
            if (code && (storage_status[c].in_use[s] ||
                         std::memcmp(p.code, code, PROFILE_CODE_BYTES) != 0))
                continue;
            *card = c;
            *slot = s;
            return &p;
        }
    }
    *card = *slot = -1;
    return nullptr;
}

// The valid profiles of both cards that no player has loaded and that match.
template <class F> s32 count_free_profiles(F&& matches) {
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
        return strnlen(p.name, PROFILE_NAME_BYTES) == len && std::memcmp(p.name, name, len) == 0;
    });
}

s32 count_all_matching_codes(const u8* code) {
    return count_free_profiles([&](const plyr_profile& p) {
        return std::memcmp(p.code, code, PROFILE_CODE_BYTES) == 0;
    });
}

s32 count_all_profiles() {
    return storage_status[0].profile_count + storage_status[1].profile_count;
}

s32 how_many_used_slots(s32 card) {
    if (!valid_card(card) || get_card_category(card) != 0) return -1;
    return storage_status[card].profile_count;
}

s32 get_card_category(s32 card) {
    if (!valid_card(card)) return 4;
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
    if (storage_status[card].state == 2) return is_storage_device_full(card) ? 2 : 3;
    return 0;
}

// ---- finding a loaded profile again ----

void check_new_mu_for_in_use_profiles(s32 card) {
    if (!valid_card(card) || storage_status[card].state != 0) return;
    for (s32 player = 0; player < 2; ++player) {
        const player_slot s = slot_of(player);
        if (*s.status != 1) continue;
        if (valid_position(*s.device, *s.slot) &&
            compare_profiles(&storage_status[*s.device].image.profile[*s.slot], s.profile))
            continue;
        for (s32 slot = 0; slot < PROFILES_PER_CARD; ++slot) {
            const plyr_profile& p = storage_status[card].image.profile[slot];
            if (p.valid != 1 || !compare_profiles(&p, s.profile)) continue;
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
    for (;;) {
        update_storage_status();
        if (compare_profiles(&storage_status[*s.device].image.profile[*s.slot], s.profile))
            return 1;
        s32 card = *s.device, slot = *s.slot;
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
        while (msg_card_gone_answer == 0)
            qxproc_sleep(1.0f);
        mcard_msg_end();
        if (msg_card_gone_answer == 2) return 0;
    }
}

// ---- the loaded-profiles screen's countdown ----

u32 ppwls_input_done = 0;
u32 need_to_rebuild_boxes = 0;

f32 p_reset_ppwls_timeout() {
    for (u32 left = PPWLS_TIMEOUT_TICKS; left > 0;) {
        qxproc_sleep(1.0f);
        if (mcard_msg_active == 0 && is_any_usable_card_available()) --left;
    }
    ppwls_input_done = 1;
    qxproc_die();
}

void reset_ppwls_timeout() {
    destroy_qxprocs_pid(PID_PPWLS_TIMEOUT);
    ppwls_input_done = 0;
    create_qxproc_generic_tinystack(PID_PPWLS_TIMEOUT, 32, p_reset_ppwls_timeout, 0, nullptr);
}

// ---- the boot screen ----

f32 p_player_profile_boot_screen_entry_point() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    for (;;)
        qxproc_sleep(1.0f);
}
