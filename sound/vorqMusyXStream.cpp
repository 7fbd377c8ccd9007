/*
 * Streams ADPCM sound from one disc file, through a two-half buffer per channel, into sound kit
 * streams. vorqStreamStart takes a slot, channels and file entries and asks for the headers; the
 * disc callback then moves the slot on through first fill and activation. While it plays, the
 * kit's callback decides the next refill, vorqStreamProcess issues it, and the disc callback
 * passes the loaded half to the kit. Slots, channels and files live in one manager shared with
 * those callbacks, hence the lock. vorqStreamInit has to run first.
 */
#include "sound/vorqMusyXStream.h"

#include <cstring>
#include <initializer_list>

#include "assets/tazkFile.h"
#include "kernel/gcutils.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/os/OSReport.h"
#include "sound/vorqBank.h"
#include "sound/vorqMem.h"
#include "sound/vorqMusyX.h"
#include "sound/vorqSequence.h"

vorqStreamManager gVorqStreams{};

namespace {

vorqStreamManager& m = gVorqStreams;

constexpr u8 kCentre = 63;
constexpr u8 kLeft = 0;
constexpr u8 kRight = 127;
constexpr u32 kFlagSamples = 0x4; // sample flag: the higher read priority
// Internal channel flags: its data has all been read, and the last of it has played.
constexpr u8 kChannelDataEnd = 0x10;
constexpr u8 kChannelDrained = 0x02;
// Samples before a half's end at which its successor must be in (two of the kit's callbacks).
constexpr u32 kHoldMargin = 2 * SND_STREAM_SERVE_SAMPLES;

// Covers early returns too. Locks nest here, as when vorqStreamStart calls teardown, so the code
// relies on disableIRQ and enableIRQ counting their calls.
struct Lock {
    Lock() { disableIRQ(); }
    ~Lock() { enableIRQ(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// Built byte by byte, so neither alignment nor the host's byte order matters: 00 00 7D 00 gives
// 32000.
u32 be32(const u8* p) {
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

// An ADPCM frame is 8 bytes for 14 samples. The division comes first, so a partial frame counts
// for nothing: 32 bytes give 56 samples, and so do 39.
u32 samples_of(u32 bytes) {
    return bytes / 8 * 14;
}

// The count sits in bits 1 to 3, so flags of 0x04 give 2. Values other than 1 and 2 can come out;
// record_fits turns them down.
u8 channel_count(const vorqStreamRecord* r) {
    return u8((r->flags >> 1) & 7);
}

// One more than the slot's index, so that 0 stays free to mean that no stream was started.
u32 handle_of(const vorqStreamSlot& s) {
    return u32(&s - m.slots) + 1;
}

vorqStreamSlot* slot_of(const vorqPlayback* mp) {
    if (!mp) return nullptr;
    for (vorqStreamSlot& s : m.slots)
        if (s.state != VORQ_STREAM_FREE && s.playback == mp) return &s;
    return nullptr;
}

vorqStreamChannel* channel(const vorqStreamSlot& s, u32 i) {
    return s.channel[i] >= 0 ? &m.channels[s.channel[i]] : nullptr;
}

const vorqStreamRecord* record_of(const vorqPlayback* mp) {
    return static_cast<const vorqStreamRecord*>(mp->stream);
}

bool disc_error() {
    return tazkGetDiscErrorStatus() != 0;
}

// Cursor allocation as the pools do it: scan when no free record is known, then move on.
template <typename T, typename Free>
s32 cursor_take(T* records, u32 count, s32& cursor, Free is_free) {
    // A cursor of 0 or more names a record known to be free, so the scan is skipped. Code that
    // frees a record sets the cursor only while it is negative.
    if (cursor < 0) {
        for (u32 i = 0; i < count; ++i)
            if (is_free(records[i])) {
                cursor = s32(i);
                break;
            }
        if (cursor < 0) return -1;
    }
    const s32 taken = cursor;
    cursor = -1;
    // Probes the others in ring order: with record 2 of 4 taken, 3, 0 and 1. If none is free the
    // cursor stays -1 and the next call scans.
    for (u32 k = 1; k < count; ++k) {
        const u32 i = (u32(taken) + k) % count;
        if (is_free(records[i])) {
            cursor = s32(i);
            break;
        }
    }
    return taken;
}

// Leaves the buffer and the kit stream alone, as these outlive a single use of the channel.
void reset_channel(vorqStreamChannel& c) {
    c.flags = 0;
    c.pan = kCentre;
    c.slot = -1;
    c.file = -1;
    c.half[0] = c.half[1] = vorqStreamRead{};
    c.rate = VORQ_STREAM_MAX_RATE;
    c.offset = c.dataStart = c.readPos = c.dataLength = c.duration = 0;
    c.halfSamples = VORQ_STREAM_HALF_SAMPLES;
    c.loopCount = 0;
    c.loopValue = 0;
    c.wrapAddress = c.wrapLength = c.tailSamples = 0;
    c.coefs = {};
    c.bufferBytes = m.bufferBytes;
    c.bufferSamples = VORQ_STREAM_BUFFER_SAMPLES;
}

// The buffer and the kit stream are made once and kept.
bool equip_channel(vorqStreamChannel& c) {
    // Buffer and stream are tested separately, so a channel that failed at start-up gets another
    // try when vorqStreamStart takes it.
    if (!c.buffer)
        c.buffer = static_cast<u8*>(
            vorqHeapAlignedAlloc(VORQTAZK_HEAP, m.bufferBytes, "stream channel buffer"));
    if (!c.buffer) return false;
    if (c.stream == SND_ID_ERROR)
        c.stream = sndStreamAllocEx(255, c.buffer, VORQ_STREAM_BUFFER_SAMPLES,
                                    VORQ_STREAM_MAX_RATE, 127, kCentre, kCentre, 127, 0, 0,
                                    SND_STREAM_ADPCM | SND_STREAM_INACTIVE |
                                        SND_STREAM_CALLER_UPDATES,
                                    vorqStreamCallback, &c, nullptr);
    return c.stream != SND_ID_ERROR;
}

// Packs channel index and half into one callback argument: channel 3, half 1 gives 7, which 7 >> 1
// and 7 & 1 take apart again.
std::uintptr_t read_argument(const vorqStreamChannel& c, u32 h) {
    return std::uintptr_t(&c - m.channels) << 1 | h;
}

void seek_done(u32, std::uintptr_t argument) {
    Lock lock;
    vorqStreamChannel& c = m.channels[(argument >> 1) % VORQ_STREAM_CHANNELS];
    vorqStreamRead& r = c.half[argument & 1];
    if (r.seek) m.calls->freeQ(r.seek);
    r.seek = nullptr;
}

void update_pending(vorqStreamChannel& c) {
    if (c.half[0].busy || c.half[1].busy)
        c.flags |= VORQ_CHANNEL_READ_PENDING;
    else
        c.flags &= u8(~VORQ_CHANNEL_READ_PENDING);
}

// Decides a read of `bytes` at data offset `from` into the buffer at `at`; issued on the main thread.
void schedule(vorqStreamChannel& c, u32 h, u32 from, u32 bytes, u32 at) {
    // due lasts until the read is issued, busy until its data is in. Setting busy now makes refill
    // and the hold test see the half as not ready even before the disc is asked.
    vorqStreamRead& r = c.half[h];
    r.due = true;
    r.busy = true;
    r.offset = c.dataStart + from;
    r.bytes = bytes;
    r.at = at;
    c.flags |= VORQ_CHANNEL_READ_PENDING;
}

// A command the library served before handing it back has called back already, while the read
// did not hold it yet: it is freed here, or nothing would.
void keep_unless_done(tazkFileCommand*& slot, tazkFileCommand* command) {
    if (m.calls->checkQ(command)) {
        m.calls->freeQ(command);
        slot = nullptr;
    } else {
        slot = command;
    }
}

// Seek, then read. False when the file library has no command free (the read stays due).
bool issue(vorqStreamChannel& c, u32 h, s32 priority) {
    vorqStreamRead& r = c.half[h];
    tazkFile* file = m.files[c.file].file;
    const std::uintptr_t arg = read_argument(c, h);
    tazkFileCommand* seek = m.calls->seekAsync(file, s32(r.offset), 0, priority, seek_done, arg);
    if (!seek) {
        ++m.refusedCommands;
        return false;
    }
    keep_unless_done(r.seek, seek);
    r.due = false; // before the read: one served at once calls back now
    tazkFileCommand* read = m.calls->readAsync(c.buffer + r.at, 1, r.bytes, file, priority,
                                               vorqStreamDVDCallback, arg);
    if (!read) {
        // Due again, so that pump retries it. The seek already queued is withdrawn, as the retry
        // queues its own.
        r.due = true;
        if (r.seek) {
            m.calls->cancelQ(r.seek);
            m.calls->freeQ(r.seek);
            r.seek = nullptr;
        }
        ++m.refusedCommands;
        return false;
    }
    keep_unless_done(r.read, read);
    return true;
}

// Issues every due read (refused ones are tried again at the next service).
void pump() {
    for (vorqStreamChannel& c : m.channels) {
        if (!(c.flags & VORQ_CHANNEL_IN_USE) || c.slot < 0) continue;
        const u16 priority = m.slots[c.slot].priority;
        for (u32 h = 0; h < 2; ++h)
            if (c.half[h].due) issue(c, h, priority);
    }
}

// The file stays open for the next stream; vorqStreamUnInit closes it.
void free_file(s8& file) {
    if (file >= 0) m.files[file].free = true;
    file = -1;
}

// Stops the kit stream and cancels the outstanding commands before the channel can be taken again.
// With the flags at 0, vorqStreamDVDCallback ignores a completion that still arrives.
void free_channel(s8& index) {
    if (index < 0) return;
    vorqStreamChannel& c = m.channels[index];
    sndStreamDeactivate(c.stream);
    for (vorqStreamRead& r : c.half) {
        for (tazkFileCommand** cmd : {&r.seek, &r.read})
            if (*cmd) {
                m.calls->cancelQ(*cmd);
                m.calls->freeQ(*cmd);
                *cmd = nullptr;
            }
        r.due = r.busy = false;
    }
    c.flags = 0;
    free_file(c.file);
    if (m.channelCursor < 0) m.channelCursor = index;
    index = -1;
}

// Works on a half-built slot too, since free_channel skips an index of -1; vorqStreamStart relies
// on this when it backs out. The playback's flags are left to the caller.
void teardown(vorqStreamSlot& s) {
    Lock lock;
    free_channel(s.channel[0]);
    free_channel(s.channel[1]);
    s.state = VORQ_STREAM_FREE;
    s.flags = 0;
    s.playback = nullptr;
    if (m.slotCursor < 0) m.slotCursor = s32(&s - m.slots);
}

// Every end that is not a stop: the sound ends instead of waiting for ever.
void finish(vorqStreamSlot& s) {
    // Taken before teardown, which clears the slot's pointer.
    vorqPlayback* mp = s.playback;
    teardown(s);
    if (mp) {
        mp->flags |= VORQ_PLAYBACK_FINISHED;
        mp->flags &= u8(~VORQ_PLAYBACK_WAITING);
    }
}

// Scales the slot's volume and the channel's pan by the system's current values. Without a sound,
// bank or system there is nothing to scale by, and the kit keeps its present mix.
void mix(const vorqStreamSlot& s, const vorqStreamChannel& c, bool mute) {
    const vorqPlayback* mp = s.playback;
    const vorqSystem* msi = mp && mp->sound && mp->sound->bank ? mp->sound->bank->system : nullptr;
    if (!msi) return;
    const vorqKitValues v = vorqSystemKitValues(msi, mp->flags & VORQ_PLAYBACK_DUCKABLE);
    const u8 vol = mute ? 0 : vorqMusyXScale(s.volume, v.vol);
    sndStreamMixParameterEx(c.stream, vol, vorqMusyXScalePan(c.pan, v.pan), 0, 0, 0);
}

void remix(const vorqStreamSlot& s) {
    const bool mute = disc_error();
    for (u32 i = 0; i < s.channels; ++i)
        if (const vorqStreamChannel* c = channel(s, i)) mix(s, *c, mute);
}

// While a stream plays, the flag names the half being heard, which is also the next to be
// refilled.
void flip(vorqStreamChannel& c) {
    c.flags ^= VORQ_CHANNEL_SECOND_HALF;
}

// Refills the half that has just played (or, at activation, the second half).
u32 refill(vorqStreamChannel& c) {
    const u32 h = (c.flags & VORQ_CHANNEL_SECOND_HALF) ? 1 : 0;
    if (c.half[h].busy) return 0; // its last read is still out: asked again at the next callback
    const u32 at = h * VORQ_STREAM_HALF_BYTES;
    // Cleared first, so that a last piece shorter than the half is followed by silence instead of
    // older audio.
    std::memset(c.buffer + at, 0, VORQ_STREAM_HALF_BYTES);
    const u32 left = c.dataLength - c.readPos;
    u32 n = left < VORQ_STREAM_HALF_BYTES ? left : VORQ_STREAM_HALF_BYTES;
    // With H for a half and 2.5 H of data, the first two halves take H each and leave 0.5 H. If
    // repeats remain, this half gets that 0.5 H, and the wrap read adds 0.5 H from the data's
    // start.
    if (left < VORQ_STREAM_HALF_BYTES) {
        if (c.loopCount != 0) {
            // The count is of repeats, so 2 plays the data three times; -1 repeats for ever.
            if (c.loopCount != -1) --c.loopCount;
            if (n == 0) {
                c.readPos = 0; // the data ended on the boundary: the next pass fills the half
                n = c.dataLength < VORQ_STREAM_HALF_BYTES ? c.dataLength : VORQ_STREAM_HALF_BYTES;
            } else {
                // One read cannot cover both the end and the start of the data. The rest of the
                // half is noted here, and vorqStreamDVDCallback asks for it once the first piece
                // is in.
                c.wrapAddress = at + n;
                c.wrapLength = VORQ_STREAM_HALF_BYTES - n;
                c.flags |= VORQ_CHANNEL_WRAP;
            }
        } else if (n == 0) {
            // Returning before tailSamples is set keeps the previous refill's count. That refill
            // filled the half now starting to play, so vorqStreamCallback can tell when its last
            // data is out.
            c.flags |= kChannelDataEnd;
            flip(c);
            return c.halfSamples;
        }
    }
    c.tailSamples = samples_of(n);
    schedule(c, h, c.readPos, n, at);
    c.readPos += n;
    flip(c);
    return c.halfSamples;
}

bool all_channels(const vorqStreamSlot& s, u8 flag) {
    for (u32 i = 0; i < s.channels; ++i) {
        const vorqStreamChannel* c = channel(s, i);
        if (!c || !(c->flags & flag)) return false;
    }
    return true;
}

bool any_pending(const vorqStreamSlot& s) {
    for (u32 i = 0; i < s.channels; ++i) {
        const vorqStreamChannel* c = channel(s, i);
        if (c && (c->flags & VORQ_CHANNEL_READ_PENDING)) return true;
    }
    return false;
}

// The half a channel plays after the one playing now.
vorqStreamRead& next_half(vorqStreamChannel& c) {
    return c.half[(c.flags & VORQ_CHANNEL_SECOND_HALF) ? 0 : 1];
}

// A refill that will not be in by the time its half plays holds every channel of the stream
// where it is, before the kit decodes any of that half: played again, a half would decode from
// another history and sound as noise until a frame that needs none. The stream goes on, with
// nothing lost, once every channel's next half is in.
void hold(vorqStreamSlot& s) {
    for (u32 i = 0; i < s.channels; ++i)
        if (vorqStreamChannel* c = channel(s, i)) {
            // Held even if this channel's own half is in, so that the two sides of a stereo stream
            // stay together.
            sndStreamHold(c->stream, TRUE);
            if (next_half(*c).busy) c->flags |= VORQ_CHANNEL_LATE;
        }
    s.flags |= VORQ_STREAM_HELD;
    ++m.lateRefills;
}

void release_if_ready(vorqStreamSlot& s) {
    if (!(s.flags & VORQ_STREAM_HELD)) return;
    // Checked for all channels before the first is released, so that they resume together.
    for (u32 i = 0; i < s.channels; ++i) {
        vorqStreamChannel* c = channel(s, i);
        if (c && next_half(*c).busy) return;
    }
    for (u32 i = 0; i < s.channels; ++i)
        if (vorqStreamChannel* c = channel(s, i)) {
            c->flags &= u8(~VORQ_CHANNEL_LATE);
            sndStreamHold(c->stream, FALSE);
        }
    s.flags &= u8(~VORQ_STREAM_HELD);
}

// The first half of each channel must already be in its buffer. It goes to the kit, the stream
// starts, and refill then asks for the second half. If one channel fails to activate, finish takes
// the whole stream down and the sound ends.
bool activate(vorqStreamSlot& s) {
    Lock lock;
    vorqPlayback* mp = s.playback;
    mp->flags &= u8(~VORQ_PLAYBACK_WAITING);
    bool ok = true;
    for (u32 i = 0; i < s.channels; ++i) {
        vorqStreamChannel* c = channel(s, i);
        if (!c) {
            ok = false;
            continue;
        }
        sndStreamARAMUpdate(c->stream, 0, c->halfSamples, 0, 0);
        // Points the refill below at the second half; refill flips back to the first, the one then
        // playing.
        flip(*c);
        mix(s, *c, false);
        sndStreamFrq(c->stream, c->rate);
        sndStreamADPCMParameter(c->stream, &c->coefs);
        if (!sndStreamActivate(c->stream)) ok = false;
    }
    for (u32 i = 0; i < s.channels; ++i)
        if (vorqStreamChannel* c = channel(s, i)) refill(*c);
    if (ok) {
        s.state = VORQ_STREAM_PLAYING;
        s.lastTime = OSGetTime();
        pump();
        return true;
    }
    const vorqStreamRecord* r = record_of(mp);
    OSReport("vorqStreamActivate: activate failed, killing stream %s.\n", r ? r->name : "");
    finish(s);
    return false;
}

// Every channel's header is in: read the first half of each.
void start_fill(vorqStreamSlot& s) {
    // Set before pump, as is the new state: a read served at once calls vorqStreamDVDCallback from
    // inside pump, which counts pending down and acts on the state.
    s.pending = s.channels;
    for (u32 i = 0; i < s.channels; ++i) {
        vorqStreamChannel& c = *channel(s, i);
        // The header was read into this same buffer, and short data may not cover it, so the
        // buffer is cleared.
        if (c.dataLength < VORQ_STREAM_HALF_BYTES) std::memset(c.buffer, 0, c.bufferBytes);
        const u32 n =
            c.dataLength < VORQ_STREAM_HALF_BYTES ? c.dataLength : VORQ_STREAM_HALF_BYTES;
        schedule(c, 0, 0, n, 0);
        c.readPos = n;
        c.tailSamples = samples_of(n);
    }
    s.duration = channel(s, 0)->duration;
    s.elapsed = 0;
    // PRELOADED says that the fill has been asked for, not that it is in;
    // vorqStreamPreloadActivate checks for pending reads as well.
    s.state = s.state == VORQ_STREAM_STARTING_PRELOAD ? VORQ_STREAM_PRELOADED : VORQ_STREAM_FILLING;
    pump();
}

// False when the header is refused (rate 0 or above 48000, or data outside the file).
bool read_header(vorqStreamChannel& c) {
    const u8* b = c.buffer;
    const u32 samples = be32(b), nibbles = be32(b + 4), rate = be32(b + 8);
    // Two nibbles make a byte, and the length is cut to a multiple of 32: 1000 nibbles are 500
    // bytes, of which 480 are used.
    const u32 length = (nibbles / 2) & ~31u;
    const tazkFile* file = m.files[c.file].file;
    if (rate == 0 || rate > VORQ_STREAM_MAX_RATE || length == 0) return false;
    // Summed in 64 bits, as a large offset would wrap in 32 and pass the test.
    if (u64(c.offset) + VORQ_STREAM_HEADER_BYTES + length > file->length) return false;
    c.dataStart = c.offset + VORQ_STREAM_HEADER_BYTES;
    c.dataLength = length;
    c.rate = rate;
    // In milliseconds: 96000 samples at 32000 give 3000. The 64-bit factor keeps the product from
    // overflowing on long sounds.
    c.duration = u32(1000ull * samples / rate);
    // Sixteen big-endian values in pairs from byte 28: value 5 comes from bytes 38 and 39 and goes
    // to coef[2][1].
    for (u32 i = 0; i < 16; ++i)
        c.coefs.coef[i / 2][i % 2] = s16(u16(b[28 + 2 * i] << 8 | b[29 + 2 * i]));
    return true;
}

// Checks that each channel's header lies inside the file; the data has to wait for read_header,
// which learns its length. The first entry stands for all, as they open the same file.
bool record_fits(const vorqStreamRecord* r, u8 channels) {
    if (!r || (channels != 1 && channels != 2)) return false;
    const u32 length = m.files[0].file ? m.files[0].file->length : 0;
    for (u32 i = 0; i < channels; ++i) {
        const u32 offset = i ? r->offset2 : r->offset1;
        if (u64(offset) + VORQ_STREAM_HEADER_BYTES > length) return false;
    }
    return true;
}

} // namespace

void vorqStreamInit() {
    Lock lock;
    m.bufferBytes = VORQ_STREAM_BUFFER_BYTES;
    m.calls = &g_SysCalls;
    for (vorqStreamSlot& s : m.slots) {
        s = vorqStreamSlot{};
        s.channel[0] = s.channel[1] = -1;
    }
    for (vorqStreamChannel& c : m.channels) {
        reset_channel(c);
        // Without a buffer no kit stream has been made either, and the marker has equip_channel
        // allocate one. If the buffers were kept, so are their streams.
        if (!c.buffer) c.stream = SND_ID_ERROR;
        equip_channel(c);
    }
    m.slotCursor = m.channelCursor = -1;
    m.lateRefills = m.refusedCommands = 0;
    m.fileMissing = false;
    // The same file is opened once per entry, so that channels reading different places each have
    // a position of their own.
    for (vorqStreamFileEntry& f : m.files) {
        f.file = m.calls->open ? m.calls->open(VORQ_STREAM_FILE, "rbu") : nullptr;
        f.free = f.file != nullptr;
        if (!f.file && !m.fileMissing) {
            OSReport("VorqStream: cannot open %s; no stream will play\n", VORQ_STREAM_FILE);
            m.fileMissing = true;
        }
    }
}

// Slots are torn down before kit streams, buffers and files go, since an active stream or an
// outstanding read may still use them. The playbacks are not marked finished here.
void vorqStreamUnInit() {
    for (vorqStreamSlot& s : m.slots)
        if (s.state != VORQ_STREAM_FREE) teardown(s);
    Lock lock;
    for (vorqStreamChannel& c : m.channels) {
        if (c.stream != SND_ID_ERROR) sndStreamFree(c.stream);
        c.stream = SND_ID_ERROR;
        if (c.buffer) quibHeapFree(c.buffer);
        c.buffer = nullptr;
    }
    for (vorqStreamFileEntry& f : m.files) {
        if (f.file) m.calls->close(f.file);
        f = {};
    }
}

// Returns a handle above 0, or 0 if the stream cannot start, after giving back what it had taken.
// Sound follows later, from the disc callback; a preloaded stream stops after its first fill until
// vorqStreamPreloadActivate.
u32 vorqStreamStart(vorqBank* bank, vorqPlayback* mp, u8 volume, u8 pan, s32 preload) {
    (void)bank;
    (void)pan; // mono plays centre, stereo hard left and right
    if (!mp || !mp->sample || m.fileMissing) return 0; // a missing file was reported at start-up
    const vorqStreamRecord* r = record_of(mp);
    const u8 channels = r ? channel_count(r) : 0;
    if (!record_fits(r, channels)) {
        OSReport("VorqStream: stream %s refused: %u channels, offsets %u and %u in %u bytes\n",
                 r ? r->name : "(none)", u32(channels), r ? r->offset1 : 0, r ? r->offset2 : 0,
                 m.files[0].file ? m.files[0].file->length : 0);
        return 0;
    }
    Lock lock;
    if (vorqStreamSlot* started = slot_of(mp)) return handle_of(*started); // already under way
    vorqStreamSlot* s = nullptr;
    {
        const s32 i = cursor_take(m.slots, VORQ_STREAM_SLOTS, m.slotCursor,
                                  [](const vorqStreamSlot& x) { return x.state == 0; });
        if (i < 0) return 0;
        s = &m.slots[i];
        *s = vorqStreamSlot{};
        s->channel[0] = s->channel[1] = -1;
        s->state = VORQ_STREAM_TAKEN;
        s->playback = mp;
        // Streams play 17 steps quieter than asked, but not below 0: 100 becomes 83, and 10
        // becomes 0.
        s->volume = volume > 17 ? u8(volume - 17) : 0;
        s->priority = (mp->sample->flags & kFlagSamples) ? 11 : 10;
        s->channels = channels;
        for (u32 k = 0; k < channels; ++k) {
            const s32 ci = cursor_take(m.channels, VORQ_STREAM_CHANNELS, m.channelCursor,
                                       [](const vorqStreamChannel& x) {
                                           return !(x.flags & VORQ_CHANNEL_IN_USE);
                                       });
            if (ci < 0) {
                teardown(*s);
                return 0;
            }
            vorqStreamChannel& c = m.channels[ci];
            reset_channel(c);
            c.flags = VORQ_CHANNEL_IN_USE;
            c.slot = s8(s - m.slots);
            // Recorded before equip_channel can fail, so that teardown gives this channel back
            // too.
            s->channel[k] = s8(ci);
            if (!equip_channel(c)) {
                teardown(*s);
                return 0;
            }
        }
        s->pending = channels;
        mp->flags |= VORQ_PLAYBACK_WAITING;
    }
    for (u32 k = 0; k < channels; ++k) {
        vorqStreamChannel& c = *channel(*s, k);
        s32 f = -1;
        for (u32 i = 0; i < VORQ_STREAM_CHANNELS && f < 0; ++i)
            if (m.files[i].free && m.files[i].file) f = s32(i);
        if (f < 0) {
            OSReport("VorqStream: tazkOpenStream() overflow too many open files %d\n",
                     s32(VORQ_STREAM_CHANNELS));
            mp->flags &= u8(~VORQ_PLAYBACK_WAITING);
            teardown(*s);
            return 0;
        }
        m.files[f].free = false;
        c.file = s8(f);
        tazkFile* file = m.files[f].file;
        file->flags |= TAZK_FILE_IN_USE | TAZK_FILE_OPEN;
        file->position = 0;
        file->requested = file->delivered = 0;
        c.pan = channels == 1 ? kCentre : (k == 0 ? kLeft : kRight);
        c.loopCount = s32(mp->value1);
        c.loopValue = mp->value2;
        c.offset = k ? r->offset2 : r->offset1;
    }
    // The state has to stand before the reads are issued, since a read served at once calls back
    // inside issue.
    s->state = preload ? VORQ_STREAM_STARTING_PRELOAD : VORQ_STREAM_STARTING;
    for (u32 k = 0; k < channels; ++k) {
        vorqStreamChannel& c = *channel(*s, k);
        // schedule adds dataStart, so it points at the header for now; read_header moves it past.
        c.dataStart = c.offset; // the header comes first
        schedule(c, 0, 0, VORQ_STREAM_HEADER_BYTES, 0);
        // Issued here and not through pump, so that a refusal fails the start instead of staying
        // due.
        if (!issue(c, 0, s->priority)) {
            mp->flags &= u8(~VORQ_PLAYBACK_WAITING);
            teardown(*s);
            return 0;
        }
    }
    return handle_of(*s);
}

void vorqStreamDVDCallback(u32 result, std::uintptr_t argument) {
    Lock lock;
    vorqStreamChannel& c = m.channels[(argument >> 1) % VORQ_STREAM_CHANNELS];
    vorqStreamRead& r = c.half[argument & 1];
    // Drops completions for a channel since freed, or for a half with no read issued.
    if (!(c.flags & VORQ_CHANNEL_IN_USE) || c.slot < 0 || !r.busy || r.due) return;
    if (r.read) m.calls->freeQ(r.read);
    r.read = nullptr;
    r.busy = false;
    update_pending(c);
    vorqStreamSlot& s = m.slots[c.slot];
    if (result != r.bytes) {
        finish(s); // a failed read would leave the sound waiting for ever
        return;
    }
    switch (s.state) {
    case VORQ_STREAM_STARTING:
    case VORQ_STREAM_STARTING_PRELOAD:
        if (!read_header(c)) {
            const vorqStreamRecord* rec = record_of(s.playback);
            OSReport("VorqStream: stream %s refused at its header\n", rec ? rec->name : "");
            finish(s);
            return;
        }
        // A stereo slot waits for both headers: pending goes from 2 to 1 to 0, and the last one in
        // starts the fill of both channels.
        if (s.pending) --s.pending;
        if (s.pending == 0) start_fill(s);
        break;
    case VORQ_STREAM_FILLING:
        if (s.pending) --s.pending;
        if (s.pending == 0) activate(s);
        break;
    case VORQ_STREAM_PRELOADED:
        if (s.pending) --s.pending;
        break;
    case VORQ_STREAM_PLAYING: {
        const u32 h = argument & 1;
        // The half is complete only after its second piece. schedule makes it busy again, so the
        // kit is given the half once, whole, and a late second piece holds the stream like any
        // other.
        if (c.flags & VORQ_CHANNEL_WRAP) {
            c.flags &= u8(~VORQ_CHANNEL_WRAP);
            const u32 n = c.wrapLength < c.dataLength ? c.wrapLength : c.dataLength;
            schedule(c, h, 0, n, c.wrapAddress);
            c.readPos = n;
            issue(c, h, s.priority);
        } else {
            sndStreamARAMUpdate(c.stream, h * c.halfSamples, c.halfSamples, 0, 0);
            release_if_ready(s);
        }
        break;
    }
    default:
        break;
    }
}

u32 vorqStreamCallback(void*, u32 length1, void*, u32 length2, void* user) {
    Lock lock;
    auto* c = static_cast<vorqStreamChannel*>(user);
    if (!c || !(c->flags & VORQ_CHANNEL_IN_USE) || c->slot < 0) return 0;
    // Samples since the last refill, in two lengths because a span can run past the buffer's end.
    const u32 played = length1 + length2;
    if (c->flags & kChannelDataEnd) {
        // The spans keep growing from the last refill until the last data has played.
        if (!(c->flags & kChannelDrained) && played >= c->tailSamples) {
            c->flags |= kChannelDrained;
            // The kit goes on round the buffer, so the channel is muted until vorqStreamProcess
            // finds every channel drained and ends the stream.
            sndStreamMixParameterEx(c->stream, 0, kCentre, 0, 0, 0);
        }
        return 0;
    }
    vorqStreamSlot& s = m.slots[c->slot];
    // If a half were 1000 samples and the margin 100, this would begin to hold at 900. It comes
    // before the refill test, so refill is reached only with the next half in.
    if (played + kHoldMargin >= c->halfSamples && next_half(*c).busy) {
        hold(s);
        return 0;
    }
    if (played < c->halfSamples) return 0;
    return refill(*c);
}

// Has to be called regularly while a stream lives: its pump issues the refills decided in the
// kit's callback and retries refused reads.
void vorqStreamProcess(vorqPlayback* mp) {
    vorqStreamSlot* s = slot_of(mp);
    if (!s) return;
    if (s->channels == 2 && s->channel[1] < 0) {
        finish(*s);
        return;
    }
    {
        Lock lock;
        pump();
        // Leaving here keeps lastTime, so no time is lost: of two passes 16 ms apart, if the first
        // is skipped, the second adds 32.
        if (s->state != VORQ_STREAM_PLAYING || any_pending(*s)) return;
    }
    const OSTime now = OSGetTime();
    // Time under a disc error does not count, but lastTime still moves on, so it is not added
    // afterwards.
    if (!disc_error()) s->elapsed += u32(OSTicksToMilliseconds(now - s->lastTime));
    s->lastTime = now;
    bool drained;
    {
        Lock lock;
        drained = all_channels(*s, kChannelDrained);
        if (all_channels(*s, kChannelDataEnd)) s->flags |= VORQ_STREAM_DATA_END;
    }
    if (drained) {
        finish(*s);
        return;
    }
    Lock lock;
    remix(*s);
}

void vorqStreamPreloadActivate(vorqPlayback* mp) {
    vorqStreamSlot* s = slot_of(mp);
    if (!s) return;
    if (!channel(*s, 0) || (s->channels == 2 && !channel(*s, 1))) {
        mp->flags |= VORQ_PLAYBACK_FINISHED;
        return;
    }
    Lock lock;
    if (s->state == VORQ_STREAM_PRELOADED && !any_pending(*s)) {
        activate(*s);
        return;
    }
    // Not ready yet: the slot joins the ordinary path, and the disc callback activates it once its
    // reads are in.
    if (s->state == VORQ_STREAM_STARTING_PRELOAD) s->state = VORQ_STREAM_STARTING;
    if (s->state == VORQ_STREAM_PRELOADED) s->state = VORQ_STREAM_FILLING;
    pump();
}

// Unlike finish, this leaves the playback unmarked, as the caller is the one ending it.
void vorqStreamStop(vorqPlayback* mp) {
    if (vorqStreamSlot* s = slot_of(mp)) teardown(*s);
}

void vorqStreamSetVol(vorqPlayback* mp, u8 volume) {
    vorqStreamSlot* s = slot_of(mp);
    if (!s) return;
    Lock lock;
    s->volume = volume > 17 ? u8(volume - 17) : 0;
    // In earlier states the value is just kept, and activate applies it through mix.
    if (s->state == VORQ_STREAM_PLAYING) remix(*s);
}

void vorqStreamSetPan(vorqPlayback* mp, u8 pan) {
    vorqStreamSlot* s = slot_of(mp);
    if (!s) return;
    Lock lock;
    // A stereo stream keeps its sides hard left and right, so the request changes nothing there.
    if (s->channels == 1)
        if (vorqStreamChannel* c = channel(*s, 0)) c->pan = pan;
    if (s->state == VORQ_STREAM_PLAYING) remix(*s);
}

// A stream plays at its header's rate, set at activation, so a pitch request has no effect.
void vorqStreamSetPitch(vorqPlayback*) {}
