#pragma once
// The bank data file (".gsb") as it lies on the disc, and the one check of it that the loader
// and the content tools share, so that what the writer makes and what the loader takes agree.
//
// Every word is big-endian; offsets count from the start of the file unless said.
//   32 flags (0x2 the bank has a sample file), 40/44/48 the kit's project, pool and sample
//   directory blocks, 52 the kit group (low 16 bits), 56 the sample table (12-byte records
//   {flags, effect or stream record number, second effect}), 60 the stream table (52-byte
//   records) or 0, 64/68 the sound-number count and the entry map (s16 each, -1 for none),
//   72/76 the entry count and the entries (40 bytes; +32 the event program and +36 a second
//   offset, both from the start of the entries), 80/84 the name buckets and the name table
//   (bucket words and 8-byte nodes {next, data}, offsets from the start of the name table).
//   36, 88, 92 and 96 belong to the bank in memory and are not read.
// The file gives no counts for the sample and stream tables: each runs to the next table or
// block that starts after it, or to the end of the file (a table at offset 0 holds nothing).
#include "platform/os/OSTypes.h"

inline constexpr u32 VORQ_BANK_HEADER_BYTES = 100;
inline constexpr u32 VORQ_BANK_SAMPLE_BYTES = 12;
inline constexpr u32 VORQ_BANK_STREAM_BYTES = 52;
inline constexpr u32 VORQ_BANK_ENTRY_BYTES = 40;
inline constexpr u32 VORQ_BANK_EVENT_BYTES = 24;
inline constexpr u32 VORQ_BANK_NODE_BYTES = 8;
inline constexpr u32 VORQ_BANK_HAS_SAMPLES = 0x2;
inline constexpr u32 VORQ_BANK_GROUP_PUSHED = 0x1;

// Header word positions.
enum : u32 {
    VORQ_BANK_AT_FLAGS = 32,
    VORQ_BANK_AT_PROJECT = 40,
    VORQ_BANK_AT_POOL = 44,
    VORQ_BANK_AT_DIRECTORY = 48,
    VORQ_BANK_AT_GROUP = 52,
    VORQ_BANK_AT_SAMPLES = 56,
    VORQ_BANK_AT_STREAMS = 60,
    VORQ_BANK_AT_NUMBERS = 64,
    VORQ_BANK_AT_MAP = 68,
    VORQ_BANK_AT_ENTRY_COUNT = 72,
    VORQ_BANK_AT_ENTRIES = 76,
    VORQ_BANK_AT_BUCKETS = 80,
    VORQ_BANK_AT_NAMES = 84,
};

// Event kinds.
enum : u16 {
    VORQ_EV_NOTHING = 0,
    VORQ_EV_SAMPLE = 1,
    VORQ_EV_RAMP = 2,
    VORQ_EV_NOTHING3 = 3,
    VORQ_EV_SOUND = 4,
    VORQ_EV_LOOP = 5,
    VORQ_EV_LOOP_END = 6,
    VORQ_EV_END = 7,
    VORQ_EV_STOP_SAMPLE = 8,
};
// Flags in the last byte of an event's parameter word.
inline constexpr u32 VORQ_EV_DUCKABLE = 0x80;    // kind 1
inline constexpr u32 VORQ_EV_RAMP_DUCK = 0x80;   // kind 2
inline constexpr u32 VORQ_EV_RAMP_MASTER = 0x40; // kind 2

// Big-endian words at a position the caller has checked.
inline u32 vorqBe32(const u8* b, u32 at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | u32(b[at + 3]);
}
inline u16 vorqBe16(const u8* b, u32 at) {
    return u16(b[at] << 8 | b[at + 1]);
}

// Where the parts of a checked bank lie, and how many records each holds.
struct vorqBankFileLayout {
    u32 flags;
    u16 group;
    u32 project, pool, directory; // 0 unless the bank has a sample file
    u32 sampleTable, sampleCount;
    u32 streamTable, streamCount;
    u32 numberCount, entryMap;
    u32 entryCount, entryTable;
    u32 bucketCount, nameTable, nodeCount;
    u32 eventCount; // over every entry's program
};

// Null when the bytes hold a whole bank (every offset, count, block size, map value, program,
// index and name chain inside the file); else the first fault, in words.
const char* vorqBankFileCheck(const u8* bytes, u32 size, vorqBankFileLayout* out);
// The same for a sample file: its block fits the bytes read.
const char* vorqBankSamplesCheck(const u8* bytes, u32 size);
// Events of entry `entry`'s program up to and with its end (the bank checked).
u32 vorqBankFileProgramLength(const u8* bytes, u32 size, const vorqBankFileLayout& layout, u32 entry);
