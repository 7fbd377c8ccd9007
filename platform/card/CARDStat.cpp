// A file's status and attributes, by entry number.
#include "platform/card/CARD.h"
#include "platform/card/CardFolder.h"
#include "platform/card/CardSlots.h"

#include <algorithm>
#include <cstring>

namespace {

using card::Call;
using card::starts;

constexpr u32 kBannerPixels = 96 * 32;
constexpr u32 kIconPixels = 32 * 32;
constexpr u32 kTlutBytes = 256 * 2;

// Where the pictures and the data lie for these status fields.
void work_out_offsets(CARDStat* stat) {
    stat->offset_banner = CARD_NO_ADDRESS;
    stat->offset_banner_tlut = CARD_NO_ADDRESS;
    for (u32& at : stat->offset_icon)
        at = CARD_NO_ADDRESS;
    stat->offset_icon_tlut = CARD_NO_ADDRESS;
    // Sums are kept in 64 bits, so an address near the top of u32 plus the picture sizes cannot
    // wrap round to a small offset.
    u64 end = 0;
    if (stat->comment_addr != CARD_NO_ADDRESS) end = u64(stat->comment_addr) + CARD_COMMENT_SIZE;
    if (stat->icon_addr != CARD_NO_ADDRESS) {
        // The pictures lie one after another from icon_addr: the banner, its colour table when it
        // is C8, the icons, then one table shared by the C8 icons. With icon_addr 64, a C8 banner
        // and two C8 icons, the banner is at 64, its table at 3136, the icons at 3648 and 4672,
        // the icon table at 5696, and the end is 6208.
        u64 at = stat->icon_addr;
        switch (CARDGetBannerFormat(stat)) {
        case CARD_STAT_BANNER_RGB5A3:
            stat->offset_banner = u32(at);
            at += kBannerPixels * 2;
            break;
        case CARD_STAT_BANNER_C8:
            stat->offset_banner = u32(at);
            at += kBannerPixels;
            stat->offset_banner_tlut = u32(at);
            at += kTlutBytes;
            break;
        default:
            break;
        }
        bool c8 = false;
        // The first icon with the end speed closes the list, whatever formats follow it. An icon
        // before that with neither format takes no room and keeps CARD_NO_ADDRESS.
        for (u32 n = 0; n < CARD_ICON_MAX && CARDGetIconSpeed(stat, n) != CARD_STAT_SPEED_END;
             ++n) {
            switch (CARDGetIconFormat(stat, n)) {
            case CARD_STAT_ICON_RGB5A3:
                stat->offset_icon[n] = u32(at);
                at += kIconPixels * 2;
                break;
            case CARD_STAT_ICON_C8:
                stat->offset_icon[n] = u32(at);
                at += kIconPixels;
                c8 = true;
                break;
            default:
                break;
            }
        }
        if (c8) {
            stat->offset_icon_tlut = u32(at);
            at += kTlutBytes;
        }
        end = std::max(end, at);
    }
    // With neither address set the data starts at 0. A sum too big for u32 is clamped, so
    // CARDSetStatus finds it beyond the file's length instead of seeing a small wrapped number.
    stat->offset_data = u32(std::min<u64>(end, CARD_NO_ADDRESS));
}

// The common start: ready with the file loaded, or the result to give.
s32 load_for_status(s32 chan, s32 fileNo, Call call, std::string* name, card::Entry* entry,
                    std::string* bytes) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, call, &result)) return result;
    // Tested before the card itself, so a number out of range is a fatal error even where usable
    // would refuse the slot.
    if (fileNo < 0 || fileNo >= s32(CARD_MAX_FILE)) return CARD_RESULT_FATAL_ERROR;
    if ((result = card::usable(chan)) != CARD_RESULT_READY) return result;
    return card::load_numbered(chan, fileNo, name, entry, bytes);
}

// bytes is the whole host file as loaded, so it must hold at least kEntrySize bytes, with the data
// after them. The data is carried over unchanged while write_file builds the entry anew with fresh
// CRCs. The name stays the same, so the old file is replaced, and the time of the last change
// moves even if no field differs.
s32 rewrite(s32 chan, const std::string& name, card::Entry* entry, const std::string& bytes) {
    entry->time = card::card_time_now();
    const std::span<const u8> data(reinterpret_cast<const u8*>(bytes.data()) + card::kEntrySize,
                                   bytes.size() - card::kEntrySize);
    return card::replace_slot_file(chan, name, card::write_file(*entry, data))
               ? CARD_RESULT_READY
               : CARD_RESULT_IOERROR;
}

} // namespace

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
    std::string name, bytes;
    card::Entry entry;
    const s32 result = load_for_status(chan, fileNo, Call::get_status, &name, &entry, &bytes);
    if (result != CARD_RESULT_READY) return result;
    // Tested only after the load, so a slot or file error is given ahead of the one for a null
    // stat.
    if (!stat) return CARD_RESULT_FATAL_ERROR;
    std::memset(stat, 0, sizeof *stat);
    std::memcpy(stat->file_name, entry.name.data(), entry.name.size());
    stat->length = entry.length;
    stat->time = entry.time;
    std::memcpy(stat->game_name, entry.game, 4);
    std::memcpy(stat->company, entry.company, 2);
    stat->banner_format = entry.banner_format;
    stat->icon_addr = entry.icon_addr;
    stat->icon_format = entry.icon_format;
    stat->icon_speed = entry.icon_speed;
    stat->comment_addr = entry.comment_addr;
    work_out_offsets(stat);
    return CARD_RESULT_READY;
}

s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
    std::string name, bytes;
    card::Entry entry;
    const s32 result = load_for_status(chan, fileNo, Call::set_status, &name, &entry, &bytes);
    if (result != CARD_RESULT_READY) return result;
    if (!stat) return CARD_RESULT_FATAL_ERROR;
    // The comments and the pictures must lie inside the file.
    CARDStat placed = *stat;
    // Worked out on a copy, so the caller's own offsets are left as they were.
    work_out_offsets(&placed);
    // An icon address equal to the length is refused here; with no pictures it would pass the last
    // test, as icon_addr 8192 in a file of 8192 bytes gives offset_data 8192.
    if ((stat->icon_addr != CARD_NO_ADDRESS && stat->icon_addr >= entry.length) ||
        (stat->comment_addr != CARD_NO_ADDRESS &&
         u64(stat->comment_addr) + CARD_COMMENT_SIZE > entry.length) ||
        placed.offset_data > entry.length)
        return CARD_RESULT_FATAL_ERROR;
    // Only these five fields are taken from stat; a changed name, length or code in it has no
    // effect.
    entry.banner_format = stat->banner_format;
    entry.icon_addr = stat->icon_addr;
    entry.icon_format = stat->icon_format;
    entry.icon_speed = stat->icon_speed;
    entry.comment_addr = stat->comment_addr;
    return rewrite(chan, name, &entry, bytes);
}

s32 CARDSetAttributes(s32 chan, s32 fileNo, u8 attr) {
    std::string name, bytes;
    card::Entry entry;
    const s32 result = load_for_status(chan, fileNo, Call::set_attributes, &name, &entry, &bytes);
    if (result != CARD_RESULT_READY) return result;
    entry.attributes = attr;
    return rewrite(chan, name, &entry, bytes);
}
