#pragma once
// The kit's machinery, shared by its faces: the state behind every call, and the mixing that
// the audio DMA interrupt runs. Only the kit's own sources include this.
#include <memory>
#include <vector>

#include "platform/os/InterruptLock.h"
#include "platform/soundkit/SndStream.h"

namespace snd {

// Holds the interrupt lock for the scope of a kit call (nests with a caller that holds it).
using Disabled = os::InterruptLockScope;

struct Sample {
    std::vector<s16> pcm; // decoded once at push
    u32 rate = 0;
    bool loops = false;
    u32 loop_start = 0;
    u32 loop_end = 0;
};

struct Effect {
    u16 number;
    u16 sample;
    u8 volume;
    u8 volume_group;
};

struct Group {
    u16 id = 0;
    u32 serial = 0; // tells voices of this push apart from a later push
    std::vector<Sample> samples;
    std::vector<Effect> effects;
    u32 aram = 0; // the group's bytes in audio memory
    u32 aram_bytes = 0;
};

// The gains a voice or stream reached at the end of the last block: the next block ramps from
// them, so changes never click.
struct Gains {
    f32 left = 0.0f;
    f32 right = 0.0f;
    bool set = false;
};

struct Voice {
    bool playing;
    bool releasing; // keyed off: fades out over the next block, then is dropped
    u32 generation;
    u32 group_serial;
    const Sample* sample;
    u64 position; // 32.32 fixed, in source samples
    u8 start_volume;
    u8 effect_volume;
    u8 volume_group;
    u8 volume;
    u8 pan;
    u8 hard_pan;
    u16 pitch;
    Gains gains;
};

struct Stream {
    bool allocated;
    bool active;
    bool held; // neither plays nor moves on (sndStreamHold)
    u32 generation;
    u8* buffer; // the owner's
    u32 samples;
    u32 rate;
    u32 flags;
    u8 volume;
    u8 pan;
    SND_STREAM_UPDATE_CALLBACK callback;
    void* user;
    s16 coefs[16];
    u8* aram;         // the kit's copy of the buffer (bytes of the buffer)
    s16* decoded;     // ADPCM: the samples decoded so far, a ring as long as the buffer
    u64 position;     // 32.32, samples played since activation
    u64 taken;        // samples handed out to the callback since activation
    u64 served;       // the play position at the callback's last run
    u64 decoded_to;   // ADPCM: samples decoded since activation (whole frames)
    s16 hist1, hist2; // ADPCM decoder history
    Gains gains;
};

struct VolumeRamp {
    f32 value = 127.0f;
    f32 target = 127.0f;
    f32 step = 0.0f; // per mixing block
};

struct Kit {
    bool installed = false;
    u32 rate = 48000;
    u32 block_frames = 240;
    u32 sfx_voices = 0;
    u32 studios = 0;
    u32 output_mode = SND_OUTPUTMODE_STEREO;
    Voice* voices = nullptr; // from the hooks
    Stream* streams = nullptr;
    std::vector<std::unique_ptr<Group>> groups;
    u32 next_serial = 1;
    VolumeRamp volume_groups[256];
    VolumeRamp master_fx;
    VolumeRamp master_music;
    u32 aram = 0; // sample memory
    u32 aram_bytes = 0;
    u32 aram_used = 0;
    std::vector<f32> mix; // one block, stereo
    std::vector<s16> out[2];
    u32 which = 0;
};

Kit& kit();
void set_hooks(const SND_HOOKS* hooks);
void* kit_alloc(u32 bytes);
void kit_free(void* block);

// Voice ids: generation in the high 24 bits, slot in the low 8.
inline SND_VOICEID make_id(u32 slot, u32 generation) {
    return (generation << 8) | slot;
}
Voice* find_voice(SND_VOICEID id);
Stream* find_stream(SND_STREAMID id);
void drop_voice(Voice& v);
void stop_group_voices(u32 serial);

// A volume group or master moving to `target` over `ms`.
void ramp_to(VolumeRamp& r, u8 target, u16 ms);

// The DMA handler that sndInit registers.
void dma_handler();
// Mixes one block of `frames` into `out` (interleaved stereo); the handler's work.
void mix_block(s16* out, u32 frames);

} // namespace snd
