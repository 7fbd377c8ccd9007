/*
 * Puts a slot's state into words and writes a formatted card into a folder. describe_slot takes
 * one look at the slot and narrows it down: presence first, then the header's state, and sizes and
 * free blocks only for a good header. format_folder works on a plain folder path, so it needs
 * neither a root nor a slot number.
 */
#include "platform/card/CardHost.h"

#include "platform/card/CardSlots.h"

#include <system_error>
#include <filesystem>

namespace card {

std::string describe_slot(s32 chan) {
    if (!valid_chan(chan)) return "no such slot";
    const Seen seen = look(chan);
    switch (seen.presence) {
    case Presence::none:
        return "no card";
    case Presence::other_device:
        return "a device that is not a memory card";
    case Presence::card:
        break;
    }
    switch (seen.header_state) {
    case HeaderState::missing:
        return "an unformatted card";
    case HeaderState::damaged:
        return "a card with a damaged system area";
    case HeaderState::io_error:
        return "a card that cannot be read";
    case HeaderState::ok:
        break;
    }
    const Header& h = seen.header;
    const u32 used = card_sectors_used(chan, h);
    // The subtraction is unsigned and would wrap if the files took more than the card holds: 60
    // used of 59 gives 0 free.
    const u32 free = used < h.user_sectors() ? h.user_sectors() - used : 0;
    return "a card of " + std::to_string(h.size_mbits) + " Mbit, " + std::to_string(h.sector_size) +
           "-byte sectors, " + std::to_string(free) + " of " + std::to_string(h.user_sectors()) +
           " blocks free" +
           (h.encoding != kConsoleEncoding ? ", formatted for another market" : "");
}

bool format_folder(const std::string& dir, u32 size_mbits, u32 sector_size, u32 encoding) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The error from making the folder is not looked at; what counts is whether a folder is there
    // afterwards.
    if (!std::filesystem::is_directory(dir, ec)) return false;
    u8 bytes[kHeaderSize];
    write_header(new_header(size_mbits, sector_size, encoding), bytes);
    return replace_file_in(dir, kHeaderName, {reinterpret_cast<const char*>(bytes), sizeof bytes});
}

} // namespace card
