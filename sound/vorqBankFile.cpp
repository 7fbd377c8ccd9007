/*
 * Checks a bank image before sound/vorqBank.cpp turns it into tables, and records in a layout
 * where its parts lie and how many records they hold. The header offsets are read first, then
 * samples, entry map, event programs and name chains are checked, each against counts found before
 * it. A check returns null for a good file or a fixed text naming the fault. The bank's own fields
 * are big-endian, while the size inside a kit block is read as little-endian.
 */
#include "sound/vorqBankFile.h"

#include <algorithm>

#include "sound/vorqBank.h"

namespace {

u32 le32_at(const u8* b, u32 at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// `count` records of `bytes` each starting at `at` lie inside the file.
bool fits(u32 size, u32 at, u64 count, u32 bytes) {
    // Worked in 64 bits, because an offset of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits
    // and seem to fit.
    return u64(at) + count * bytes <= size;
}

// The kit's block at `at`: its header and its own stated size inside the file.
const char* kit_block(const u8* b, u32 size, u32 at, const char* what) {
    // The first 8 bytes must lie inside the file before the size at offset 4 can be read.
    if (at < VORQ_BANK_HEADER_BYTES || !fits(size, at, 1, 8)) return what;
    const u32 stated = le32_at(b, at + 4);
    // The stated size includes those 8 bytes, so less than 8 is impossible.
    if (stated < 8 || !fits(size, at, 1, stated)) return what;
    return nullptr;
}

// Records of `bytes` from `at` up to the next part of the file that starts after it.
u32 records_to_next(const vorqBankFileLayout& l, u32 size, u32 at, u32 bytes) {
    u32 end = size;
    // Absent parts have offset 0 and are never above `at`. Offsets past the end change nothing,
    // since `end` starts at the file size.
    for (u32 o : {l.project, l.pool, l.directory, l.sampleTable, l.streamTable, l.entryMap,
                  l.entryTable, l.nameTable})
        if (o > at) end = std::min(end, o);
    return (end - at) / bytes;
}

// Walks a program: its length with the end, or 0 when it runs out of the file first.
u32 program_length(const u8* b, u32 size, u32 start) {
    for (u32 n = 0;; ++n) {
        const u64 at = u64(start) + u64(n) * VORQ_BANK_EVENT_BYTES;
        // The whole event must fit before its kind is read, so a program without an end stops at
        // the file's edge.
        if (at + VORQ_BANK_EVENT_BYTES > size) return 0;
        if (vorqBe16(b, u32(at)) == VORQ_EV_END) return n + 1;
    }
}

u32 program_start(const u8* b, const vorqBankFileLayout& l, u32 entry) {
    return vorqBe32(b, l.entryTable + entry * VORQ_BANK_ENTRY_BYTES + 32);
}

const char* check_program(const u8* b, u32 size, const vorqBankFileLayout& l, u32 entry, u32* events) {
    const u32 at = l.entryTable + entry * VORQ_BANK_ENTRY_BYTES;
    const u64 start = u64(l.entryTable) + program_start(b, l, entry);
    // The second offset may point exactly at the end of the file, whereas a program must start
    // before it.
    if (u64(l.entryTable) + vorqBe32(b, at + 36) > size) return "an entry's second offset is past the end";
    if (start >= size) return "an event program starts past the end";
    const u32 n = program_length(b, size, u32(start));
    if (n == 0) return "an event program has no end";
    for (u32 i = 0; i < n; ++i) {
        const u32 e = u32(start) + i * VORQ_BANK_EVENT_BYTES;
        const u16 kind = vorqBe16(b, e);
        const u16 index = vorqBe16(b, e + 2);
        // The low byte of a big-endian word is the last byte of the field.
        const u32 flags = vorqBe32(b, e + 8) & 0xFF;
        if ((kind == VORQ_EV_SAMPLE || kind == VORQ_EV_STOP_SAMPLE) && index >= l.sampleCount)
            return "an event names a sample that is not there";
        if (kind == VORQ_EV_SOUND && index >= l.entryCount)
            return "an event names a sound entry that is not there";
        // The index is checked as an event number only when neither the duck nor the master flag
        // is set. In a program of 5 events, end included, 4 is the highest index allowed.
        if (kind == VORQ_EV_RAMP && !(flags & (VORQ_EV_RAMP_DUCK | VORQ_EV_RAMP_MASTER)) && index >= n)
            return "a ramp names an event outside its program";
    }
    *events = n;
    return nullptr;
}

// Every chain of the name table inside the file, no node visited twice over all the chains.
const char* check_names(const u8* b, u32 size, vorqBankFileLayout& l) {
    if (l.bucketCount == 0) return nullptr;
    if (l.nameTable < VORQ_BANK_HEADER_BYTES || !fits(size, l.nameTable, l.bucketCount, 4))
        return "the name table is past the end";
    // The most nodes that could lie side by side from the table to the file's end: 800 bytes of
    // 8-byte nodes allow 100. A circle passes that count sooner or later, which ends the walk
    // without marking nodes.
    const u32 most = (size - l.nameTable) / VORQ_BANK_NODE_BYTES;
    u32 nodes = 0;
    for (u32 i = 0; i < l.bucketCount; ++i)
        for (u32 off = vorqBe32(b, l.nameTable + i * 4); off; off = vorqBe32(b, l.nameTable + off)) {
            // Checked before the loop reads the node's link to the next one.
            if (u64(l.nameTable) + off + VORQ_BANK_NODE_BYTES > size)
                return "a name node is past the end";
            if (u64(l.nameTable) + vorqBe32(b, l.nameTable + off + 4) > size)
                return "a name is past the end";
            if (++nodes > most) return "a name chain runs in a circle";
        }
    l.nodeCount = nodes;
    return nullptr;
}

} // namespace

const char* vorqBankFileCheck(const u8* b, u32 size, vorqBankFileLayout* out) {
    // Filled locally and copied out only at the end, so a refused file leaves the caller's layout
    // untouched.
    vorqBankFileLayout l{};
    if (!b || size < VORQ_BANK_HEADER_BYTES) return "the file is shorter than a bank header";
    l.flags = vorqBe32(b, VORQ_BANK_AT_FLAGS);
    l.group = u16(vorqBe32(b, VORQ_BANK_AT_GROUP));
    // Without samples the three kit offsets stay 0 and are not checked.
    if (l.flags & VORQ_BANK_HAS_SAMPLES) {
        l.project = vorqBe32(b, VORQ_BANK_AT_PROJECT);
        l.pool = vorqBe32(b, VORQ_BANK_AT_POOL);
        l.directory = vorqBe32(b, VORQ_BANK_AT_DIRECTORY);
        if (const char* f = kit_block(b, size, l.project, "the kit's project block does not fit the file")) return f;
        if (const char* f = kit_block(b, size, l.pool, "the kit's pool block does not fit the file")) return f;
        if (const char* f = kit_block(b, size, l.directory, "the kit's sample directory does not fit the file")) return f;
    }
    l.sampleTable = vorqBe32(b, VORQ_BANK_AT_SAMPLES);
    l.streamTable = vorqBe32(b, VORQ_BANK_AT_STREAMS);
    l.numberCount = vorqBe32(b, VORQ_BANK_AT_NUMBERS);
    l.entryMap = vorqBe32(b, VORQ_BANK_AT_MAP);
    l.entryCount = vorqBe32(b, VORQ_BANK_AT_ENTRY_COUNT);
    l.entryTable = vorqBe32(b, VORQ_BANK_AT_ENTRIES);
    l.bucketCount = vorqBe32(b, VORQ_BANK_AT_BUCKETS);
    l.nameTable = vorqBe32(b, VORQ_BANK_AT_NAMES);

    // An offset of 0 means the file has no such table. One equal to the file size passes and holds
    // no records.
    if (l.sampleTable && (l.sampleTable < VORQ_BANK_HEADER_BYTES || l.sampleTable > size))
        return "the sample table is past the end";
    if (l.streamTable && (l.streamTable < VORQ_BANK_HEADER_BYTES || l.streamTable > size))
        return "the stream table is past the end";
    // These counts depend on where the other parts start, so the header offsets above must all be
    // read first.
    l.sampleCount = l.sampleTable ? records_to_next(l, size, l.sampleTable, VORQ_BANK_SAMPLE_BYTES) : 0;
    l.streamCount = l.streamTable ? records_to_next(l, size, l.streamTable, VORQ_BANK_STREAM_BYTES) : 0;
    for (u32 i = 0; i < l.sampleCount; ++i) {
        const u32 at = l.sampleTable + i * VORQ_BANK_SAMPLE_BYTES;
        const u32 flags = vorqBe32(b, at), fx = vorqBe32(b, at + 4), fx2 = vorqBe32(b, at + 8);
        if (flags & VORQ_SAMPLE_STREAMED) {
            // For a streamed sample fx is a stream record number, so the stream count has to be
            // known by now.
            if (fx >= l.streamCount) return "a sample names a stream record that is not there";
        } else if (fx > 0xFFFF || ((flags & VORQ_SAMPLE_PAIR) && fx2 > 0xFFFF)) {
            return "a sample names an effect number the kit cannot hold";
        }
    }

    // A count of 0 skips the offset check, because nothing is read through the map then.
    if (l.numberCount && (l.entryMap < VORQ_BANK_HEADER_BYTES || !fits(size, l.entryMap, l.numberCount, 2)))
        return "the entry map is past the end";
    if (l.entryCount && (l.entryTable < VORQ_BANK_HEADER_BYTES ||
                         !fits(size, l.entryTable, l.entryCount, VORQ_BANK_ENTRY_BYTES)))
        return "the sound entries are past the end";
    for (u32 i = 0; i < l.numberCount; ++i) {
        // Read as signed: 0xFFFF is -1, a number without a sound, while -2 and below are refused.
        const s16 e = s16(vorqBe16(b, l.entryMap + i * 2));
        if (e < -1 || (e >= 0 && u32(e) >= l.entryCount)) return "the entry map names an entry that is not there";
    }
    for (u32 i = 0; i < l.entryCount; ++i) {
        u32 events = 0;
        if (const char* f = check_program(b, size, l, i, &events)) return f;
        // The total over all programs sizes the one event array that build fills.
        l.eventCount += events;
    }
    if (const char* f = check_names(b, size, l)) return f;
    if (out) *out = l;
    return nullptr;
}

const char* vorqBankSamplesCheck(const u8* b, u32 size) {
    if (!b || size < 8) return "the sample file is shorter than a block header";
    const u32 stated = le32_at(b, 4);
    // The block may be shorter than the file, but not longer.
    if (stated < 8 || stated > size) return "the sample block does not fit the sample file";
    return nullptr;
}

// Walks the program again, since the layout keeps only the total. The entry must have passed
// vorqBankFileCheck on the same bytes; that check is what keeps this 32-bit start inside the file.
u32 vorqBankFileProgramLength(const u8* b, u32 size, const vorqBankFileLayout& l, u32 entry) {
    return program_length(b, size, l.entryTable + program_start(b, l, entry));
}
