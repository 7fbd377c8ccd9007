#pragma once
// Loaded sound banks: the bank file's tables as native records, made at load from the checked
// big-endian bytes (sound/vorqBankFile.h), and the bank's place in its system. The bank's address
// is the handle play requests take; it lies in VORQTAZK_HEAP.
#include "platform/os/OSTypes.h"

struct vorqSystem;
struct vorqSound;

// A sample of the bank: one kit effect, a pair of them, or a stream.
inline constexpr u32 VORQ_SAMPLE_PAIR = 0x1;
inline constexpr u32 VORQ_SAMPLE_STREAMED = 0x2;
struct vorqSample {
    u32 flags;
    u32 fx;  // the kit effect number, or the stream record number of a streamed sample
    u32 fx2; // the second effect of a pair
};

// A record of the stream table: the fields the library reads, and the record's own bytes.
struct vorqStreamRecord {
    u32 flags; // bits 1..3 the channel count
    char name[33];
    u32 offset1, offset2; // channel offsets in the stream file
    const u8* bytes;      // the 52 bytes in the bank's image
};

// One event of a sound's program.
struct vorqEvent {
    u16 kind;
    u16 index; // a sample (kinds 1, 8), an event of the program (kind 2), a sound entry (kind 4)
    u8 vol;
    u8 pan;
    u16 pitch;
    u32 param; // flags in its last byte
    u32 time;  // ms after the previous event fired
    u32 value1; // kind 1: kept in the playback; kind 6: the loop count
    u32 value2; // kind 1: kept in the playback; kind 2: the ramp's duration in ms
};

struct vorqSoundEntry {
    const vorqEvent* events; // the program, ending at kind 7
    u32 eventCount;
    u32 second; // the entry's second offset, kept as it stands (nothing reads it)
};

struct vorqNameNode {
    const vorqNameNode* next;
    const u8* data; // in the bank's image
};

struct vorqBank {
    vorqBank* next; // in the system's bank list, newest first
    vorqSystem* system;
    vorqSound* sounds;   // the sounds playing from the bank
    u32 numberCount;     // sound numbers the entry map covers
    const s16* entryMap; // per sound number: the sound entry, or -1
    u32 entryCount;
    const vorqSoundEntry* entries;
    u32 flags; // 0x2 has a sample file, 0x1 its kit group is pushed
    u16 group;
    const u8* project; // the kit's blocks, in the image
    const u8* pool;
    const u8* directory;
    const vorqSample* samples;
    u32 sampleCount;
    const vorqStreamRecord* streams; // null when the bank has none
    u32 streamCount;
    u32 bucketCount;
    const vorqNameNode* const* buckets;
    u32 sampleBytes; // the sample file's size, 0 when none
    u8* image;       // the file as read
    u32 imageBytes;
};

// Loads "<path without its last extension>.gsb" (and ".dsp" when the bank has samples) for the
// system; the bank, or 0. A damaged bank is refused with a message naming the file and the fault.
vorqBank* vorqBankLoad(vorqSystem* msi, const char* path);
// Stops the bank's sounds, pops its kit group and frees it. 0.
s32 vorqBankUnLoad(vorqBank* bank);
// Keeps the path in the library's wave path. 1.
s32 vorqSetWavePath(vorqSystem* msi, const char* path);
extern char vorqWavePath[256];

// The bank's list of playing sounds: a record at the head, and taken out again (each checked
// against the system's pool, reported under these names).
bool vorqBankAddSound(vorqBank* bank, vorqSound* ms);
bool vorqBankRemoveSound(vorqBank* bank, vorqSound* ms);
