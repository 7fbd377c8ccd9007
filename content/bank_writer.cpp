/*
 * Serialises a bank description into a byte image whose multi-byte numbers are big-endian. The
 * header is reserved first as zeros, the tables are appended after it, and each table's offset is
 * patched back into the header as its place is reached. Kit blocks come last, and the kit's sample
 * bytes leave separately in the second buffer. Offsets are simply the buffer's size at that
 * moment, so the order of the appends is part of the layout.
 */
#include "content/bank_writer.h"

#include <cstring>

#include "sound/vorqBankFile.h"

namespace content {
namespace {

void be16(std::vector<u8>& b, u16 v) {
    b.push_back(u8(v >> 8));
    b.push_back(u8(v));
}
void be32(std::vector<u8>& b, u32 v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(u8(v >> (8 * i)));
}
// Overwrites four bytes already in the buffer, so the place must have been reserved by an earlier
// assign or resize.
void put32(std::vector<u8>& b, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * (3 - i)));
}
void align(std::vector<u8>& b, size_t n) {
    while (b.size() % n)
        b.push_back(0);
}
u32 here(const std::vector<u8>& b) {
    return u32(b.size());
}

} // namespace

bank_files write_bank(const bank_desc& d) {
    bank_files out;
    std::vector<u8>& b = out.gsb;
    b.assign(VORQ_BANK_HEADER_BYTES, 0);
    align(b, 32);
    put32(b, VORQ_BANK_AT_FLAGS, d.kit ? VORQ_BANK_HAS_SAMPLES : 0);
    put32(b, VORQ_BANK_AT_GROUP, d.group);

    // Tables without a count run to the next one: an empty table is written as offset 0.
    if (!d.samples.empty()) put32(b, VORQ_BANK_AT_SAMPLES, here(b));
    for (const bank_sample& s : d.samples) {
        be32(b, s.flags);
        be32(b, s.fx);
        be32(b, s.fx2);
    }
    if (!d.streams.empty()) {
        put32(b, VORQ_BANK_AT_STREAMS, here(b));
        for (const bank_stream& s : d.streams) {
            be32(b, s.flags);
            b.resize(b.size() + 8, 0);
            char name[32] = {};
            // At most 31 bytes go into the zeroed 32, so a longer name is cut and the last byte
            // stays zero.
            std::strncpy(name, s.name.c_str(), sizeof name - 1);
            b.insert(b.end(), name, name + sizeof name);
            be32(b, s.offset1);
            be32(b, s.offset2);
        }
    }
    put32(b, VORQ_BANK_AT_NUMBERS, u32(d.entry_map.size()));
    put32(b, VORQ_BANK_AT_MAP, here(b));
    for (s16 e : d.entry_map)
        be16(b, u16(e));
    // Map items are two bytes each, so an odd count leaves the size two short of a multiple of
    // four.
    align(b, 4);

    // The entries, then their programs, offsets counted from the first entry.
    const u32 entries = here(b);
    put32(b, VORQ_BANK_AT_ENTRY_COUNT, u32(d.programs.size()));
    put32(b, VORQ_BANK_AT_ENTRIES, entries);
    // Room for the entry records is taken before any program, so here(b) in the loop is already
    // past them: with two programs the first offset is 2 * VORQ_BANK_ENTRY_BYTES.
    b.resize(b.size() + d.programs.size() * VORQ_BANK_ENTRY_BYTES, 0);
    for (size_t i = 0; i < d.programs.size(); ++i) {
        put32(b, u32(entries + i * VORQ_BANK_ENTRY_BYTES + 32), here(b) - entries);
        for (const bank_event& e : d.programs[i]) {
            be16(b, e.kind);
            be16(b, e.index);
            b.push_back(e.vol);
            b.push_back(e.pan);
            be16(b, e.pitch);
            be32(b, e.param);
            be32(b, e.time);
            be32(b, e.value1);
            be32(b, e.value2);
        }
    }
    // An empty name table.
    put32(b, VORQ_BANK_AT_BUCKETS, 0);
    put32(b, VORQ_BANK_AT_NAMES, here(b));

    if (d.kit) {
        const std::pair<u32, const std::vector<u8>*> blocks[] = {
            {VORQ_BANK_AT_PROJECT, &d.kit->project},
            {VORQ_BANK_AT_POOL, &d.kit->pool},
            {VORQ_BANK_AT_DIRECTORY, &d.kit->directory}};
        for (const auto& [word, block] : blocks) {
            align(b, 32);
            put32(b, word, here(b));
            b.insert(b.end(), block->begin(), block->end());
        }
        out.dsp = d.kit->samples;
    }
    return out;
}

} // namespace content
