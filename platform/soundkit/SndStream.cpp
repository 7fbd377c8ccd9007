/*
 * Makes, frees and steers the streams in the fixed slot table of snd::kit(). sndStreamAllocEx
 * claims a slot and gives it a zeroed copy buffer, plus a decode buffer for ADPCM;
 * sndStreamARAMUpdate fills that copy from the caller's buffer. Each public call builds
 * snd::Disabled before it touches the kit, and an ID that snd::find_stream does not know changes
 * nothing.
 */
#include "platform/soundkit/SndStream.h"

#include <cstring>
#include <new>

#include "platform/os/OSReport.h"
#include "platform/soundkit/DspAdpcm.h"
#include "platform/soundkit/Mixer.h"

namespace {

bool adpcm(const snd::Stream& s) {
    return s.flags & SND_STREAM_ADPCM;
}

// ADPCM sizes round up to whole frames: 15 samples take two frames, while 15 PCM samples take 30
// bytes.
size_t bytes_of(const snd::Stream& s, u64 samples) {
    return adpcm(s) ? (samples + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples * kAdpcmFrameBytes
                    : samples * sizeof(s16);
}

void set_coefs(snd::Stream& s, const SND_ADPCMSTREAM_INFO* info) {
    for (u32 i = 0; i < 16; ++i)
        s.coefs[i] = info ? info->coef[i / 2][i % 2] : 0;
}

bool copy_span(snd::Stream& s, u32 offset, u32 length) {
    if (!length) return true;
    // Testing offset first keeps samples - offset from wrapping, where offset + length could
    // overflow. With 280 samples, offset 252 allows a length up to 28. An ADPCM span must begin on
    // a frame, since bytes_of would round a mid-frame offset up.
    if (offset >= s.samples || length > s.samples - offset ||
        (adpcm(s) && offset % kAdpcmFrameSamples)) {
        OSReport("sndStreamARAMUpdate: span %u+%u is not inside the stream's %u samples\n", offset,
                 length, s.samples);
        return false;
    }
    const size_t at = bytes_of(s, offset);
    // An ADPCM length that ends inside a frame copies that whole frame, which still fits as the
    // stream's sample count is a multiple of 14.
    std::memcpy(s.aram + at, s.buffer + at, bytes_of(s, length));
    return true;
}

} // namespace

SND_STREAMID sndStreamAllocEx(u8 priority, void* buffer, u32 samples, u32 rate, u8 volume, u8 pan,
                              u8 surroundPan, u8 auxA, u8 auxB, u8 studio, u32 flags,
                              SND_STREAM_UPDATE_CALLBACK callback, void* user,
                              const SND_ADPCMSTREAM_INFO* adpcmInfo) {
    (void)priority; // streams never take effect voices, so nothing is stolen for them
    (void)surroundPan;
    (void)auxA;
    (void)auxB;
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed) return SND_ID_ERROR;
    const bool is_adpcm = flags & SND_STREAM_ADPCM;
    if (!buffer || studio >= k.studios || rate == 0 || rate > 192000 ||
        samples < 2 * kAdpcmFrameSamples || (is_adpcm && samples % kAdpcmFrameSamples)) {
        OSReport("sndStreamAllocEx: cannot stream %u samples at %u Hz from %p (%s)\n", samples,
                 rate, buffer, is_adpcm ? "ADPCM, whole frames of 14" : "PCM16");
        return SND_ID_ERROR;
    }
    for (u32 i = 0; i < SND_MAX_STREAMS; ++i) {
        snd::Stream& s = k.streams[i];
        if (s.allocated) continue;
        // Read before the slot is reset below. The number runs from 1 to 0xFFFFFE and then starts
        // again at 1, so it is never 0 here.
        const u32 generation = s.generation >= 0xFFFFFE ? 1 : s.generation + 1;
        s = snd::Stream{};
        // bytes_of reads the flags to choose the format, so they must be set before the size is
        // worked out.
        s.flags = flags;
        s.samples = samples;
        const size_t bytes = bytes_of(s, samples);
        s.aram = new (std::nothrow) u8[bytes]();
        s.decoded = is_adpcm ? new (std::nothrow) s16[samples]() : nullptr;
        if (!s.aram || (is_adpcm && !s.decoded)) {
            delete[] s.aram;
            delete[] s.decoded;
            s = snd::Stream{};
            OSReport("sndStreamAllocEx: out of memory\n");
            return SND_ID_ERROR;
        }
        s.allocated = true;
        s.active = !(flags & SND_STREAM_INACTIVE);
        s.generation = generation;
        s.buffer = static_cast<u8*>(buffer);
        s.rate = rate;
        s.volume = volume > 127 ? 127 : volume;
        s.pan = pan > 127 ? 127 : pan;
        s.callback = callback;
        s.user = user;
        set_coefs(s, adpcmInfo);
        return snd::make_id(i, generation);
    }
    OSReport("sndStreamAllocEx: all %u streams are taken\n", SND_MAX_STREAMS);
    return SND_ID_ERROR;
}

void sndStreamFree(SND_STREAMID stream) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s) return;
    delete[] s->aram;
    delete[] s->decoded;
    // Kept through the reset so that the next sndStreamAllocEx in this slot counts on from it
    // instead of starting over at 1.
    const u32 generation = s->generation;
    *s = snd::Stream{};
    s->generation = generation;
}

BOOL sndStreamMixParameterEx(SND_STREAMID stream, u8 volume, u8 pan, u8 surroundPan, u8 auxA,
                             u8 auxB) {
    (void)surroundPan;
    (void)auxA;
    (void)auxB;
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s) return FALSE;
    s->volume = volume > 127 ? 127 : volume;
    s->pan = pan > 127 ? 127 : pan;
    return TRUE;
}

BOOL sndStreamFrq(SND_STREAMID stream, u32 rate) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s || rate == 0 || rate > 192000) return FALSE;
    s->rate = rate;
    return TRUE;
}

BOOL sndStreamADPCMParameter(SND_STREAMID stream, const SND_ADPCMSTREAM_INFO* adpcmInfo) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s || !adpcmInfo) return FALSE;
    set_coefs(*s, adpcmInfo);
    return TRUE;
}

// The kit's copy is left alone, so spans sent with sndStreamARAMUpdate before activation are there
// to be played.
BOOL sndStreamActivate(SND_STREAMID stream) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s) return FALSE;
    s->active = true;
    s->held = false;
    s->position = 0;
    s->taken = 0;
    s->served = 0;
    s->decoded_to = 0;
    s->hist1 = s->hist2 = 0;
    s->gains = {};
    return TRUE;
}

// The slot and its buffers stay taken until sndStreamFree; a later sndStreamActivate starts from
// the beginning, not from here.
void sndStreamDeactivate(SND_STREAMID stream) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (s) {
        s->active = false;
        s->held = false;
    }
}

BOOL sndStreamHold(SND_STREAMID stream, BOOL hold) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s) return FALSE;
    s->held = hold != FALSE;
    return TRUE;
}

BOOL sndStreamARAMUpdate(SND_STREAMID stream, u32 offset1, u32 length1, u32 offset2, u32 length2) {
    snd::Disabled off;
    snd::Stream* s = snd::find_stream(stream);
    if (!s) return FALSE;
    // Both spans are tried even when the first is refused, so FALSE can still mean that one of
    // them was copied.
    const bool first = copy_span(*s, offset1, length1);
    const bool second = copy_span(*s, offset2, length2);
    return first && second ? TRUE : FALSE;
}
