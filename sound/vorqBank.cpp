/*
 * Loads a bank file into native tables, links the bank into its sound system and takes it out
 * again. A load reads the image, has vorqBankFileCheck measure and check it, then runs build
 * twice: once to add up the table sizes, once to fill a single block. Samples are read apart,
 * pushed to the kit and freed. The image stays for the bank's life because names, stream bytes and
 * kit blocks point into it. Unloading works only on a bank still listed in a system, and stops its
 * sounds before the memory goes.
 */
#include "sound/vorqBank.h"

#include <cstddef>
#include <cstring>

#include "assets/quibSysCalls.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/os/OSReport.h"
#include "platform/soundkit/SndGroup.h"
#include "sound/vorqBankFile.h"
#include "sound/vorqMusyX.h"

char vorqWavePath[256] = {};

namespace {

constexpr u32 kNameBytes = 256;


// Reads a whole file through the file-call table into a 32-byte aligned block of `heap`; null
// when it cannot be opened, sized or read (nothing kept).
u8* read_whole(const char* name, _jqMemHeap* heap, const char* tag, u32* size) {
    // The size comes from seeking to the end and back, so the file must be seekable.
    tazkFile* f = g_SysCalls.open(name, "rbu");
    if (!f) return nullptr;
    u8* block = nullptr;
    if (g_SysCalls.seek(f, 0, 2) >= 0) {
        const s32 end = g_SysCalls.tell(f);
        // An empty file is treated like a failed read.
        if (end > 0 && g_SysCalls.seek(f, 0, 0) >= 0) {
            block = static_cast<u8*>(vorqHeapAlignedAlloc(heap, u32(end), tag));
            // The file is read as one item of its full size, so a short read does not return 1 and
            // the block is given back.
            if (block && g_SysCalls.read(block, u32(end), 1, f) != 1) {
                quibHeapFree(block);
                block = nullptr;
            }
            *size = u32(end);
        }
    }
    g_SysCalls.close(f);
    return block;
}

// Carves the native tables out of one block, each aligned for its records.
struct Carver {
    u8* base;
    std::size_t used = 0;
    // With a null base it returns null but still advances `used`, which is how the sizing pass
    // measures the block.
    template <class T> T* take(std::size_t count) {
        // Rounds the offset up to the record's alignment: 5 becomes 8 for an alignment of 4. Only
        // the offset is rounded, so the block itself must start aligned for the strictest record.
        used = (used + alignof(T) - 1) & ~(alignof(T) - 1);
        T* p = base ? reinterpret_cast<T*>(base + used) : nullptr;
        used += count * sizeof(T);
        return p;
    }
};

// Reads the fields one by one at their file offsets, so the native struct's padding and byte order
// do not matter.
vorqEvent read_event(const u8* b, u32 at) {
    vorqEvent e;
    e.kind = vorqBe16(b, at);
    e.index = vorqBe16(b, at + 2);
    e.vol = b[at + 4];
    e.pan = b[at + 5];
    e.pitch = vorqBe16(b, at + 6);
    e.param = vorqBe32(b, at + 8);
    e.time = vorqBe32(b, at + 12);
    e.value1 = vorqBe32(b, at + 16);
    e.value2 = vorqBe32(b, at + 20);
    return e;
}

// Lays the checked image out as native records in `c` (sizing only while c.base is null).
void build(Carver& c, vorqBank*& bank, const u8* b, u32 size, const vorqBankFileLayout& l) {
    // Both passes must take the same tables in the same order, or the filled tables would not
    // match the measured size. The bank comes first, at offset 0, so freeing the bank's address
    // frees all its tables.
    bank = c.take<vorqBank>(1);
    auto* samples = c.take<vorqSample>(l.sampleCount);
    auto* streams = c.take<vorqStreamRecord>(l.streamCount);
    auto* map = c.take<s16>(l.numberCount);
    auto* entries = c.take<vorqSoundEntry>(l.entryCount);
    auto* events = c.take<vorqEvent>(l.eventCount);
    auto* buckets = c.take<const vorqNameNode*>(l.bucketCount);
    auto* nodes = c.take<vorqNameNode>(l.nodeCount);
    if (!c.base) return;

    *bank = vorqBank{};
    // Only the sample bit is taken from the file. A pushed bit taken from there would make the
    // unload pop a group that was never pushed.
    bank->flags = l.flags & VORQ_BANK_HAS_SAMPLES;
    bank->group = l.group;
    if (l.flags & VORQ_BANK_HAS_SAMPLES) {
        bank->project = b + l.project;
        bank->pool = b + l.pool;
        bank->directory = b + l.directory;
    }
    for (u32 i = 0; i < l.sampleCount; ++i) {
        const u32 at = l.sampleTable + i * VORQ_BANK_SAMPLE_BYTES;
        samples[i] = {vorqBe32(b, at), vorqBe32(b, at + 4), vorqBe32(b, at + 8)};
    }
    for (u32 i = 0; i < l.streamCount; ++i) {
        const u32 at = l.streamTable + i * VORQ_BANK_STREAM_BYTES;
        vorqStreamRecord& r = streams[i];
        r = vorqStreamRecord{};
        r.flags = vorqBe32(b, at);
        // The record was zeroed just above and name has 33 bytes, so a name filling all 32 still
        // ends in a zero.
        std::memcpy(r.name, b + at + 12, 32);
        r.offset1 = vorqBe32(b, at + 44);
        r.offset2 = vorqBe32(b, at + 48);
        r.bytes = b + at;
    }
    for (u32 i = 0; i < l.numberCount; ++i)
        map[i] = s16(vorqBe16(b, l.entryMap + i * 2));
    // All programs share one event array; each entry gets the slice starting at `next`.
    vorqEvent* next = events;
    for (u32 i = 0; i < l.entryCount; ++i) {
        const u32 at = l.entryTable + i * VORQ_BANK_ENTRY_BYTES;
        // Program offsets count from the start of the entry table, not of the file.
        const u32 start = l.entryTable + vorqBe32(b, at + 32);
        const u32 n = vorqBankFileProgramLength(b, size, l, i);
        for (u32 k = 0; k < n; ++k)
            next[k] = read_event(b, start + k * VORQ_BANK_EVENT_BYTES);
        entries[i] = {next, n, vorqBe32(b, at + 36)};
        next += n;
    }
    // Nodes in chain order; a node's next is the node written after it in the same chain.
    vorqNameNode* node = nodes;
    for (u32 i = 0; i < l.bucketCount; ++i) {
        buckets[i] = nullptr;
        vorqNameNode* last = nullptr;
        // Offsets count from the name table, and 0 ends a chain. This is the walk check_names
        // counted, so the nodes fit their array.
        for (u32 off = vorqBe32(b, l.nameTable + i * 4); off; off = vorqBe32(b, l.nameTable + off)) {
            *node = {nullptr, b + l.nameTable + vorqBe32(b, l.nameTable + off + 4)};
            (last ? last->next : buckets[i]) = node;
            last = node++;
        }
    }
    bank->samples = samples;
    bank->sampleCount = l.sampleCount;
    bank->streams = l.streamCount ? streams : nullptr;
    bank->streamCount = l.streamCount;
    bank->numberCount = l.numberCount;
    bank->entryMap = map;
    bank->entryCount = l.entryCount;
    bank->entries = entries;
    bank->bucketCount = l.bucketCount;
    bank->buckets = buckets;
}

// The path without its last extension, and the two file names made from it.
bool bank_names(const char* path, char* data, char* samples) {
    const std::size_t n = std::strlen(path);
    // The 5 is a four-character extension and the closing zero: a path of 251 characters passes,
    // one of 252 is refused.
    if (n + 5 > kNameBytes) return false;
    std::memcpy(data, path, n + 1);
    if (char* dot = std::strrchr(data, '.')) *dot = 0;
    // Copied before either extension is added, so both names grow from the same stem.
    std::strcpy(samples, data);
    std::strcat(data, ".gsb");
    std::strcat(samples, ".dsp");
    return true;
}

// Compares addresses without reading through `bank`, so an already freed handle can be asked
// about.
bool bank_known(const vorqBank* bank) {
    for (u32 i = 0; i < gSoundSystemCount; ++i)
        for (const vorqBank* b = gSoundSystems[i]->banks; b; b = b->next)
            if (b == bank) return true;
    return false;
}

} // namespace

vorqBank* vorqBankLoad(vorqSystem* msi, const char* path) {
    if (!path) return nullptr;
    if (!msi) {
        OSReport("vorqBankLoad: no sound system for %s\n", path);
        return nullptr;
    }
    char dataName[kNameBytes], samplesName[kNameBytes];
    if (!bank_names(path, dataName, samplesName)) return nullptr;
    u32 size = 0;
    u8* image = read_whole(dataName, VORQTAZK_HEAP, "vorqBank", &size);
    if (!image) return nullptr;

    const char* fault = nullptr;
    // Tracks which file the refusal message names.
    const char* faulty = dataName;
    u8* dsp = nullptr;
    u32 dspBytes = 0;
    vorqBankFileLayout layout{};
    fault = vorqBankFileCheck(image, size, &layout);
    if (!fault && (layout.flags & VORQ_BANK_HAS_SAMPLES)) {
        // Read from its own heap, since this copy lives only until the push.
        dsp = read_whole(samplesName, wave_heap, "samples", &dspBytes);
        if (!dsp) {
            quibHeapFree(image);
            return nullptr;
        }
        fault = vorqBankSamplesCheck(dsp, dspBytes);
        faulty = samplesName;
    }
    vorqBank* bank = nullptr;
    if (!fault) {
        // A null base makes build return after counting, before it writes a record.
        Carver sizing{nullptr};
        build(sizing, bank, image, size, layout);
        Carver c{static_cast<u8*>(vorqHeapAlloc(VORQTAZK_HEAP, u32(sizing.used), "vorqBank"))};
        if (c.base) build(c, bank, image, size, layout);
        if (!c.base) fault = "no memory for the bank's tables";
    }
    if (fault) {
        OSReport("vorqBankLoad: %s refused: %s\n", faulty, fault);
        if (dsp) quibHeapFree(dsp);
        quibHeapFree(image);
        return nullptr;
    }
    bank->image = image;
    bank->imageBytes = size;
    if (dsp) {
        // The kit gets the project, pool and directory straight from the image.
        const bool pushed =
            sndPushGroup(bank->project, bank->group, dsp, bank->directory, bank->pool) == TRUE;
        quibHeapFree(dsp); // the kit has moved the samples into audio memory
        // A refused push undoes the load; the system has not been touched yet.
        if (!pushed) {
            quibHeapFree(image);
            quibHeapFree(bank);
            return nullptr;
        }
        bank->flags |= VORQ_BANK_GROUP_PUSHED;
        bank->sampleBytes = dspBytes;
        // The system's running total; the unload subtracts the same amount.
        msi->sampleBytes += dspBytes;
    }
    bank->system = msi;
    bank->sounds = nullptr;
    // Linked last, so a load that fails leaves no half-made bank in the list.
    bank->next = msi->banks;
    msi->banks = bank;
    return bank;
}

s32 vorqBankUnLoad(vorqBank* bank) {
    // An unknown or already unloaded bank returns 0 like a finished unload.
    if (!bank || !bank_known(bank)) return 0;
    vorqSystem* msi = bank->system;
    for (vorqBank** at = &msi->banks; *at; at = &(*at)->next)
        if (*at == bank) {
            *at = bank->next;
            break;
        }
    // A sound that cannot be taken out (reported by the stop) ends the walk.
    for (vorqSound* ms = bank->sounds; ms; ms = bank->sounds) {
        vorqMsStop(ms);
        // The loop takes the head again each time, so a stop that leaves the same sound there
        // would repeat for ever.
        if (bank->sounds == ms) break;
    }
    // The pop names no group, so pops match pushes by order alone: banks with samples must be
    // unloaded newest first.
    if (bank->flags & VORQ_BANK_GROUP_PUSHED) sndPopGroup();
    msi->sampleBytes -= bank->sampleBytes;
    if (bank->image) quibHeapFree(bank->image);
    quibHeapFree(bank);
    return 0;
}

s32 vorqSetWavePath(vorqSystem*, const char* path) {
    // A null path clears the stored one; a path over 255 characters is cut.
    std::strncpy(vorqWavePath, path ? path : "", sizeof vorqWavePath - 1);
    vorqWavePath[sizeof vorqWavePath - 1] = 0;
    return 1;
}

bool vorqBankAddSound(vorqBank* bank, vorqSound* ms) {
    vorqSystem* msi = bank->system;
    // Checked before any link changes, so a refused sound leaves the list as it was.
    if (!vorqPoolHolds(msi->sounds, ms, "vorqBankAddSound")) return false;
    ms->prev = nullptr;
    ms->next = bank->sounds;
    if (ms->next) ms->next->prev = ms;
    bank->sounds = ms;
    ms->bank = bank;
    return true;
}

bool vorqBankRemoveSound(vorqBank* bank, vorqSound* ms) {
    vorqSystem* msi = bank->system;
    // Both neighbours are checked before either is written. A bank without a system skips the
    // check.
    if (msi && ((ms->prev && !vorqPoolHolds(msi->sounds, ms->prev, "vorqBankRemoveSound")) ||
                (ms->next && !vorqPoolHolds(msi->sounds, ms->next, "vorqBankRemoveSound"))))
        return false;
    (ms->prev ? ms->prev->next : bank->sounds) = ms->next;
    if (ms->next) ms->next->prev = ms->prev;
    // Only the links are cleared; the sound's bank pointer stays.
    ms->next = ms->prev = nullptr;
    return true;
}
