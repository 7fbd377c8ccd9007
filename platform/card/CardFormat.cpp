/*
 * Turns card headers and file entries into fixed little-endian bytes and back, and makes the host
 * file names. The writers lay down the fields and then a CRC over the bytes before it; the readers
 * check magic, version and CRC and fill the output only when every test passes. Apart from that
 * CRC, a field's place comes from the order of the cursor calls, so a writer and its reader must
 * be changed together.
 */
#include "platform/card/CardFormat.h"

#include "platform/os/ByteCursor.h"

#include <array>
#include <cstring>
#include <ctime>

namespace card {
namespace {

constexpr char kHeaderMagic[8] = {'V', 'S', 'C', 'A', 'R', 'D', 'H', 0};
constexpr char kEntryMagic[8] = {'V', 'S', 'C', 'A', 'R', 'D', 'F', 0};
constexpr u32 kVersion = 1;
constexpr u32 kNameOffset = 16;
constexpr u32 kEntryCrcOffset = 124;
constexpr u32 kHeaderCrcOffset = 60;

// Entry i is what eight shift steps make of byte i, lowest bit first. For i = 128, seven shifts
// give 1 and the eighth gives 0xEDB88320.
constexpr std::array<u32, 256> make_crc_table() {
    std::array<u32, 256> t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<u32, 256> kCrcTable = make_crc_table();

bool valid_size(u32 mbits, u32 sector) {
    const bool mbits_ok =
        mbits == 4 || mbits == 8 || mbits == 16 || mbits == 32 || mbits == 64 || mbits == 128;
    const bool sector_ok = sector == 8192 || sector == 16384 || sector == 32768;
    // sector_ok is tested before the division, so a sector size of 0 never divides. The smallest
    // card, 4 Mbit with 32768-byte sectors, has 524288 / 32768 = 16 sectors, more than the 5 kept
    // back, so user_sectors() cannot wrap below zero.
    return mbits_ok && sector_ok && u64(mbits) * 1024 * 1024 / 8 / sector > kSystemBlocks;
}

void escape_into(std::string* out, const u8* bytes, size_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
        const u8 c = bytes[i];
        // '%' and '-' are not plain, so different names cannot give the same text, and the '-'
        // between the parts stays unmistakable.
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (plain) {
            out->push_back(char(c));
        } else {
            out->push_back('%');
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        }
    }
}

} // namespace

u32 crc32(std::span<const u8> bytes, u32 crc) {
    // Inverting on the way in undoes the inversion on the way out, so an earlier result passed as
    // crc carries on over more bytes.
    crc = ~crc;
    for (const u8 b : bytes)
        crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void write_header(const Header& h, u8 out[kHeaderSize]) {
    // The CRC also covers the gap after the last field, so those bytes must have a fixed value.
    std::memset(out, 0, kHeaderSize);
    os::ByteWriter w(out, kHeaderSize);
    w.bytes(kHeaderMagic, 8);
    w.le32(kVersion);
    w.le32(h.size_mbits);
    w.le32(h.sector_size);
    w.le32(h.encoding);
    w.le64(h.stamp);
    w.le32(h.time);
    w.seek(kHeaderCrcOffset);
    w.le32(crc32({out, kHeaderCrcOffset}));
}

bool read_header(std::span<const u8> bytes, Header* out) {
    if (bytes.size() != kHeaderSize) return false;
    os::ByteReader r(bytes);
    char magic[8];
    r.bytes(magic, 8);
    const u32 version = r.le32();
    Header h;
    h.size_mbits = r.le32();
    h.sector_size = r.le32();
    h.encoding = r.le32();
    h.stamp = r.le64();
    h.time = r.le32();
    r.seek(kHeaderCrcOffset);
    const u32 crc = r.le32();
    if (!r.ok() || std::memcmp(magic, kHeaderMagic, 8) != 0 || version != kVersion ||
        crc != crc32(bytes.first(kHeaderCrcOffset)) || !valid_size(h.size_mbits, h.sector_size))
        return false;
    *out = h;
    return true;
}

std::string write_file(const Entry& e, std::span<const u8> data) {
    std::string file(kEntrySize + data.size(), '\0');
    u8* p = reinterpret_cast<u8*>(file.data());
    os::ByteWriter w(p, kEntrySize);
    w.bytes(kEntryMagic, 8);
    w.le32(kVersion);
    w.le32(e.number);
    u8 name[32] = {};
    std::memcpy(name, e.name.data(), std::min<size_t>(e.name.size(), sizeof name));
    w.bytes(name, sizeof name);
    w.bytes(e.game, 4);
    w.bytes(e.company, 2);
    w.u8(e.attributes);
    w.u8(e.banner_format);
    w.le32(e.time);
    w.le32(e.icon_addr);
    w.le16(e.icon_format);
    w.le16(e.icon_speed);
    w.le32(e.comment_addr);
    // Length and CRC come from data, not from e.length, so the entry agrees with what follows it.
    w.le32(u32(data.size()));
    w.le32(crc32(data));
    w.seek(kEntryCrcOffset);
    w.le32(crc32({p, kEntryCrcOffset}));
    if (!data.empty()) std::memcpy(p + kEntrySize, data.data(), data.size());
    return file;
}

// Without with_data the first 128 bytes are enough; the length is then the entry's own word, not
// compared with the file's size.
bool read_entry(std::span<const u8> bytes, Entry* out, bool with_data) {
    if (bytes.size() < kEntrySize) return false;
    os::ByteReader r(bytes.first(kEntrySize));
    char magic[8];
    r.bytes(magic, 8);
    const u32 version = r.le32();
    Entry e;
    e.number = r.le32();
    char name[32];
    r.bytes(name, sizeof name);
    r.bytes(e.game, 4);
    r.bytes(e.company, 2);
    e.attributes = r.u8();
    e.banner_format = r.u8();
    e.time = r.le32();
    e.icon_addr = r.le32();
    e.icon_format = r.le16();
    e.icon_speed = r.le16();
    e.comment_addr = r.le32();
    e.length = r.le32();
    const u32 data_crc = r.le32();
    r.seek(kEntryCrcOffset);
    const u32 crc = r.le32();
    if (!r.ok() || std::memcmp(magic, kEntryMagic, 8) != 0 || version != kVersion ||
        crc != crc32(bytes.first(kEntryCrcOffset)) || e.number >= 127)
        return false;
    // A 32-byte name fills its field and has no zero after it, so the search has to stop at 32.
    e.name.assign(name, strnlen(name, sizeof name));
    if (e.name.empty()) return false;
    if (with_data &&
        (bytes.size() - kEntrySize != e.length || crc32(bytes.subspan(kEntrySize)) != data_crc))
        return false;
    *out = std::move(e);
    return true;
}

// Codes VRSS and PC with the name "save 1" give "VRSS-PC-save%201.file". With every byte escaped,
// the longest result is 12 + 1 + 6 + 1 + 96 + 5 = 121 characters.
std::string host_file_name(const u8 game[4], const u8 company[2], std::string_view name) {
    if (name.empty() || name.size() > 32) return {};
    std::string out;
    escape_into(&out, game, 4);
    out.push_back('-');
    escape_into(&out, company, 2);
    out.push_back('-');
    escape_into(&out, reinterpret_cast<const u8*>(name.data()), name.size());
    out += kFileSuffix;
    return out;
}

u32 card_time_now() {
    constexpr std::time_t kEpoch2000 = 946684800;
    const std::time_t now = std::time(nullptr);
    // A host clock set before 2000 gives 0 instead of a wrapped number.
    return now > kEpoch2000 ? u32(now - kEpoch2000) : 0;
}

} // namespace card
