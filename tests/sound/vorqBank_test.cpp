/*
 * Loads sound banks through the library, plays and unloads them, and checks that broken ones are
 * refused with nothing left behind. The tests build a bank in memory, write its files to the
 * fixture's disc, load it by path and then inspect the resulting structures or the message on
 * stderr. Leaks show up in totals that the banks share: the list at msi->banks, the group count,
 * and the memory in use. Those are read before a load and compared afterwards, with the fixture's
 * own bank as the list head to return to.
 */
#include "sound/vorqBank.h"

#include <cstring>
#include <random>

#include "BankFixture.h"
#include "sound/vorqBankFile.h"

namespace {

using vorqtest::BankTest;
using vorqtest::ev;

// Bank files store integers most significant byte first, whatever the host's order. Nothing is
// bounds-checked, so at + 3 must lie inside b.
u32 be32_at(const std::vector<u8>& b, u32 at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
// The shifts run 24, 16, 8, 0, so the value 4 is stored as 0, 0, 0, 4. It overwrites bytes in
// place and never grows b, so a caller adding data must resize first.
void put_be32(std::vector<u8>& b, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * (3 - i)));
}

// One program of two events: type 1, then the end, type 7, at time 500. The byte offsets in
// kDamage depend on this shape.
const std::vector<std::vector<content::bank_event>> kOneShot = {{ev(1), ev(7, 0, 500)}};

TEST_F(BankTest, BanksLoadAsAStackAndUnloadBackToNothing) {
    const u32 groups = sndGroupCount();
    write("a", tone_bank(kOneShot, 30, 3000));
    const content::bank_files b = tone_bank(kOneShot, 31, 3100);
    write("b", b);
    vorqBank* A = load("/sndsgc/a.msb");
    vorqBank* B = load("/sndsgc/b.msb");
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(vorqHeapHolds(A)) << "the handle is the bank's address in VORQTAZK_HEAP";
    // A new bank goes in at the head, so the list now runs B, A, then what was there before.
    EXPECT_EQ(msi->banks, B);
    EXPECT_EQ(B->next, A);
    EXPECT_EQ(A->system, msi);
    EXPECT_EQ(A->flags, VORQ_BANK_HAS_SAMPLES | VORQ_BANK_GROUP_PUSHED);
    EXPECT_EQ(A->group, 30);
    EXPECT_EQ(sndGroupCount(), groups + 2);
    // Doubling b's size works because both banks are built from the same program and differ only
    // in their group and effect numbers.
    EXPECT_EQ(msi->sampleBytes, 2 * b.dsp.size());
    EXPECT_EQ(B->sampleBytes, b.dsp.size());
    ASSERT_EQ(B->entryCount, 1u);
    EXPECT_EQ(B->entries[0].eventCount, 2u);
    EXPECT_EQ(B->entries[0].events[1].time, 500u);
    EXPECT_EQ(B->samples[0].fx, 3100u);

    // A sound of the newer bank plays its own effect and goes with its bank.
    const vorqSoundHandle h = vorqBankPlayVol(B, 0, -1, 1, 0, 1.0f);
    ASSERT_TRUE(vorqSoundIsPlaying(h));
    EXPECT_EQ(sndFXActiveVoices(), 1u);
    EXPECT_EQ(vorqBankUnLoad(B), 0);
    EXPECT_FALSE(vorqSoundIsValid(h));
    EXPECT_EQ(vorqBankUnLoad(A), 0);
    EXPECT_EQ(msi->banks, bank) << "the list as it was before A";
    EXPECT_EQ(sndGroupCount(), groups);
    EXPECT_EQ(msi->sampleBytes, 0u);
    EXPECT_EQ(vorqBankUnLoad(nullptr), 0);
    EXPECT_EQ(vorqBankUnLoad(A), 0) << "a bank already gone is not touched";
}

TEST_F(BankTest, ABankWithoutSamplesOpensNoSampleFileAndAPathWithoutADotGetsBothExtensions) {
    content::bank_desc d;
    d.group = 40;
    d.samples = {{0, 4000, 0}};
    d.entry_map = {0};
    d.programs = kOneShot;
    write("plain", content::write_bank(d)); // and no .dsp on the disc
    const u32 groups = sndGroupCount();
    vorqBank* b = load("/sndsgc/plain");
    ASSERT_NE(b, nullptr) << "/sndsgc/plain.gsb";
    // Without sample data no group is pushed, so unloading must not pop one either; a pop would
    // remove a group that belongs to another bank.
    EXPECT_EQ(b->flags, 0u);
    EXPECT_EQ(b->sampleBytes, 0u);
    EXPECT_EQ(sndGroupCount(), groups);
    // An offset of 0 means the bank has no stream table, and the loader must not read it as a
    // table at the start of the file.
    EXPECT_EQ(be32_at(content::write_bank(d).gsb, VORQ_BANK_AT_STREAMS), 0u);
    EXPECT_EQ(b->streams, nullptr);
    EXPECT_EQ(b->streamCount, 0u);
    unload(b);
    EXPECT_EQ(sndGroupCount(), groups) << "nothing popped";

    // The name is cut at its last dot: fightfx1.msb is read as fightfx1.gsb and fightfx1.dsp.
    write("fightfx1", tone_bank(kOneShot));
    EXPECT_NE(load("/sndsgc/fightfx1.msb"), nullptr);
    EXPECT_EQ(load("/sndsgc/missing.msb"), nullptr);
    // This bank loaded a moment ago, so the null result here comes from the null sound system and
    // not from the file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(vorqBankLoad(nullptr, "/sndsgc/fightfx1.msb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorqBankLoad: no sound system for /sndsgc/fightfx1.msb\n");
    EXPECT_EQ(vorqSetWavePath(msi, "/sndsgc/"), 1);
    EXPECT_STREQ(vorqWavePath, "/sndsgc/");
}

TEST_F(BankTest, StreamRecordsAreReadIntoTheBank) {
    content::bank_desc d;
    // For a streamed sample the second value is the stream's index, so sample 0 refers to
    // streams[1], tune_b.
    d.samples = {{VORQ_SAMPLE_STREAMED, 1, 0}};
    d.streams = {{2, "tune_a", 0, 0}, {4, "tune_b", 4096, 65536}};
    d.entry_map = {0};
    d.programs = kOneShot;
    write("s", content::write_bank(d));
    vorqBank* b = load("/sndsgc/s.msb");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->streamCount, 2u);
    EXPECT_STREQ(b->streams[1].name, "tune_b");
    EXPECT_EQ(b->streams[1].flags, 4u);
    EXPECT_EQ(b->streams[1].offset2, 65536u);

    // Until streams are read, a streamed sample cannot start: its playback ends, nothing leaks.
    vorqSound* ms = vorqSoundFromHandle(vorqBankPlayVol(b, 0, -1, 1, 0, 1.0f));
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(ms->playbacks, nullptr);
    EXPECT_EQ(playbacks_in_use(msi), 0u);
}

// What each damage is done to, given the good bank's layout.
struct Damage {
    const char* name;
    // Edits a copy of the good file in place; l was measured before the damage, so its offsets are
    // right on entry.
    void (*apply)(std::vector<u8>& gsb, const vorqBankFileLayout& l);
    const char* fault;
};

// With a single entry, the events begin 40 bytes after entryTable and take 24 bytes each. So + 40
// + 3 falls in the first event, + 40 + 24 + 1 in the second, and cutting at + 40 + 30 leaves only
// 6 bytes of the second.
const Damage kDamage[] = {
    {"truncated header", [](std::vector<u8>& b, const vorqBankFileLayout&) { b.resize(80); },
     "shorter than a bank header"},
    {"truncated program",
     [](std::vector<u8>& b, const vorqBankFileLayout& l) { b.resize(l.entryTable + 40 + 30); },
     "project block does not fit the file"}, // the kit's blocks follow the programs
    {"offset past the end",
     [](std::vector<u8>& b, const vorqBankFileLayout&) {
         put_be32(b, VORQ_BANK_AT_MAP, u32(b.size()) + 4);
     },
     "entry map is past the end"},
    {"map entry out of range",
     [](std::vector<u8>& b, const vorqBankFileLayout& l) { b[l.entryMap] = 0, b[l.entryMap + 1] = 5; },
     "names an entry that is not there"},
    {"bad event index",
     [](std::vector<u8>& b, const vorqBankFileLayout& l) {
         b[l.entryTable + 40 + 3] = 9; // the first event's sample
     },
     "names a sample that is not there"},
    {"no end",
     [](std::vector<u8>& b, const vorqBankFileLayout& l) {
         b[l.entryTable + 40 + 24 + 1] = 0; // the end becomes "nothing"
     },
     "has no end"},
    {"kit block too large",
     [](std::vector<u8>& b, const vorqBankFileLayout& l) {
         b[l.directory + 5] = 0x40; // the directory's own size: 16 KB more
     },
     "sample directory does not fit"},
    {"cyclic name chain",
     [](std::vector<u8>& b, const vorqBankFileLayout&) {
         // One bucket at the end of the file whose node names itself as next.
         const u32 table = u32(b.size());
         // Offsets count from the table. The bucket word at 0 holds 4, the node at 4 has 4 as its
         // next, so a walk goes 4, 4, 4 without end unless the check notices.
         b.resize(table + 12, 0);
         put_be32(b, VORQ_BANK_AT_BUCKETS, 1);
         put_be32(b, VORQ_BANK_AT_NAMES, table);
         put_be32(b, table, 4);
         put_be32(b, table + 4, 4);
     },
     "runs in a circle"},
};

TEST_F(BankTest, DamagedBanksAreRefusedWithTheirFaultAndNothingIsKept) {
    const content::bank_files good = tone_bank(kOneShot);
    vorqBankFileLayout layout{};
    // The good bank must pass first, both to obtain the layout and to show that a later refusal is
    // due to the damage.
    ASSERT_EQ(vorqBankFileCheck(good.gsb.data(), u32(good.gsb.size()), &layout), nullptr);
    ASSERT_EQ(layout.entryCount, 1u);
    const u32 heap = vorqtest::heap_in_use(), wave = vorqtest::wave_in_use(), groups = sndGroupCount();
    for (const Damage& d : kDamage) {
        // A fresh copy for each case keeps one damage from hiding the next.
        content::bank_files f = good;
        d.apply(f.gsb, layout);
        write("bad", f);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load("/sndsgc/bad.msb"), nullptr) << d.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("/sndsgc/bad.gsb"), std::string::npos) << d.name << ": " << said;
        EXPECT_NE(said.find(d.fault), std::string::npos) << d.name << ": " << said;
        EXPECT_EQ(vorqtest::heap_in_use(), heap) << d.name;
        EXPECT_EQ(vorqtest::wave_in_use(), wave) << d.name;
        EXPECT_EQ(sndGroupCount(), groups) << d.name;
        EXPECT_EQ(msi->banks, bank) << d.name << ": the list as before";
    }
    // A sample file shorter than its block says.
    content::bank_files f = good;
    // The .gsb is intact here, so the fault is found only in the sample file, and the message must
    // name the .dsp.
    f.dsp.resize(f.dsp.size() / 2);
    write("bad", f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("/sndsgc/bad.msb"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/sndsgc/bad.dsp refused"), std::string::npos);
    EXPECT_EQ(vorqtest::wave_in_use(), wave);
}

// Mutated banks either load whole or are refused; what loads plays a few frames and unloads.
TEST_F(BankTest, MutatedBanksNeverReachOutsideWhatWasRead) {
    const std::vector<std::vector<content::bank_event>> programs = {
        {ev(5), ev(1), ev(2, 0, 10), ev(8, 0, 20), ev(6, 0, 30), ev(4, 1, 0), ev(7, 0, 50)},
        {ev(1), ev(7, 0, 40)}};
    content::bank_files good = tone_bank(programs);
    {
        // Give it a name table with a chain of two nodes.
        std::vector<u8>& b = good.gsb;
        // Bucket 0 points to the node at 8, whose next is 16; the node at 16 has next 0 and ends
        // the chain. Bucket 1 stays 0, empty. Both nodes' second word is 24, the start of the
        // eight zero bytes at the end.
        const u32 table = u32(b.size());
        b.resize(table + 8 + 16 + 8, 0);
        put_be32(b, VORQ_BANK_AT_BUCKETS, 2);
        put_be32(b, VORQ_BANK_AT_NAMES, table);
        put_be32(b, table, 8);
        put_be32(b, table + 8, 16);
        put_be32(b, table + 12, 24);
        put_be32(b, table + 20, 24);
        ASSERT_EQ(vorqBankFileCheck(b.data(), u32(b.size()), nullptr), nullptr);
    }
    const u32 heap = vorqtest::heap_in_use();
    // The fixed seed repeats the same mutations on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(53);
    u32 loaded = 0;
    for (int round = 0; round < 400; ++round) {
        content::bank_files f = good;
        const int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            const u32 at = rng() % u32(f.gsb.size());
            // About a third of the writes are 0xFF, which favours very large counts and offsets
            // over plain noise.
            f.gsb[at] = (rng() % 3 == 0) ? u8(0xFF) : u8(rng());
        }
        // About one round in eight also cuts the file, to anything from empty to one byte short.
        if (rng() % 8 == 0) f.gsb.resize(rng() % f.gsb.size());
        write("m", f);
        testing::internal::CaptureStderr();
        if (vorqBank* b = load("/sndsgc/m.msb")) {
            ++loaded;
            // Plays every sound number, so whatever the mutated map and events name is really
            // used.
            for (u32 n = 0; n < b->numberCount; ++n)
                vorqBankPlayVol(b, s32(n), -1, 1, 0, 1.0f);
            for (int k = 0; k < 6; ++k)
                frame();
            unload(b);
        }
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(vorqtest::heap_in_use(), heap) << "round " << round;
        ASSERT_EQ(playbacks_in_use(msi), 0u);
    }
    // Were every mutation refused, the loop would pass without playing anything; this demands at
    // least 21 loads in 400 rounds.
    EXPECT_GT(loaded, 20u) << "some mutations hit bytes the library does not read";
}

} // namespace
