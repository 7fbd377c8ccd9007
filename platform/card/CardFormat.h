#pragma once
// The bytes of a card on the PC. A card is a folder; a slot without a folder holds no card, a
// slot whose name is a file rather than a folder holds a device that is not a memory card.
//
//   card.header       written once, by a format; a folder without it is an unformatted card
//   <name>.file       one per card file: its directory entry, then its data
//   .tmp-*            a replacement being written (left only by a crash; removed at a mount)
//
// All numbers little-endian.
//
// card.header, 64 bytes:
//   0  8  magic "VSCARDH\0"
//   8  4  version (1)
//   12 4  size in megabits (4, 8, 16, 32, 64 or 128)
//   16 4  sector size in bytes (8192, 16384 or 32768)
//   20 4  encoding: 0 this console's market, 1 another market's
//   24 8  format stamp: tells one formatted card from another
//   32 4  format time, seconds since 2000-01-01
//   36 24 zero
//   60 4  CRC-32 of bytes 0..59
//
// <name>.file: a 128-byte entry, then exactly `length` bytes of data:
//   0  8  magic "VSCARDF\0"
//   8  4  version (1)
//   12 4  directory entry number, 0..126
//   16 32 file name, zero-padded
//   48 4  game code
//   52 2  company code
//   54 1  attributes
//   55 1  banner format and icon animation
//   56 4  time of the last change, seconds since 2000-01-01
//   60 4  icon address (0xFFFFFFFF: none)
//   64 2  icon formats, 2 bits per icon
//   66 2  icon speeds, 2 bits per icon
//   68 4  comment address (0xFFFFFFFF: none)
//   72 4  length of the data, whole sectors
//   76 4  CRC-32 of the data
//   80 44 zero
//   124 4 CRC-32 of bytes 0..123
// The host file name is made from the game code, the company code and the file name, each byte
// outside [A-Za-z0-9_] written as %XX, joined by '-', with ".file" after: no name from the game
// can leave the card's folder or clash with the header or a temporary file.
#include "platform/os/OSTypes.h"

#include <span>
#include <string>
#include <string_view>

namespace card {

inline constexpr const char* kHeaderName = "card.header";
inline constexpr const char* kFileSuffix = ".file";
inline constexpr const char* kTempPrefix = ".tmp-";
inline constexpr u32 kHeaderSize = 64;
inline constexpr u32 kEntrySize = 128;
inline constexpr u32 kSystemBlocks = 5; // sectors of a card that hold no file data
inline constexpr u32 kConsoleEncoding = 0;
inline constexpr u32 kDefaultSizeMbits = 4; // 64 sectors of 8 KB: 59 for files
inline constexpr u32 kDefaultSectorSize = 8192;
// The codes files of this game carry; it sees only files with them.
inline constexpr u8 kGameCode[4] = {'V', 'R', 'S', 'S'};
inline constexpr u8 kCompanyCode[2] = {'P', 'C'};

struct Header {
    u32 size_mbits = kDefaultSizeMbits;
    u32 sector_size = kDefaultSectorSize;
    u32 encoding = kConsoleEncoding;
    u64 stamp = 0;
    u32 time = 0;

    u32 total_sectors() const { return u32(u64(size_mbits) * 1024 * 1024 / 8 / sector_size); }
    u32 user_sectors() const { return total_sectors() - kSystemBlocks; }
};

struct Entry {
    u32 number = 0;
    std::string name; // 1..32 bytes
    u8 game[4] = {};
    u8 company[2] = {};
    u8 attributes = 0;
    u8 banner_format = 0;
    u32 time = 0;
    u32 icon_addr = 0xFFFFFFFFu;
    u16 icon_format = 0;
    u16 icon_speed = 0;
    u32 comment_addr = 0xFFFFFFFFu;
    u32 length = 0;
};

u32 crc32(std::span<const u8> bytes, u32 crc = 0);

void write_header(const Header& h, u8 out[kHeaderSize]);
// False for anything but a whole, intact header of a size and sector size a card can have.
bool read_header(std::span<const u8> bytes, Header* out);

// The whole host file: entry then data.
std::string write_file(const Entry& e, std::span<const u8> data);
// False unless the entry is intact (and when data is given, the file is exactly entry plus
// length bytes with the data's CRC matching); the data then starts at kEntrySize.
bool read_entry(std::span<const u8> bytes, Entry* out, bool with_data);

// The host file name of a card file; "" for a name the card cannot hold (empty or too long).
std::string host_file_name(const u8 game[4], const u8 company[2], std::string_view name);

// Seconds since 2000-01-01 now, as card times are kept.
u32 card_time_now();

} // namespace card
