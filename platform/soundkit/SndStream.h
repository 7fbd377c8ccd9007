#pragma once
// Streams: a ring buffer of samples in main memory that the kit plays round and round from its
// own copy in audio memory. The owner refreshes that copy with sndStreamARAMUpdate (or, without
// SND_STREAM_CALLER_UPDATES, by filling spans in its callback) while the kit plays the rest.
//
// Callback: once per SND_STREAM_SERVE_SAMPLES samples of play, after the mixing block that
// brings the play position within half of that of the next multiple of it (480, 1440, ...),
// the kit offers the samples played since those it last handed out, oldest first, as two spans of
// the caller's buffer: span 1 up to the end of the buffer, span 2 going on from its start (length 0
// when the played part does not wrap). The play position is the end of the spans. The callback
// returns how many of those samples it takes, from the start of span 1; the rest are offered again,
// with what plays meanwhile, next time. For ADPCM streams positions and counts are whole frames (14
// samples), and the span pointers point at the frames.
#include "platform/soundkit/SoundKit.h"

inline constexpr u32 SND_STREAM_ADPCM = 0x1;
inline constexpr u32 SND_STREAM_INACTIVE = 0x10000;       // plays once sndStreamActivate is called
inline constexpr u32 SND_STREAM_CALLER_UPDATES = 0x20000; // only sndStreamARAMUpdate refreshes

inline constexpr u32 SND_MAX_STREAMS = 16;
inline constexpr u32 SND_STREAM_SERVE_SAMPLES = 960; // 20 ms at 48 kHz

struct SND_ADPCMSTREAM_INFO {
    s16 coef[8][2];
};

using SND_STREAM_UPDATE_CALLBACK = u32 (*)(void* buffer1, u32 length1, void* buffer2, u32 length2,
                                           void* user);

// A stream over `buffer` (`samples` samples: s16, or ADPCM frames with `samples` a multiple of
// 14) at `rate` Hz. SND_ID_ERROR, with a message, when it cannot be made.
SND_STREAMID sndStreamAllocEx(u8 priority, void* buffer, u32 samples, u32 rate, u8 volume, u8 pan,
                              u8 surroundPan, u8 auxA, u8 auxB, u8 studio, u32 flags,
                              SND_STREAM_UPDATE_CALLBACK callback, void* user,
                              const SND_ADPCMSTREAM_INFO* adpcm);
void sndStreamFree(SND_STREAMID stream);
BOOL sndStreamMixParameterEx(SND_STREAMID stream, u8 volume, u8 pan, u8 surroundPan, u8 auxA,
                             u8 auxB);
BOOL sndStreamFrq(SND_STREAMID stream, u32 rate);
BOOL sndStreamADPCMParameter(SND_STREAMID stream, const SND_ADPCMSTREAM_INFO* adpcm);
// Starts playing from the start of the buffer.
BOOL sndStreamActivate(SND_STREAMID stream);
void sndStreamDeactivate(SND_STREAMID stream);
// Holds a playing stream where it is (silent, no callbacks), or lets it go on from there with its
// decoder's history, as if it had never stopped. Activation and deactivation let it go.
BOOL sndStreamHold(SND_STREAMID stream, BOOL hold);
// Copies spans of the buffer (offsets and lengths in samples) into the kit's copy.
BOOL sndStreamARAMUpdate(SND_STREAMID stream, u32 offset1, u32 length1, u32 offset2, u32 length2);
