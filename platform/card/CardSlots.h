#pragma once
// The library's own state per slot: the mount and the card it was made on, and the injected
// results of the test seam.
#include "platform/card/CARD.h"
#include "platform/card/CardFormat.h"
#include "platform/card/CardHost.h"

#include <array>
#include <string>

namespace card {

struct Slot {
    bool mounted = false;
    u32 mount_id = 0;               // changes at every mount, so older file infos are refused
    s32 status = CARD_RESULT_READY; // of the mounted card: ready, broken or encoding
    CARDCallback detach = nullptr;
    bool formatted = false; // the card had an intact header at the mount (or was formatted)
    Header header;          // when formatted
    s32 sector_size = 0;    // injected (0: none)
    // Host names of the files opened or created under this mount, by entry number.
    std::array<std::string, CARD_MAX_FILE> names;
};

bool valid_chan(s32 chan);
Slot& slot(s32 chan);

// True when an injected result stands for this call; it is then in *result.
bool take_injected(s32 chan, Call call, s32* result);
// The start of every call on a slot: false, with the result to give, for a bad slot or an
// injected result.
bool starts(s32 chan, Call call, s32* result);

// A header for a card formatted now, with a stamp of its own.
Header new_header(u32 size_mbits, u32 sector_size, u32 encoding);

// The card in the slot at the moment: its presence and, for a card, its header.
struct Seen {
    Presence presence = Presence::none;
    HeaderState header_state = HeaderState::missing;
    Header header;
};
Seen look(s32 chan);

// For a mounted slot: whether the card mounted is still the one in the slot. When it is not,
// the slot is detached (the callback runs) and the answer is no.
bool mounted_card_still_in(s32 chan);

// The common opening of the calls on a mounted card: ready when the card can be used, else
// the result to give (no card, or the mount's broken or encoding).
s32 usable(s32 chan);

// A card file of the mounted card by entry number (any game's), read whole and checked:
// ready, no file, broken (damaged or cut short) or an input/output error.
s32 load_numbered(s32 chan, s32 fileNo, std::string* host_name, Entry* entry, std::string* bytes);
// The same by host name.
s32 load_named(s32 chan, const std::string& host_name, Entry* entry, std::string* bytes);
// Ready when every card file in the folder holds together, else broken: a damaged file is a
// damaged directory, which only a format mends.
s32 verify_files(s32 chan);
// The largest file a card can hold, entry and data.
size_t max_file_bytes(const Header& h);

u32 card_sectors_used(s32 chan, const Header& h);
u32 card_files_used(s32 chan);

} // namespace card
