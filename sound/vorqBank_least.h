#pragma once
// A loaded bank as the sound library plays from it, before bank files are read: plainly minimal,
// filled in by whoever makes the bank. Allocate it from VORQTAZK_HEAP (play requests refuse a
// bank outside it) and put it at the head of its system's bank list.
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

// One event of a sound's program; the program's first event is where a sound starts.
struct vorqEvent {
    u16 kind;
    u16 index;
};

struct vorqSoundEntry {
    const vorqEvent* events;
};

struct vorqBank {
    vorqBank* next; // in the system's bank list, newest first
    vorqSystem* system;
    vorqSound* sounds; // the sounds playing from the bank
    u32 numberCount;   // sound numbers the entry map covers
    const s16* entryMap; // per sound number: the sound entry, or -1
    u32 entryCount;
    const vorqSoundEntry* entries;
};
