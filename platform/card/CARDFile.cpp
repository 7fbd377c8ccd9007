// The files of a mounted card: open, create, read, write, close and delete.
#include "platform/card/CARD.h"
#include "platform/card/CardFolder.h"
#include "platform/card/CardSlots.h"

#include <cstring>
#include <string_view>

namespace {

using card::Call;
using card::starts;

// The host name of one of this game's files: ready, or the name's own result.
s32 host_name_of(const char* fileName, std::string* out) {
    // Looking one byte past the limit tells a 32-byte name, which is accepted, from a longer one:
    // a 33-byte and a 50-byte name both give 33.
    const size_t n = strnlen(fileName, CARD_FILENAME_MAX + 1);
    if (n > CARD_FILENAME_MAX) return CARD_RESULT_NAMETOOLONG;
    if (n == 0) return CARD_RESULT_NOFILE;
    *out = card::host_file_name(card::kGameCode, card::kCompanyCode, std::string_view(fileName, n));
    return CARD_RESULT_READY;
}

// Checks only the fields themselves, so that the channel and number can be used to look things up;
// whether the mount is still the same one is left to open_file_usable.
bool is_open(const CARDFileInfo* fileInfo) {
    return fileInfo && card::valid_chan(fileInfo->chan) && fileInfo->fileNo >= 0 &&
           fileInfo->fileNo < s32(CARD_MAX_FILE);
}

// The common start of the calls on an open file (after is_open and the seam): ready, or the
// result to give.
s32 open_file_usable(const CARDFileInfo* fileInfo) {
    const card::Slot& s = card::slot(fileInfo->chan);
    // A remount gives the slot a new mount id, so a file opened under mount 3 answers no card once
    // the slot is at mount 4, even with the same card in it.
    if (!s.mounted || s.mount_id != fileInfo->mount) return CARD_RESULT_NOCARD;
    return card::usable(fileInfo->chan);
}

// The file is its entry followed by its data. The result points into `bytes`, which must outlive
// it and hold at least the entry.
std::span<const u8> data_of(const std::string& bytes) {
    return {reinterpret_cast<const u8*>(bytes.data()) + card::kEntrySize,
            bytes.size() - card::kEntrySize};
}

// The checks a read and a write share, then the open file whole: `length` bytes at `offset`
// lie inside it when this returns ready.
s32 load_span(const CARDFileInfo* fileInfo, Call call, const void* buffer, s32 length, s32 offset,
              std::string* name, card::Entry* entry, std::string* bytes) {
    s32 result = CARD_RESULT_READY;
    if (!is_open(fileInfo)) return CARD_RESULT_FATAL_ERROR;
    if (!starts(fileInfo->chan, call, &result)) return result;
    if ((result = open_file_usable(fileInfo)) != CARD_RESULT_READY) return result;
    // Negative values must go before the unsigned sum below: offset -1 with length 1 would wrap to
    // 0 and pass.
    if (!buffer || length < 0 || offset < 0) return CARD_RESULT_FATAL_ERROR;
    result = card::load_numbered(fileInfo->chan, fileInfo->fileNo, name, entry, bytes);
    if (result != CARD_RESULT_READY) return result;
    // Summed in 64 bits, so two large values cannot overflow. In an 8192-byte file, offset 7680
    // with length 512 just fits; offset 7681 does not.
    if (u64(offset) + u64(length) > entry->length) return CARD_RESULT_LIMIT;
    return CARD_RESULT_READY;
}

} // namespace

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::open, &result)) return result;
    if (!fileName || !fileInfo) return CARD_RESULT_FATAL_ERROR;
    if ((result = card::usable(chan)) != CARD_RESULT_READY) return result;
    std::string name;
    if ((result = host_name_of(fileName, &name)) != CARD_RESULT_READY) return result;
    card::Entry entry;
    std::string bytes;
    if ((result = card::load_named(chan, name, &entry, &bytes)) != CARD_RESULT_READY) return result;
    card::Slot& s = card::slot(chan);
    // Ties the entry number to the host file, since the file info keeps the number but not the
    // name. CARDDelete clears it again.
    s.names[entry.number] = name;
    *fileInfo = CARDFileInfo{chan, s32(entry.number), s.mount_id};
    return CARD_RESULT_READY;
}

s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::create, &result)) return result;
    if (!fileName || !fileInfo) return CARD_RESULT_FATAL_ERROR;
    if ((result = card::usable(chan)) != CARD_RESULT_READY) return result;
    card::Slot& s = card::slot(chan);
    const card::Header& h = s.header;
    if (size == 0 || size % h.sector_size != 0) return CARD_RESULT_FATAL_ERROR;
    std::string name;
    if ((result = host_name_of(fileName, &name)) != CARD_RESULT_READY) return result;
    u64 existing = 0;
    // Asked of the host file, not its contents, so a damaged file also blocks its name until it is
    // deleted.
    if (card::slot_file_size(chan, name, &existing)) return CARD_RESULT_EXIST;

    // Entry numbers in use, as far as the entries can be read.
    bool taken[CARD_MAX_FILE] = {};
    const std::vector<std::string> files = card::list_card_files(chan);
    for (const std::string& other : files) {
        std::string head;
        card::Entry e;
        if (card::read_slot_file_head(chan, other, card::kEntrySize, &head) == card::FileRead::ok &&
            card::read_entry({reinterpret_cast<const u8*>(head.data()), head.size()}, &e, false))
            taken[e.number] = true;
    }
    u32 number = 0;
    while (number < CARD_MAX_FILE && taken[number])
        ++number;
    // Files whose entry cannot be read mark no number but still take a place in the directory, so
    // the file count is tested as well.
    if (files.size() >= CARD_MAX_FILE || number == CARD_MAX_FILE) return CARD_RESULT_NOENT;
    const u32 used = card::card_sectors_used(chan, h);
    // The min stops the subtraction from wrapping when more is used than the card holds: 70 used
    // of 59 leaves 0 free, and every size is refused.
    if (size / h.sector_size > h.user_sectors() - std::min(used, h.user_sectors()))
        return CARD_RESULT_INSSPACE;

    card::Entry entry;
    entry.number = number;
    entry.name.assign(fileName, strnlen(fileName, CARD_FILENAME_MAX));
    std::memcpy(entry.game, card::kGameCode, 4);
    std::memcpy(entry.company, card::kCompanyCode, 2);
    entry.time = card::card_time_now();
    entry.length = size;
    const std::vector<u8> zeros(size, 0);
    if (!card::replace_slot_file(chan, name, card::write_file(entry, zeros)))
        return CARD_RESULT_IOERROR;
    // Reached only once the file is written, so a failed create leaves neither a remembered name
    // nor a changed file info.
    s.names[number] = name;
    *fileInfo = CARDFileInfo{chan, s32(number), s.mount_id};
    return CARD_RESULT_READY;
}

s32 CARDClose(CARDFileInfo* fileInfo) {
    s32 result = CARD_RESULT_READY;
    if (!is_open(fileInfo)) return CARD_RESULT_FATAL_ERROR;
    if (!starts(fileInfo->chan, Call::close, &result)) return result;
    // Must run before the channel is cleared. Only no card is passed on; other errors still close
    // as ready, since every write was finished in its own call.
    result = open_file_usable(fileInfo);
    fileInfo->chan = -1;
    fileInfo->fileNo = -1;
    return result == CARD_RESULT_NOCARD ? result : CARD_RESULT_READY;
}

s32 CARDRead(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset) {
    std::string name, bytes;
    card::Entry entry;
    const s32 result =
        load_span(fileInfo, Call::read, buffer, length, offset, &name, &entry, &bytes);
    if (result != CARD_RESULT_READY) return result;
    std::memcpy(buffer, bytes.data() + card::kEntrySize + offset, size_t(length));
    return CARD_RESULT_READY;
}

s32 CARDWrite(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset) {
    std::string name, bytes;
    card::Entry entry;
    const s32 result =
        load_span(fileInfo, Call::write, buffer, length, offset, &name, &entry, &bytes);
    if (result != CARD_RESULT_READY) return result;
    // The whole file is patched in memory and then replaced. Number, name and length stay as
    // loaded, so a write never grows the file.
    std::memcpy(bytes.data() + card::kEntrySize + offset, buffer, size_t(length));
    entry.time = card::card_time_now();
    if (!card::replace_slot_file(fileInfo->chan, name, card::write_file(entry, data_of(bytes))))
        return CARD_RESULT_IOERROR;
    return CARD_RESULT_READY;
}

s32 CARDDelete(s32 chan, const char* fileName) {
    s32 result = CARD_RESULT_READY;
    if (!starts(chan, Call::erase, &result)) return result;
    if (!fileName) return CARD_RESULT_FATAL_ERROR;
    if ((result = card::usable(chan)) != CARD_RESULT_READY) return result;
    std::string name;
    if ((result = host_name_of(fileName, &name)) != CARD_RESULT_READY) return result;
    u64 size = 0;
    // A damaged file is deleted too: that is how a card is rid of it.
    if (!card::slot_file_size(chan, name, &size)) return CARD_RESULT_NOFILE;
    if (!card::remove_slot_file(chan, name)) return CARD_RESULT_IOERROR;
    // No entry was loaded, so its number is unknown and the whole table is searched. A name left
    // behind would tie the number to a file that is gone.
    for (std::string& known : card::slot(chan).names)
        if (known == name) known.clear();
    return CARD_RESULT_READY;
}
