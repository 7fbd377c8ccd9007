#pragma once
// Streamed audio: long sounds played through the kit's streams from "/sndsgc/CombinedADP.cmb",
// each channel refilling the half of its ring buffer that has just played.
//
// Threads: the kit's callback runs in the audio interrupt (holding the interrupt lock) and only
// keeps the books: it decides what each half needs and marks the read due. The reads are issued,
// and complete, on the main thread (the per-frame service and the file library's completions),
// so the file library is never entered from the audio thread. Every field both sides touch is
// read and written with interrupts disabled, and no lock is held across a file read.
#include "assets/quibSysCalls.h"
#include "platform/os/OSTime.h"
#include "platform/os/OSTypes.h"
#include "platform/soundkit/SndStream.h"

struct vorqBank;
struct vorqPlayback;

inline constexpr u32 VORQ_STREAM_SLOTS = 8;
inline constexpr u32 VORQ_STREAM_CHANNELS = 7;
inline constexpr u32 VORQ_STREAM_BUFFER_BYTES = 41152;   // 41148 rounded up to 64
inline constexpr u32 VORQ_STREAM_BUFFER_SAMPLES = 72016; // 8 bytes per 14 samples
inline constexpr u32 VORQ_STREAM_HALF_SAMPLES = 36008;
inline constexpr u32 VORQ_STREAM_HALF_BYTES = VORQ_STREAM_BUFFER_BYTES / 2;
inline constexpr u32 VORQ_STREAM_HEADER_BYTES = 96;
inline constexpr u32 VORQ_STREAM_MAX_RATE = 48000;
inline constexpr char VORQ_STREAM_FILE[] = "/sndsgc/CombinedADP.cmb";

// Slot states.
inline constexpr u8 VORQ_STREAM_FREE = 0;
inline constexpr u8 VORQ_STREAM_TAKEN = 1;
inline constexpr u8 VORQ_STREAM_STARTING = 2;
inline constexpr u8 VORQ_STREAM_STARTING_PRELOAD = 3;
inline constexpr u8 VORQ_STREAM_FILLING = 4;
inline constexpr u8 VORQ_STREAM_PRELOADED = 5;
inline constexpr u8 VORQ_STREAM_PLAYING = 6;

// Slot flags.
inline constexpr u8 VORQ_STREAM_DATA_END = 0x80; // all data read
inline constexpr u8 VORQ_STREAM_HELD = 0x20;     // held until a late refill is in

// Channel flags.
inline constexpr u8 VORQ_CHANNEL_IN_USE = 0x80;
inline constexpr u8 VORQ_CHANNEL_SECOND_HALF = 0x40; // the half refilled next
inline constexpr u8 VORQ_CHANNEL_READ_PENDING = 0x20;
inline constexpr u8 VORQ_CHANNEL_WRAP = 0x08;
inline constexpr u8 VORQ_CHANNEL_LATE = 0x04; // its next half was not in time: the stream holds

// A read of one half (or of the header, as half 0), due or on its way.
struct vorqStreamRead {
    bool due;     // decided, not issued yet
    bool busy;    // due or issued, not complete
    u32 offset;   // in the stream file
    u32 bytes;
    u32 at;       // in the buffer
    tazkFileCommand* seek;
    tazkFileCommand* read;
};

struct vorqStreamChannel {
    u8 flags;
    u8 pan;
    s8 slot;
    s8 file; // the stream-file entry, -1 none
    vorqStreamRead half[2];
    SND_STREAMID stream;
    u32 rate;
    u32 offset;     // of the channel stream (its header) in the file
    u32 dataStart;  // offset + 96
    u32 readPos;    // within the data
    u32 dataLength; // bytes
    u32 duration;   // ms
    u32 halfSamples;
    s32 loopCount; // -1 without end
    u32 loopValue;
    u32 wrapAddress, wrapLength; // in the buffer
    u32 tailSamples;             // data samples in the half holding the last data
    SND_ADPCMSTREAM_INFO coefs;
    u8* buffer;
    u32 bufferBytes, bufferSamples;
};

struct vorqStreamSlot {
    vorqPlayback* playback;
    u8 state;
    u8 volume;
    u16 priority;
    OSTime lastTime;
    u32 elapsed;  // ms played
    u32 duration; // ms of one pass
    u8 flags;
    u8 pending;  // the channel count at the start, then the reads still pending at each stage
    u8 channels; // 1 or 2
    s8 channel[2];
};

struct vorqStreamFileEntry {
    tazkFile* file;
    bool free;
};

struct vorqStreamManager {
    vorqStreamSlot slots[VORQ_STREAM_SLOTS];
    s32 slotCursor; // -1 none known
    vorqStreamChannel channels[VORQ_STREAM_CHANNELS];
    s32 channelCursor;
    u32 bufferBytes;
    quibSysCallTable* calls;
    vorqStreamFileEntry files[VORQ_STREAM_CHANNELS];
    bool fileMissing; // reported once
    // Debug counters.
    u32 lateRefills;
    u32 refusedCommands;
};
extern vorqStreamManager gVorqStreams;

void vorqStreamInit();
void vorqStreamUnInit();
// The stream handle (slot + 1), or 0 when it cannot start.
u32 vorqStreamStart(vorqBank* bank, vorqPlayback* mp, u8 volume, u8 pan, s32 preload);
void vorqStreamPreloadActivate(vorqPlayback* mp);
void vorqStreamProcess(vorqPlayback* mp);
// Tears down the playback's stream.
void vorqStreamStop(vorqPlayback* mp);
void vorqStreamSetVol(vorqPlayback* mp, u8 volume);
void vorqStreamSetPan(vorqPlayback* mp, u8 pan);
void vorqStreamSetPitch(vorqPlayback* mp);

// The kit's callback and the reads' completion.
u32 vorqStreamCallback(void* buffer1, u32 length1, void* buffer2, u32 length2, void* user);
void vorqStreamDVDCallback(u32 result, std::uintptr_t argument);
