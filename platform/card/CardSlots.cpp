/*
 * Keeps each slot's mount state and checks the mounted card and its files against it.
 * mounted_card_still_in compares what look finds with what the mount recorded, and usable turns
 * the answer into a result code. Files are reached by entry number through remembered host names
 * or a folder scan, and load_named makes the full check either way. slot and take_injected index
 * with chan unchecked, so starts or valid_chan has to come first.
 */
#include "platform/card/CardSlots.h"

#include "platform/card/CardFolder.h"

#include <array>
#include <algorithm>
#include <deque>

namespace card {
namespace {

struct Injection {
    s32 result;
    u32 times; // 0: until cleared
};

Slot g_slots[CARD_NUM_SLOTS];
std::array<std::deque<Injection>, size_t(Call::count_)> g_injections[CARD_NUM_SLOTS];

} // namespace

bool valid_chan(s32 chan) {
    return chan >= 0 && chan < CARD_NUM_SLOTS;
}
Slot& slot(s32 chan) {
    return g_slots[chan];
}

bool take_injected(s32 chan, Call call, s32* result) {
    auto& queue = g_injections[chan][size_t(call)];
    if (queue.empty()) return false;
    Injection& front = queue.front();
    *result = front.result;
    // An entry with times 2 answers two calls and then gives way to the next one. An entry with 0
    // is not counted down, so it hides those queued behind it until the queue is cleared.
    if (front.times != 0 && --front.times == 0) queue.pop_front();
    return true;
}

bool starts(s32 chan, Call call, s32* result) {
    if (!valid_chan(chan)) {
        *result = CARD_RESULT_FATAL_ERROR;
        return false;
    }
    return !take_injected(chan, call, result);
}

Seen look(s32 chan) {
    Seen seen;
    seen.presence = slot_presence(chan);
    if (seen.presence == Presence::card) seen.header_state = load_header(chan, &seen.header);
    return seen;
}

bool mounted_card_still_in(s32 chan) {
    Slot& s = slot(chan);
    if (!s.mounted) return false;
    const Seen seen = look(chan);
    bool same = seen.presence == Presence::card;
    // A header that fails with an input/output error does not show that the card was changed, so
    // the mount is kept.
    if (same && seen.header_state != HeaderState::io_error) {
        const bool formatted = seen.header_state == HeaderState::ok;
        // A card formatted or changed since the mount differs in its formatted state or its stamp;
        // stamps count only when both sides have a header.
        same = formatted == s.formatted && (!formatted || seen.header.stamp == s.header.stamp);
    }
    if (same) return true;
    // The mount ends before the callback runs, so the callback sees an unmounted slot and a mount
    // it makes is not undone here.
    const CARDCallback detach = s.detach;
    s.mounted = false;
    s.detach = nullptr;
    if (detach) detach(chan, CARD_RESULT_NOCARD);
    return false;
}

s32 usable(s32 chan) {
    if (!mounted_card_still_in(chan)) return CARD_RESULT_NOCARD;
    return slot(chan).status;
}

size_t max_file_bytes(const Header& h) {
    return kEntrySize + size_t(h.user_sectors()) * h.sector_size;
}

// The header's sector size must not be zero, since the entry's length is divided by it. *entry is
// written only on success, but *bytes may be filled even when the result is broken.
s32 load_named(s32 chan, const std::string& host_name, Entry* entry, std::string* bytes) {
    const Header& h = slot(chan).header;
    switch (read_slot_file(chan, host_name, max_file_bytes(h), bytes)) {
    case FileRead::missing:
        return CARD_RESULT_NOFILE;
    case FileRead::io_error:
        return CARD_RESULT_IOERROR;
    case FileRead::too_long:
        return CARD_RESULT_BROKEN;
    case FileRead::ok:
        break;
    }
    Entry e;
    const std::span<const u8> view(reinterpret_cast<const u8*>(bytes->data()), bytes->size());
    // A file copied or renamed by hand under another name is not the file it says it is.
    if (!read_entry(view, &e, true) || e.length % h.sector_size != 0 ||
        host_file_name(e.game, e.company, e.name) != host_name)
        return CARD_RESULT_BROKEN;
    *entry = std::move(e);
    return CARD_RESULT_READY;
}

s32 load_numbered(s32 chan, s32 fileNo, std::string* host_name, Entry* entry, std::string* bytes) {
    Slot& s = slot(chan);
    std::string& known = s.names[size_t(fileNo)];
    if (!known.empty()) {
        const s32 r = load_named(chan, known, entry, bytes);
        // A remembered file that is missing or broken ends the search with that result; only a
        // changed entry number leads to the scan.
        if (r != CARD_RESULT_READY) return r;
        if (entry->number == u32(fileNo)) {
            *host_name = known;
            return CARD_RESULT_READY;
        }
        known.clear();
    }
    for (const std::string& name : list_card_files(chan)) {
        std::string head;
        Entry e;
        // The search reads just the head of each file; the one that matches is then loaded whole.
        if (read_slot_file_head(chan, name, kEntrySize, &head) != FileRead::ok ||
            !read_entry({reinterpret_cast<const u8*>(head.data()), head.size()}, &e, false) ||
            e.number != u32(fileNo))
            continue;
        const s32 r = load_named(chan, name, entry, bytes);
        // The name is remembered only after the full check passes, but *host_name is set for a
        // broken file too.
        if (r == CARD_RESULT_READY) known = name;
        *host_name = name;
        return r;
    }
    return CARD_RESULT_NOFILE;
}

s32 verify_files(s32 chan) {
    for (const std::string& name : list_card_files(chan)) {
        Entry entry;
        std::string bytes;
        const s32 r = load_named(chan, name, &entry, &bytes);
        // A file that went away between the listing and the load is not damage.
        if (r != CARD_RESULT_READY && r != CARD_RESULT_NOFILE) return CARD_RESULT_BROKEN;
    }
    return CARD_RESULT_READY;
}

u32 card_sectors_used(s32 chan, const Header& h) {
    u32 used = 0;
    for (const std::string& name : list_card_files(chan)) {
        u64 size = 0;
        if (!slot_file_size(chan, name, &size)) continue;
        const u64 data = size > kEntrySize ? size - kEntrySize : 0;
        // Rounds up, with at least one sector per file: with 8192-byte sectors, 8192 data bytes
        // take 1, 8193 take 2 and an empty file still takes 1.
        const u64 sectors = data == 0 ? 1 : (data + h.sector_size - 1) / h.sector_size;
        used += u32(std::min<u64>(sectors, h.user_sectors()));
    }
    return used;
}

u32 card_files_used(s32 chan) {
    return u32(list_card_files(chan).size());
}

void test_inject(s32 chan, Call call, s32 result, u32 times) {
    if (!valid_chan(chan) || call >= Call::count_) return;
    g_injections[chan][size_t(call)].push_back({result, times});
}

void test_set_sector_size(s32 chan, s32 bytes) {
    if (valid_chan(chan)) g_slots[chan].sector_size = bytes;
}

void test_reset() {
    for (s32 chan = 0; chan < CARD_NUM_SLOTS; ++chan) {
        // Mounts are dropped here without calling their detach callbacks.
        g_slots[chan] = Slot{};
        for (auto& queue : g_injections[chan])
            queue.clear();
    }
    set_before_rename_hook(nullptr);
}

} // namespace card
