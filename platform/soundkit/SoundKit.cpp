/*
 * Starts and stops the one kit that snd::kit() returns, and sets its output mode and volumes.
 * sndInit checks the audio layers, claims audio memory and the voice and stream tables, fills in
 * the kit and only then starts the audio DMA with snd::dma_handler as its callback; sndQuit undoes
 * this, stopping the DMA first. The volume calls do nothing unless the kit is installed.
 */
#include "platform/soundkit/SoundKit.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/audio/AI.h"
#include "platform/audio/AR.h"
#include "platform/audio/ARQ.h"
#include "platform/audio/CallTrace.h"
#include "platform/os/OSReport.h"
#include "platform/soundkit/Mixer.h"

namespace {
// Counts sndQuit calls, including those that find no kit installed. It is atomic because
// soundkit_quit_count reads it without taking the interrupt lock.
std::atomic<u32> g_quits{0};

void free_stream_memory(snd::Stream& s) {
    delete[] s.aram;
    delete[] s.decoded;
    s.aram = nullptr;
    s.decoded = nullptr;
}
} // namespace

s32 sndInit(u8 voices, u8 musicVoices, u8 sfxVoices, u8 studios, u32 flags, u32 sampleMemory) {
    audio::call_trace("sndInit(%u,%u,%u,%u,%u,%u)", voices, musicVoices, sfxVoices, studios, flags,
                      sampleMemory);
    (void)musicVoices; // no music voices: the game plays effects and streams only
    (void)flags;
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (k.installed) {
        OSReport("sndInit: the sound kit is already started\n");
        return -1;
    }
    if (!AICheckInit() || !ARCheckInit() || !ARQCheckInit()) {
        OSReport("sndInit: start the audio interface and audio memory first (AIInit, ARInit, "
                 "ARQInit)\n");
        return -1;
    }
    if (sfxVoices == 0 || sfxVoices > voices || studios == 0) {
        OSReport("sndInit: %u effect voices of %u, %u studios: nothing can play\n", sfxVoices,
                 voices, studios);
        return -1;
    }
    const u32 memory = sampleMemory ? sampleMemory : ar_host_free_bytes();
    const u32 aram = memory ? ARAlloc(memory) : 0;
    if (!aram) {
        OSReport("sndInit: no room for %u bytes of sample memory\n", memory);
        return -1;
    }
    auto* voice_table = static_cast<snd::Voice*>(snd::kit_alloc(sfxVoices * sizeof(snd::Voice)));
    auto* stream_table =
        static_cast<snd::Stream*>(snd::kit_alloc(SND_MAX_STREAMS * sizeof(snd::Stream)));
    if (!voice_table || !stream_table) {
        snd::kit_free(voice_table);
        snd::kit_free(stream_table);
        ARFree(nullptr);
        OSReport("sndInit: out of memory for the voice tables\n");
        return -1;
    }
    // kit_alloc hands out raw memory, so the objects must be constructed before a field of them is
    // read or assigned.
    std::uninitialized_value_construct_n(voice_table, sfxVoices);
    std::uninitialized_value_construct_n(stream_table, SND_MAX_STREAMS);

    // The failing returns are all above, so a refused start leaves the kit as it was. The reset
    // also drops an output mode set earlier, so sndOutputMode belongs after sndInit.
    k = snd::Kit{};
    k.rate = AIGetDSPSampleRate();
    // 48000 Hz gives 240 frames; 96000 Hz would give 480 and is held to 256, so the block is then
    // shorter than 5 ms.
    k.block_frames = std::clamp<u32>(k.rate / 200, 32, 256); // 5 ms
    k.sfx_voices = sfxVoices;
    k.studios = studios;
    k.voices = voice_table;
    k.streams = stream_table;
    k.aram = aram;
    k.aram_bytes = memory;
    k.mix.assign(size_t(k.block_frames) * 2, 0.0f);
    k.out[0].assign(size_t(k.block_frames) * 2, 0);
    k.out[1].assign(size_t(k.block_frames) * 2, 0);
    k.installed = true;
    // The handler is registered before the DMA starts, and after the kit's buffers are sized.
    AIRegisterDMACallback(snd::dma_handler);
    AIStartDMA();
    return 0;
}

void sndQuit() {
    audio::call_trace("sndQuit()");
    g_quits.fetch_add(1, std::memory_order_relaxed);
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed) return;
    // The interface still holds the kit's output blocks, which go with the kit.
    AIStopDMA();
    // The stream buffers come from new[], not from kit_alloc, and their pointers live in the
    // table, so they must go before it.
    for (u32 i = 0; i < SND_MAX_STREAMS; ++i)
        free_stream_memory(k.streams[i]);
    k.groups.clear();
    snd::kit_free(k.voices);
    snd::kit_free(k.streams);
    ARFree(nullptr);
    k = snd::Kit{};
}

void sndSetHooks(const SND_HOOKS* hooks) {
    audio::call_trace("sndSetHooks()");
    snd::Disabled off;
    snd::set_hooks(hooks);
}

void sndOutputMode(u32 mode) {
    audio::call_trace("sndOutputMode(%u)", mode);
    snd::Disabled off;
    if (mode <= SND_OUTPUTMODE_SURROUND) snd::kit().output_mode = mode;
}

void sndVolume(u8 volume, u16 timeMs, u8 volGroup) {
    audio::call_trace("sndVolume(%u,%u,%u)", volume, timeMs, volGroup);
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (k.installed) snd::ramp_to(k.volume_groups[volGroup], volume, timeMs);
}

void sndMasterVolume(u8 volume, u16 timeMs, u8 music, u8 fx) {
    audio::call_trace("sndMasterVolume(%u,%u,%u,%u)", volume, timeMs, music, fx);
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed) return;
    // music and fx are switches: a nonzero value picks that master, and one call can move both.
    if (music) snd::ramp_to(k.master_music, volume, timeMs);
    if (fx) snd::ramp_to(k.master_fx, volume, timeMs);
}

u32 soundkit_quit_count() {
    return g_quits.load(std::memory_order_relaxed);
}
