// The card as a whole: probing, mounting, checking, formatting and the free space.
#include "platform/card/CARD.h"
#include "platform/card/CardFolder.h"
#include "platform/card/CardSlots.h"

#include <chrono>
#include <random>

namespace {

u32 g_mounts = 0; // mount ids are never reused, so a file info outlives no remount

using card::Call;
using card::starts;

// What a look over the mounted card finds: its header, then its files.
s32 checked_status(s32 chan) {
    const card::Slot& s = card::slot(chan);
    if (!s.formatted) return CARD_RESULT_BROKEN;
    if (s.header.encoding != card::kConsoleEncoding) return CARD_RESULT_ENCODING;
    return card::verify_files(chan);
}

void attach(s32 chan, const card::Seen& seen, CARDCallback detach) {
    card::Slot& s = card::slot(chan);
    s.mounted = true;
    s.mount_id = ++g_mounts;
    s.detach = detach;
    s.names = {};
    s.formatted = seen.header_state == card::HeaderState::ok;
    s.header = s.formatted ? seen.header : card::Header{};
    card::remove_temp_files(chan);
    s.status = checked_status(chan);
}

} // namespace

namespace card {

Header new_header(u32 size_mbits, u32 sector_size, u32 encoding) {
    Header h;
    h.size_mbits = size_mbits;
    h.sector_size = sector_size;
    h.encoding = encoding;
    std::random_device random;
    const u64 now = u64(std::chrono::steady_clock::now().time_since_epoch().count());
    h.stamp = ((u64(random()) << 32) ^ u64(random())) ^ now;
    h.time = card_time_now();
    return h;
}

} // namespace card

void CARDInit() {
    for (s32 chan = 0; chan < CARD_NUM_SLOTS; ++chan) {
        card::Slot& s = card::slot(chan);
        s.mounted = false;
        s.detach = nullptr;
    }
}

s32 CARDProbe(s32 chan) {
    if (!card::valid_chan(chan)) return 0;
    s32 injected = 0;
    if (card::take_injected(chan, Call::probe, &injected)) return injected != CARD_RESULT_NOCARD;
    if (card::slot(chan).mounted) card::mounted_card_still_in(chan);
    return card::slot_presence(chan) != card::Presence::none;
}

s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::probe_ex, &result)) return result;
    if (card::slot(chan).mounted) card::mounted_card_still_in(chan);
    const card::Seen seen = card::look(chan);
    if (seen.presence == card::Presence::none) return CARD_RESULT_NOCARD;
    if (seen.presence == card::Presence::other_device) return CARD_RESULT_WRONGDEVICE;
    // The size is the card's own, formatted or not; an unreadable header gives the usual one.
    const card::Header h =
        seen.header_state == card::HeaderState::ok ? seen.header : card::Header{};
    const s32 injected_sector = card::slot(chan).sector_size;
    if (memSize) *memSize = s32(h.size_mbits);
    if (sectorSize) *sectorSize = injected_sector ? injected_sector : s32(h.sector_size);
    return CARD_RESULT_READY;
}

s32 CARDMount(s32 chan, void* workArea, CARDCallback detachCallback) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::mount, &result)) return result;
    if (!workArea) return CARD_RESULT_FATAL_ERROR;
    card::Slot& s = card::slot(chan);
    if (s.mounted && card::mounted_card_still_in(chan)) return s.status;
    const card::Seen seen = card::look(chan);
    if (seen.presence == card::Presence::none) return CARD_RESULT_NOCARD;
    if (seen.presence == card::Presence::other_device) return CARD_RESULT_WRONGDEVICE;
    if (seen.header_state == card::HeaderState::io_error) return CARD_RESULT_IOERROR;
    attach(chan, seen, detachCallback);
    return s.status;
}

s32 CARDCheck(s32 chan) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::check, &result)) return result;
    if (!card::mounted_card_still_in(chan)) return CARD_RESULT_NOCARD;
    card::Slot& s = card::slot(chan);
    return s.status = checked_status(chan);
}

s32 CARDUnmount(s32 chan) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::unmount, &result)) return result;
    if (!card::mounted_card_still_in(chan)) return CARD_RESULT_NOCARD;
    card::Slot& s = card::slot(chan);
    s.mounted = false;
    s.detach = nullptr;
    return CARD_RESULT_READY;
}

s32 CARDFormat(s32 chan) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::format, &result)) return result;
    card::Slot& s = card::slot(chan);
    if (s.mounted) {
        if (!card::mounted_card_still_in(chan)) return CARD_RESULT_NOCARD;
    } else {
        // The game unmounts a card its mount found unformatted, broken or of another market
        // before it offers the format that mends it, so the card in the slot is formatted
        // where it stands. The format leaves it attached, as a mount would, for the unmount
        // that follows.
        const card::Seen seen = card::look(chan);
        if (seen.presence == card::Presence::none) return CARD_RESULT_NOCARD;
        if (seen.presence == card::Presence::other_device) return CARD_RESULT_WRONGDEVICE;
        if (seen.header_state == card::HeaderState::io_error) return CARD_RESULT_IOERROR;
        attach(chan, seen, nullptr);
    }
    // The header goes first: a format cut short leaves an unformatted card, never a card
    // that still shows some of its old files.
    card::WriteWatch watch;
    const card::Header old = s.header;
    if (!card::remove_slot_file(chan, card::kHeaderName)) return CARD_RESULT_IOERROR;
    s.formatted = false;
    s.status = CARD_RESULT_BROKEN;
    for (const std::string& name : card::list_card_files(chan))
        if (!card::remove_slot_file(chan, name)) return CARD_RESULT_IOERROR;
    card::remove_temp_files(chan);
    const card::Header h =
        card::new_header(old.size_mbits, old.sector_size, card::kConsoleEncoding);
    u8 bytes[card::kHeaderSize];
    card::write_header(h, bytes);
    if (!card::replace_slot_file(chan, card::kHeaderName,
                                 {reinterpret_cast<const char*>(bytes), sizeof bytes}))
        return CARD_RESULT_IOERROR;
    s.formatted = true;
    s.header = h;
    s.status = CARD_RESULT_READY;
    s.names = {};
    return CARD_RESULT_READY;
}

s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::free_blocks, &result)) return result;
    if ((result = card::usable(chan)) != CARD_RESULT_READY) return result;
    const card::Header& h = card::slot(chan).header;
    const u32 used = card::card_sectors_used(chan, h);
    const u32 files = card::card_files_used(chan);
    const u32 free_sectors = used < h.user_sectors() ? h.user_sectors() - used : 0;
    if (byteNotUsed) *byteNotUsed = s32(u64(free_sectors) * h.sector_size);
    if (filesNotUsed) *filesNotUsed = s32(files < CARD_MAX_FILE ? CARD_MAX_FILE - files : 0);
    return CARD_RESULT_READY;
}
