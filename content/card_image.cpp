/*
 * Makes, reads and edits the save file of one card slot by passing each operation to
 * with_card_file, which mounts the slot, loads the whole file into a block and hands that block to
 * a callback. The callback's answer decides whether the block goes back to the card: writing,
 * re-checksumming and damaging answer true, reading answers false. The mount work area and the
 * card library's root folder are shared by all these operations, so two calls must not overlap.
 * sample_card_image and describe_card_image work on an image in memory and touch no card.
 */
#include "content/card_image.h"

#include "content/card_icon.h"
#include "platform/card/CARD.h"
#include "platform/card/CardHost.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace content {

namespace {

// The parts of a sample profile that are chosen by hand; sample_card_image derives the rest from
// the row number.
struct sample {
    const char* name;
    u8 code[6];
    u8 icon;
};

// One row for each profile slot. If PROFILES_PER_CARD grew past these eight rows, the extra ones
// would have a null name, which sample_card_image would pass on.
const sample kSamples[PROFILES_PER_CARD] = {
    {"ASHVANE", {1, 2, 3, 4, 5, 6}, 0},   {"BRELL", {12, 11, 10, 9, 8, 7}, 5},
    {"CORVIN", {3, 3, 3, 3, 3, 3}, 9},    {"DASKA", {7, 1, 7, 1, 7, 1}, 12},
    {"EMBERLYN", {2, 4, 6, 8, 10, 12}, 17}, {"FARO", {5, 5, 6, 6, 7, 7}, 20},
    {"GWENNETH", {11, 1, 2, 12, 4, 9}, 23}, {"HOLT", {1, 1, 1, 1, 1, 2}, PROFILE_NO_ICON},
};

// The card library works in this buffer for as long as a card is mounted and requires the 32-byte
// alignment.
alignas(32) u8 g_work_area[CARD_WORKAREA_SIZE];

std::string result_text(const char* what, s32 result) {
    return std::string(what) + " failed with card result " + std::to_string(result);
}

// Opens the slot's "ZRVX" (made, with a formatted card under it, when `create`), reads its
// 8192 bytes, lets `change` edit them and writes them back when it answers true.
bool with_card_file(const std::string& cards_dir, s32 chan, bool create,
                    const std::function<bool(u8*)>& change, std::string* error) {
    if (chan != CARD_SLOT_A && chan != CARD_SLOT_B) {
        *error = "no such slot";
        return false;
    }
    // The root folder is global to the card library, so the old one is kept here and put back at
    // the end, after failures too.
    const std::string old_root = card::root();
    card::set_root(cards_dir);
    CARDInit();
    std::string why;
    s32 r = CARDMount(chan, g_work_area, nullptr);
    // Formatting is tried after a failed mount only for callers that pass create, so reading or
    // damaging a card never formats one. If formatting fails too, the first mount's result is the
    // one reported.
    if (r != CARD_RESULT_READY && create && card::format_folder(card::slot_dir(chan)))
        r = CARDMount(chan, g_work_area, nullptr);
    CARDFileInfo file;
    // Stays all zero when the file has just been created, since the read step is skipped on that
    // path.
    std::vector<u8> block(MC_FILE_SIZE, 0);
    if (r != CARD_RESULT_READY) {
        why = result_text("mounting the card", r);
    } else if ((r = CARDOpen(chan, MC_FILE_NAME, &file)) == CARD_RESULT_NOFILE && create) {
        // A missing file is made only with create; otherwise the same result falls through to the
        // next branch and is reported as a failed open.
        r = CARDCreate(chan, MC_FILE_NAME, MC_FILE_SIZE, &file);
        if (r == CARD_RESULT_READY) r = CARDSetAttributes(chan, file.fileNo, 0x0C);
        if (r != CARD_RESULT_READY) why = result_text("creating the file", r);
    } else if (r != CARD_RESULT_READY) {
        why = result_text("opening the file", r);
    } else if ((r = CARDRead(&file, block.data(), s32(block.size()), 0)) != CARD_RESULT_READY) {
        why = result_text("reading the file", r);
    }
    // An empty `why` means that the file is open and the block holds its contents, so `change`
    // never sees a block from a failed step. When it answers false the card is left as it was and
    // the call still succeeds.
    if (why.empty() && change(block.data())) {
        r = CARDWrite(&file, block.data(), s32(block.size()), 0);
        if (r != CARD_RESULT_READY)
            why = result_text("writing the file", r);
        else if (!update_memory_card_status(&file))
            why = "setting the file's status failed";
    }
    if (file.chan >= 0) CARDClose(&file);
    CARDUnmount(chan);
    card::set_root(old_root);
    if (!why.empty()) *error = why;
    return why.empty();
}

} // namespace

mc_data_image sample_card_image(u32 profiles) {
    mc_data_image image{};
    set_gsettings_to_default(&image.settings);
    for (plyr_profile& p : image.profile)
        p = p_default_profile;
    // Counts above eight are cut to eight. The values grow with k so that profiles can be told
    // apart: k = 3 gives identifier 0x61F00303, 9 wins, 3 losses, 1 ladder, 175 in coins[0],
    // fighters 0xFFFF >> 5 = 0x7FF and arenas 1 << 9 = 0x200.
    for (u32 k = 0; k < profiles && k < u32(PROFILES_PER_CARD); ++k) {
        plyr_profile& p = image.profile[k];
        copy_profile_name(p.name, kSamples[k].name);
        std::memcpy(p.code, kSamples[k].code, PROFILE_CODE_BYTES);
        p.icon = kSamples[k].icon;
        p.valid = 1;
        p.identifier = 0x5EED0000u + k * 0x01010101u;
        p.versus_wins = 3 * k;
        p.versus_losses = k;
        p.ladders_completed = k / 2;
        p.coins[0] = 100 + 25 * k;
        p.unlocked_fighters = 0x00FFFFu >> (8 - k);
        p.unlocked_arenas = 1u << (k * 3);
        p.rumble = 1;
        for (s32 n = 0; n < PROFILE_PAD_ENTRIES; ++n)
            p.pad_map[n] = {1u << n, u32(n), u32(n)};
    }
    // Must come last: a field changed after this would no longer match the checksum.
    set_image_checksum(&image);
    return image;
}

bool write_card_image(const std::string& cards_dir, s32 chan, const mc_data_image& image,
                      std::string* error) {
    const bytes icon = card_icon_tpl();
    return with_card_file(
        cards_dir, chan, true,
        [&](u8* block) {
            u8 data[MC_IMAGE_BYTES];
            write_data_image(image, data);
            // The picture's 64-byte header is skipped, so only the 2048 bytes of texels (32 x 32
            // at 2 bytes each) are handed over.
            fill_card_file(block, MC_FILE_SIZE, icon.data() + kTplHeaderSize, data, MC_IMAGE_BYTES);
            return true;
        },
        error);
}

bool read_card_image(const std::string& cards_dir, s32 chan, mc_data_image* image,
                     bool* checksum_ok, std::string* error) {
    return with_card_file(
        cards_dir, chan, false,
        [&](u8* block) {
            read_data_image(block + MC_DATA_OFFSET, MC_IMAGE_BYTES, image);
            *checksum_ok = image_checksum_ok(block + MC_DATA_OFFSET) != 0;
            return false;
        },
        error);
}

bool rechecksum_card_image(const std::string& cards_dir, s32 chan, std::string* error) {
    return with_card_file(
        cards_dir, chan, false,
        [](u8* block) {
            u8* data = block + MC_DATA_OFFSET;
            // The sum covers the bytes before MC_CHECKSUM_OFFSET, so the stored checksum is not
            // part of its own input. It is stored high byte first: 0x12345678 becomes 12 34 56 78.
            const u32 sum = mc_checksum(data, MC_CHECKSUM_OFFSET);
            for (s32 i = 0; i < 4; ++i)
                data[MC_CHECKSUM_OFFSET + i] = u8(sum >> (24 - 8 * i));
            return true;
        },
        error);
}

bool damage_card_image(const std::string& cards_dir, s32 chan, u32 offset, std::string* error) {
    // Checked before the card is touched, because the callback indexes the block without a check
    // of its own.
    if (offset >= MC_IMAGE_BYTES) {
        *error = "offset outside the data image";
        return false;
    }
    return with_card_file(
        cards_dir, chan, false,
        [offset](u8* block) {
            // Flipping is its own inverse: 0x5A becomes 0xA5, and a second call with the same
            // offset restores it. An offset within the stored checksum damages the sum instead of
            // the data.
            block[MC_DATA_OFFSET + offset] ^= 0xFF;
            return true;
        },
        error);
}

// The checksum verdict comes from the caller, as read_card_image reports it; it is not worked out
// from `image`.
std::string describe_card_image(const mc_data_image& image, bool checksum_ok) {
    std::string out;
    char line[160];
    const game_settings_rec& s = image.settings;
    std::snprintf(line, sizeof line,
                  "settings: volumes %.2f %.2f %.2f %.2f %.2f, difficulty %d, rounds %d, "
                  "time %d, mini-game every %d, gore %d, loading picture %d\n",
                  s.music_volume, s.environment_volume, s.announcer_volume, s.effects_volume,
                  s.speech_volume, s.difficulty, s.rounds_to_win, s.round_time,
                  s.mini_game_interval, s.gore_level, s.next_loading_picture);
    out += line;
    for (s32 k = 0; k < PROFILES_PER_CARD; ++k) {
        const plyr_profile& p = image.profile[k];
        // One byte longer than the stored name, so a name that fills its whole field still ends in
        // a zero when printed.
        char name[PROFILE_NAME_BYTES + 1] = {};
        std::memcpy(name, p.name, PROFILE_NAME_BYTES);
        if (!p.valid) {
            std::snprintf(line, sizeof line, "slot %d: empty\n", k);
        } else {
            std::snprintf(line, sizeof line,
                          "slot %d: \"%s\" code %d-%d-%d-%d-%d-%d icon %u id %08X wins %u "
                          "losses %u fighters %06X arenas %07X\n",
                          k, name, p.code[0], p.code[1], p.code[2], p.code[3], p.code[4],
                          p.code[5], p.icon, p.identifier, p.versus_wins, p.versus_losses,
                          p.unlocked_fighters, p.unlocked_arenas);
        }
        out += line;
    }
    out += checksum_ok ? "checksum: good\n" : "checksum: BAD\n";
    return out;
}

} // namespace content
