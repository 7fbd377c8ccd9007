/*
 * Mixes effect voices and streams into stereo blocks for the audio DMA and keeps the state they
 * share. For each block the handler moves the volume ramps, adds voices and then streams into a
 * float buffer, runs the stream callbacks, and last rounds and clips to 16 bits. Voices and
 * streams step through their source by a 32.32 position and glide from the gains of the block
 * before. Callers reach a voice or stream through an id, which stops matching once its slot is
 * used again.
 */
#include "platform/soundkit/Mixer.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AI.h"
#include "platform/soundkit/DspAdpcm.h"

namespace snd {
namespace {

Kit g_kit;
SND_HOOKS g_hooks{nullptr, nullptr};

// 2 to the power -32: turns the low half of a 32.32 position into a fraction of a sample.
constexpr f32 kFrac = 1.0f / 4294967296.0f;
constexpr u32 kMaxSilenceFrames = 256;
const s16 kSilence[2 * kMaxSilenceFrames] = {};

// Equal-power pan law: 0 all left, 127 all right.
struct PanTable {
    std::array<f32, 128> left{};
    std::array<f32, 128> right{};
    PanTable() {
        for (int p = 0; p < 128; ++p) {
            const double a = double(p) / 127.0 * 1.5707963267948966;
            left[p] = static_cast<f32>(std::cos(a));
            right[p] = static_cast<f32>(std::sin(a));
        }
        // The cosine of a rounded pi/2 is not quite 0, so the far side is silenced by hand.
        left[127] = 0.0f;
        right[0] = 0.0f;
    }
};
const PanTable kPan;

// Source samples per output frame, as 32.32. Pitch 8192 gives a factor of 1 and 9728 a factor of
// 2; a 32000 Hz sample at 8192 on a 48000 Hz output steps by 2/3, stored as 2863311531.
u64 step_for(u16 pitch, u32 source_rate, u32 out_rate) {
    const double ratio = std::exp2((double(pitch) - 8192.0) / 1536.0) * double(source_rate) /
                         double(out_rate ? out_rate : 1);
    return static_cast<u64>(std::llround(ratio * 4294967296.0));
}

// Mono ignores pan and gives each side 0.707 of the gain, about what a centred pan gives in
// stereo. A hard pan of 64 or more snaps the pan to the nearer end, so 63 becomes 0 and 64 becomes
// 127.
void target_gains(const Kit& k, f32 gain, u8 pan, u8 hard_pan, f32* left, f32* right) {
    if (k.output_mode == SND_OUTPUTMODE_MONO) {
        *left = *right = gain * 0.70710678f;
        return;
    }
    u8 p = pan > 127 ? 127 : pan;
    if (hard_pan >= 64) p = p < 64 ? 0 : 127;
    *left = gain * kPan.left[p];
    *right = gain * kPan.right[p];
}

void advance(VolumeRamp& r) {
    if (r.step == 0.0f) return;
    r.value += r.step;
    // The test depends on the direction of the ramp. Landing exactly on the target removes
    // overshoot and rounding error, and a step of 0 marks the ramp as finished.
    if ((r.step > 0.0f && r.value >= r.target) || (r.step < 0.0f && r.value <= r.target)) {
        r.value = r.target;
        r.step = 0.0f;
    }
}

// Returns false when a one-shot voice ran past its end.
bool mix_voice(Kit& k, Voice& v, u32 frames) {
    const Sample& s = *v.sample;
    const s16* pcm = s.pcm.data();
    const u64 count = s.pcm.size();
    // A looping voice turns back at loop_end, so samples stored after it never play.
    const u64 end = s.loops ? s.loop_end : count;
    const u64 loop_len = s.loops ? u64(s.loop_end - s.loop_start) : 0;
    // Five levels of 0 to 127 are multiplied; the divisor makes all of them at 127 a gain of 1.
    const f32 gain = f32(v.start_volume) * f32(v.effect_volume) * f32(v.volume) *
                     k.volume_groups[v.volume_group].value * k.master_fx.value *
                     (1.0f / (127.0f * 127.0f * 127.0f * 127.0f * 127.0f));
    f32 tl, tr;
    // A keyed-off voice heads for gain 0 over this block, and the return value then has it
    // dropped.
    target_gains(k, v.releasing ? 0.0f : gain, v.pan, v.hard_pan, &tl, &tr);
    // A new voice has no earlier gain and starts at its target; ramping from 0 would soften its
    // attack.
    f32 gl = v.gains.set ? v.gains.left : tl;
    f32 gr = v.gains.set ? v.gains.right : tr;
    const f32 dl = (tl - gl) / f32(frames);
    const f32 dr = (tr - gr) / f32(frames);
    const u64 step = step_for(v.pitch, s.rate, k.rate);
    u64 pos = v.position;
    f32* out = k.mix.data();
    bool alive = true;
    for (u32 f = 0; f < frames; ++f) {
        u64 i = pos >> 32;
        if (i >= end) {
            if (!s.loops) {
                alive = false;
                break;
            }
            // The modulo covers a step longer than the loop. With a loop from 100 to 200, index
            // 205 goes to 105 and index 315 to 115. The fraction is kept so that the pitch stays
            // even across the seam.
            const u64 over = (i - end) % loop_len;
            pos = ((s.loop_start + over) << 32) | (pos & 0xFFFFFFFFu);
            i = pos >> 32;
        }
        const f32 s0 = pcm[i];
        const u64 j = i + 1;
        // Interpolation needs a right-hand neighbour: at the end a loop uses its first sample, and
        // a one-shot repeats its last.
        const f32 s1 = j < end ? pcm[j] : (s.loops ? pcm[s.loop_start] : s0);
        const f32 x = s0 + (s1 - s0) * (f32(u32(pos)) * kFrac);
        out[2 * f] += x * gl;
        out[2 * f + 1] += x * gr;
        gl += dl;
        gr += dr;
        pos += step;
    }
    v.position = pos;
    v.gains = {tl, tr, true};
    return alive && !v.releasing;
}

s16 stream_sample(Stream& s, u64 index) {
    if (!(s.flags & SND_STREAM_ADPCM))
        return reinterpret_cast<const s16*>(s.aram)[index % s.samples];
    // Decode in play order, a frame at a time, just before it plays: updates of the kit's
    // copy count until then, and the history runs on across the ring's wrap.
    while (index >= s.decoded_to) {
        // decoded_to only grows, and the modulo finds its frame in the ring: with 1400 samples
        // (100 frames), 1414 is frame 101 and lands on frame 1.
        const u64 frame = (s.decoded_to / kAdpcmFrameSamples) % (s.samples / kAdpcmFrameSamples);
        DspAdpcmHistory h{s.hist1, s.hist2};
        dsp_adpcm_decode_frame(s.aram + frame * kAdpcmFrameBytes, s.coefs, &h,
                               s.decoded + frame * kAdpcmFrameSamples);
        s.hist1 = h.hist1;
        s.hist2 = h.hist2;
        s.decoded_to += kAdpcmFrameSamples;
    }
    return s.decoded[index % s.samples];
}

void mix_stream(Kit& k, Stream& s, u32 frames) {
    const f32 gain = f32(s.volume) * k.volume_groups[SND_VOLGROUP_STREAMS].value *
                     k.master_fx.value * (1.0f / (127.0f * 127.0f * 127.0f));
    f32 tl, tr;
    target_gains(k, gain, s.pan, 0, &tl, &tr);
    f32 gl = s.gains.set ? s.gains.left : tl;
    f32 gr = s.gains.set ? s.gains.right : tr;
    const f32 dl = (tl - gl) / f32(frames);
    const f32 dr = (tr - gr) / f32(frames);
    // Streams have no pitch control, so the neutral 8192 leaves just the rate conversion.
    const u64 step = step_for(8192, s.rate, k.rate);
    u64 pos = s.position;
    f32* out = k.mix.data();
    for (u32 f = 0; f < frames; ++f) {
        const u64 i = pos >> 32;
        const f32 s0 = stream_sample(s, i);
        const f32 s1 = stream_sample(s, i + 1);
        const f32 x = s0 + (s1 - s0) * (f32(u32(pos)) * kFrac);
        out[2 * f] += x * gl;
        out[2 * f + 1] += x * gr;
        gl += dl;
        gr += dr;
        pos += step;
    }
    s.position = pos;
    s.gains = {tl, tr, true};
}

u32 unit(const Stream& s) {
    return (s.flags & SND_STREAM_ADPCM) ? kAdpcmFrameSamples : 1;
}

// For ADPCM, samples must be a whole number of frames: 28 samples are 16 bytes, against 56 as PCM.
size_t bytes_of(const Stream& s, u64 samples) {
    return (s.flags & SND_STREAM_ADPCM) ? samples / kAdpcmFrameSamples * kAdpcmFrameBytes
                                        : samples * sizeof(s16);
}

// Offers the played samples to the stream's callback (see SndStream.h).
void offer(Stream& s) {
    // Kept to notice a callback that frees this stream and lets its slot be used again.
    const u32 id_generation = s.generation;
    const u64 u = unit(s);
    // Only whole units are offered: at position 30 an ADPCM stream has 28 samples to hand out.
    const u64 played = (s.position >> 32) / u * u;
    // An owner that fell more than a ring behind loses the oldest part: with 1000 samples, played
    // 2500 and taken 1000, taken moves to 1500. An offer thus never exceeds the ring.
    if (played - s.taken > s.samples) s.taken = played - s.samples;
    // Streams are served once per SND_STREAM_SERVE_SAMPLES of play, after the mixing block
    // that comes within half a period of the next multiple of it: an owner that refills the
    // fixed block whose start lies nearest the play position then fills the block ahead.
    constexpr u64 kHalf = SND_STREAM_SERVE_SAMPLES / 2;
    if ((played + kHalf) / SND_STREAM_SERVE_SAMPLES ==
        (s.served + kHalf) / SND_STREAM_SERVE_SAMPLES)
        return;
    s.served = played;
    const u64 offered = played - s.taken;
    if (!offered || !s.callback) return;
    const u64 start = s.taken % s.samples;
    // The offer is split where the ring ends: from 900 in a ring of 1000, 300 samples become 100
    // and then 200 from the start.
    const u64 len1 = offered < s.samples - start ? offered : s.samples - start;
    const u64 len2 = offered - len1;
    u64 n = s.callback(s.buffer + bytes_of(s, start), u32(len1), s.buffer, u32(len2), s.user);
    // After a stop, free or restart inside the callback, its answer no longer applies to this
    // slot.
    if (!s.allocated || !s.active || s.generation != id_generation) return;
    if (n > offered) n = offered;
    n = n / u * u;
    // Accepted samples go from the owner's buffer to the kit's copy, which is what plays. With
    // SND_STREAM_CALLER_UPDATES set, nothing is copied here.
    if (!(s.flags & SND_STREAM_CALLER_UPDATES)) {
        const u64 first = n < len1 ? n : len1;
        std::memcpy(s.aram + bytes_of(s, start), s.buffer + bytes_of(s, start), bytes_of(s, first));
        if (n > first) std::memcpy(s.aram, s.buffer, bytes_of(s, n - first));
    }
    // Samples the callback did not accept stay untaken and are part of the next offer.
    s.taken += n;
}

} // namespace

Kit& kit() {
    return g_kit;
}

void set_hooks(const SND_HOOKS* hooks) {
    g_hooks = hooks ? *hooks : SND_HOOKS{nullptr, nullptr};
}

void* kit_alloc(u32 bytes) {
    void* p = g_hooks.malloc ? g_hooks.malloc(bytes) : std::malloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void kit_free(void* block) {
    if (!block) return;
    if (g_hooks.free)
        g_hooks.free(block);
    else
        std::free(block);
}

// Id 0x302 means slot 2, generation 3. A voice that is fading out already counts as gone, so a
// second key-off fails.
Voice* find_voice(SND_VOICEID id) {
    Kit& k = g_kit;
    if (!k.installed || id == SND_ID_ERROR) return nullptr;
    const u32 slot = id & 0xFF;
    if (slot >= k.sfx_voices) return nullptr;
    Voice& v = k.voices[slot];
    if (!v.playing || v.releasing || v.generation != id >> 8) return nullptr;
    return &v;
}

Stream* find_stream(SND_STREAMID id) {
    Kit& k = g_kit;
    if (!k.installed || id == SND_ID_ERROR) return nullptr;
    const u32 slot = id & 0xFF;
    if (slot >= SND_MAX_STREAMS) return nullptr;
    Stream& s = k.streams[slot];
    if (!s.allocated || s.generation != id >> 8) return nullptr;
    return &s;
}

void drop_voice(Voice& v) {
    v.playing = false;
    v.releasing = false;
    v.sample = nullptr;
}

// Goes by serial because the same group id may be pushed more than once.
void stop_group_voices(u32 serial) {
    Kit& k = g_kit;
    for (u32 i = 0; i < k.sfx_voices; ++i)
        if (k.voices[i].playing && k.voices[i].group_serial == serial) drop_voice(k.voices[i]);
}

void ramp_to(VolumeRamp& r, u8 target, u16 ms) {
    const Kit& k = g_kit;
    r.target = f32(target > 127 ? 127 : target);
    // Ramps move once per block: 100 ms at 48000 Hz with 240 frames is 20 blocks, so 127 to 0
    // steps by -6.35. A time shorter than one block takes effect at once.
    const u64 blocks = u64(ms) * k.rate / 1000 / (k.block_frames ? k.block_frames : 1);
    if (blocks == 0) {
        r.value = r.target;
        r.step = 0.0f;
    } else {
        r.step = (r.target - r.value) / f32(blocks);
    }
}

void mix_block(s16* out, u32 frames) {
    Kit& k = g_kit;
    if (k.mix.size() < size_t(frames) * 2) k.mix.resize(size_t(frames) * 2);
    std::fill(k.mix.begin(), k.mix.begin() + frames * 2, 0.0f);
    for (VolumeRamp& r : k.volume_groups)
        advance(r);
    advance(k.master_fx);
    advance(k.master_music);
    for (u32 i = 0; i < k.sfx_voices; ++i) {
        Voice& v = k.voices[i];
        if (v.playing && !mix_voice(k, v, frames)) drop_voice(v);
    }
    for (u32 i = 0; i < SND_MAX_STREAMS; ++i) {
        Stream& s = k.streams[i];
        if (s.allocated && s.active && !s.held) mix_stream(k, s, frames);
    }
    // The callbacks may start, stop and change anything; the mix of this block is done.
    for (u32 i = 0; i < SND_MAX_STREAMS; ++i) {
        Stream& s = k.streams[i];
        if (s.allocated && s.active && !s.held) offer(s);
    }
    // Clipping waits until everything is summed, so loud voices can still cancel each other out.
    for (u32 i = 0; i < frames * 2; ++i) {
        const long x = std::lrint(k.mix[i]);
        out[i] = static_cast<s16>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
    }
}

void dma_handler() {
    Disabled off;
    Kit& k = g_kit;
    if (!k.installed) {
        // Silence is queued even while the kit is not installed.
        AIInitDMA(kSilence, sizeof kSilence);
        return;
    }
    std::vector<s16>& buf = k.out[k.which];
    mix_block(buf.data(), k.block_frames);
    AIInitDMA(buf.data(), k.block_frames * 2 * sizeof(s16));
    // The two buffers alternate, so the next block is not written over the one just handed to the
    // DMA.
    k.which ^= 1;
}

} // namespace snd
