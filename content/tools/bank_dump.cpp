// Checks a sound bank file as the sound library does when it loads one, and prints its tables:
//   bank_dump FILE.gsb
// Exit 0 for a whole bank, 1 for a refused one (the fault is printed), 2 for a file not read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/vorqBankFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bank_dump FILE.gsb\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bank_dump: cannot read %s\n", argv[1]);
        return 2;
    }
    // Braces rather than parentheses: with parentheses this line would declare a function. The
    // iterators cannot convert to bytes, so the range constructor is the one chosen.
    const std::vector<u8> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    vorqBankFileLayout l{};
    // A null result means the bank is whole. Everything below indexes the bytes directly with the
    // layout's offsets and counts, without bounds tests of its own, so it has to stay after this
    // check.
    if (const char* fault = vorqBankFileCheck(b.data(), u32(b.size()), &l)) {
        std::printf("%s: refused: %s\n", argv[1], fault);
        return 1;
    }
    std::printf("%s: %zu bytes, flags %#x, kit group %u\n", argv[1], b.size(), l.flags, l.group);
    if (l.flags & VORQ_BANK_HAS_SAMPLES)
        std::printf("kit blocks: project %u, pool %u, sample directory %u\n", l.project, l.pool, l.directory);
    std::printf("samples (%u at %u):\n", l.sampleCount, l.sampleTable);
    for (u32 i = 0; i < l.sampleCount; ++i) {
        const u32 at = l.sampleTable + i * VORQ_BANK_SAMPLE_BYTES;
        std::printf("  %u: flags %#x, %u, %u\n", i, vorqBe32(b.data(), at), vorqBe32(b.data(), at + 4), vorqBe32(b.data(), at + 8));
    }
    std::printf("stream records: %u\n", l.streamCount);
    std::printf("sound numbers (%u):", l.numberCount);
    for (u32 i = 0; i < l.numberCount; ++i)
        std::printf(" %d", s16(vorqBe16(b.data(), l.entryMap + 2 * i)));
    std::printf("\nentries (%u):\n", l.entryCount);
    for (u32 e = 0; e < l.entryCount; ++e) {
        // The word at byte 32 of an entry's record gives its program's offset from the start of
        // the entry table, not of the file: with the table at 400 and a stored 96, the events
        // begin at 496.
        const u32 start = l.entryTable + vorqBe32(b.data(), l.entryTable + e * VORQ_BANK_ENTRY_BYTES + 32);
        const u32 n = vorqBankFileProgramLength(b.data(), u32(b.size()), l, e);
        std::printf("  %u:\n", e);
        for (u32 k = 0; k < n; ++k) {
            const u32 at = start + k * VORQ_BANK_EVENT_BYTES;
            // The time printed first sits at byte 12 of the event, after the kind, index, volume,
            // pan, pitch and flags. Only the low byte of the flags word is shown, so 0x1234 prints
            // as 0x34.
            std::printf("    +%u ms kind %u index %u vol %u pan %u pitch %u flags %#x values %u %u\n",
                        vorqBe32(b.data(), at + 12), vorqBe16(b.data(), at), vorqBe16(b.data(), at + 2), b[at + 4], b[at + 5],
                        vorqBe16(b.data(), at + 6), vorqBe32(b.data(), at + 8) & 0xFF, vorqBe32(b.data(), at + 16), vorqBe32(b.data(), at + 20));
        }
    }
    std::printf("name buckets: %u, nodes: %u\n", l.bucketCount, l.nodeCount);
    return 0;
}
