#pragma once
// The sound kit: effect voices played from pushed sample groups (SndGroup.h, SndFX.h) and
// streams fed by callbacks (SndStream.h), mixed in software in the audio interface's DMA
// interrupt (platform/audio). Every call takes the interrupt lock, so the main thread and the
// interrupt (the mixing, the stream callbacks) see the kit one at a time.
//
// Units: volumes 0 to 127 (linear), pans 0 (left) to 127 (right) with 63 the centre.
#include "platform/os/OSTypes.h"

using SND_VOICEID = u32;
using SND_STREAMID = u32;
inline constexpr u32 SND_ID_ERROR = 0xFFFFFFFFu;

inline constexpr u32 SND_OUTPUTMODE_MONO = 0;
inline constexpr u32 SND_OUTPUTMODE_STEREO = 1;
inline constexpr u32 SND_OUTPUTMODE_SURROUND = 2; // mixed as stereo

// Volume groups of sndVolume: effects name theirs in their group (255 unless said), streams
// play in 252.
inline constexpr u8 SND_VOLGROUP_STREAMS = 252;
inline constexpr u8 SND_VOLGROUP_EFFECTS = 255;

// Where the kit's own tables come from (the default is the C library).
struct SND_HOOKS {
    void* (*malloc)(u32 bytes);
    void (*free)(void* block);
};

// Starts the kit on a started audio interface and audio memory (AIInit, ARInit, ARQInit):
// `voices` voices of which `sfxVoices` play effects, `studios` studios, and `sampleMemory`
// bytes of audio memory for sample groups (0: all that is left). Registers the kit's mixing
// handler as the audio DMA callback. Returns 0, or -1 with a message.
s32 sndInit(u8 voices, u8 musicVoices, u8 sfxVoices, u8 studios, u32 flags, u32 sampleMemory);
// Stops every voice and stream, drops every group and gives the audio memory back.
void sndQuit();
void sndSetHooks(const SND_HOOKS* hooks);
void sndOutputMode(u32 mode);
// Moves a volume group to `volume` over `timeMs` (0: at once).
void sndVolume(u8 volume, u16 timeMs, u8 volGroup);
// The master volume of music and of effects (streams count as effects), over `timeMs`.
void sndMasterVolume(u8 volume, u16 timeMs, u8 music, u8 fx);

// How many times the kit was stopped (tests).
u32 soundkit_quit_count();
