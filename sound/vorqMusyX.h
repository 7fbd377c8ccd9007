#pragma once
// The sound library: sound systems with fixed pools of records, the kit's start-up, the tick,
// play requests and the handles of playing sounds, and the conversions to the kit's units.
#include "platform/os/OSTime.h"
#include "platform/os/OSTypes.h"
#include "platform/soundkit/SoundKit.h"
#include "sound/vorqMem.h"

struct vorqBank;
struct vorqSample;
struct vorqSoundEntry;
struct vorqEvent;
struct vorqSystem;
struct vorqSound;
struct ListNode;
struct ListPool;

// ---- records ----

// Playback flags.
inline constexpr u8 VORQ_PLAYBACK_FINISHED = 0x40;
inline constexpr u8 VORQ_PLAYBACK_WAITING = 0x20; // its stream waits for data
inline constexpr u8 VORQ_PLAYBACK_DUCKABLE = 0x10;

// A started sample: one or two kit voices, or a stream.
struct vorqPlayback {
    vorqPlayback* next;
    vorqPlayback* prev;
    u8 flags; // VORQ_POOL_IN_USE and the above
    vorqSound* sound;
    const vorqSample* sample;
    const void* stream; // the stream record of a streamed sample
    u32 value1;
    u32 value2;
    SND_VOICEID voice; // or the stream handle; SND_ID_ERROR for none
    SND_VOICEID voice2;
};
inline u8& vorqPoolByte(vorqPlayback& mp) {
    return mp.flags;
}

// A ramp of a sound's or the system's volume, pan and pitch.
struct vorqAdjust {
    OSTime startTime;
    f32 startVol, startPan, startPitch;
    OSTime endTime;
    f32 targetVol, targetPan, targetPitch;
    u8 flags; // VORQ_POOL_IN_USE, 0x40 finished
    u32 param; // the ramp kind in its last byte
    vorqPlayback* playback;
    vorqSound* sound;
    vorqAdjust* prev;
    vorqAdjust* next;
};
inline u8& vorqPoolByte(vorqAdjust& ma) {
    return ma.flags;
}

struct vorqTrack {
    vorqSound* current;
    vorqSound* firstWaiting;
    vorqSound* lastWaiting;
};

// Sound flags.
inline constexpr u8 VORQ_SOUND_ACTIVE = 0x80;
inline constexpr u8 VORQ_SOUND_PREPARED = 0x40;   // held, not run
inline constexpr u8 VORQ_SOUND_ENDED = 0x10;      // the update stops it
inline constexpr u8 VORQ_SOUND_PROCESSING = 0x08;
inline constexpr u8 VORQ_SOUND_FROZEN = 0x04;     // a stream waits for data
// Change flags (the last byte of the parameter word).
inline constexpr u32 VORQ_CHANGE_VOL = 0x01;
inline constexpr u32 VORQ_CHANGE_PAN = 0x02;
inline constexpr u32 VORQ_CHANGE_PITCH = 0x04;
inline constexpr u32 VORQ_PAN_EXTREME = 0x08;
// Request flags.
inline constexpr u32 VORQ_PLAY_PREPARE = 0x08;

// A playing sound.
struct vorqSound {
    u8 flags;
    u8 inUse;
    vorqSound* next; // in the bank's list of playing sounds
    vorqSound* prev;
    vorqSound* nextWaiting; // in a track's waiting chain
    vorqBank* bank;
    vorqTrack* track;
    u8 vol;     // 0..127
    u8 pan;     // 0..127, 63 the centre
    u16 pitch;  // 8192 unchanged, 1536 an octave
    u32 param;  // change flags in the last byte
    s32 entry;  // the bank's sound entry number
    s32 priority;
    const vorqSoundEntry* soundEntry;
    OSTime startTime;
    OSTime lastTime;
    OSTime elapsed;
    s32 loopCounter;
    const vorqEvent* event; // current; null before the first run and after the end
    const vorqEvent* loopStart;
    vorqPlayback* playbacks;
    vorqPlayback* preloaded;
    vorqAdjust* ramps;
    f32 requestedVol;
    f32 savedVol; // kept by a pause
    u32 serial;   // which taking of the record this is: handles carry it
    u8 begun;     // its program has had its first run
    u8 overran;   // reported running more events at once than a run takes
};
inline u8& vorqPoolByte(vorqSound& ms) {
    return ms.inUse;
}

inline constexpr s32 VORQ_NUM_TRACKS = 64;
inline constexpr u32 VORQ_NUM_SOUNDS = 32;
inline constexpr u32 VORQ_NUM_PLAYBACKS = 64;
inline constexpr u32 VORQ_NUM_ADJUSTS = 8;
inline constexpr u8 VORQ_SYSTEM_DB = 0x20; // volumes are decibels of attenuation

struct vorqSystem {
    u8 flags;
    s32 firstFreeTrack; // tracks below it are only taken by name
    vorqTrack* tracks;
    vorqPool<vorqSound> sounds;
    vorqPool<vorqPlayback> playbacks;
    vorqPool<vorqAdjust> adjusts;
    ListNode* buses;
    f32 masterVol, masterPan, masterPitch;
    f32 duckVol, duckPan, duckPitch;
    vorqAdjust* ramps;
    u32 sampleBytes;
    vorqBank* banks; // newest first
};

// Initialisation records.
struct vorqInitRec {
    u32 size;
    u32 flags; // 0: volumes are decibels
    u32 reservedTracks;
};
struct vorqSysInitRec {
    u32 size;
    u32 flags;
    u16 reservedVoices;
    u16 voices;
    u32 sampleMemory; // 0: the kit's default
};
extern const vorqInitRec g_initDefault;
extern const vorqSysInitRec g_sysinitDefault;

// ---- library state ----

inline constexpr u32 VORQ_MAX_SYSTEMS = 2;
inline constexpr u32 VORQ_DMA_STACK_SIZE = 65536;
inline constexpr u32 VORQ_DMA_STACK_GUARD = 0xdeadbabe;

extern u32 vorqInitialized;
extern vorqSystem* gSoundSystems[VORQ_MAX_SYSTEMS];
extern u32 gSoundSystemCount;
extern u32 vorqErrorFlag;
// 1 while all sound is paused; pausing again keeps the volumes the first pause saved.
extern u32 vorq_all_paused;
extern void (*MusyXDMACallback)();
extern u32* MusyXDMAStack;
extern u8* MusyXDMAStackEnd;
extern ListPool g_bankListPool;
extern ListPool g_busListPool;
extern ListPool g_soundListPool;

// ---- the library ----

// A new system (the kit is started by the first), or 0 when two exist already.
vorqSystem* vorqInit(const vorqInitRec* lib, const vorqSysInitRec* sys);
// Ends the system; the last one stops the kit. 0.
s32 vorqUnInit(vorqSystem* msi);
// Once a frame: 10 while the disc reports an error (all sound paused), else 0.
s32 vorqTick();
f32 vorqGetVol(vorqSystem* msi);
void vorqSetVol(vorqSystem* msi, f32 volume);
void vorqSetDuckVol(vorqSystem* msi, f32 volume);
void vorqStopAll(vorqSystem* msi);
void vorqPauseAll();
void vorqUnPauseAll();
// The audio interface's DMA interrupt: runs the kit's mixing, never nested.
void vorqMusyXDMAWrapperCallback();

// ---- sounds ----

// Names one playing sound and no other; 0 is none. Never dereferenced: a handle whose sound
// has been freed is refused even when its record plays another sound now.
struct vorqSoundHandleTag;
using vorqSoundHandle = vorqSoundHandleTag*;

vorqSoundHandle vorqBankPlayVolPanPitch(vorqBank* bank, s32 sound, s32 track, s32 priority,
                                        u32 flags, f32 volume, f32 pan, f32 pitch);
vorqSoundHandle vorqBankPlayVol(vorqBank* bank, s32 sound, s32 track, s32 priority, u32 flags,
                                f32 volume);
s32 vorqSoundIsValid(vorqSoundHandle h);
s32 vorqSoundIsPlaying(vorqSoundHandle h);
void vorqSoundSetVol(vorqSoundHandle h, f32 volume);
void vorqSoundSetPitch(vorqSoundHandle h, f32 pitch);
void vorqSoundPause(vorqSoundHandle h);
void vorqSoundStop(vorqSoundHandle h);
void vorqSoundPlayAfterPrep(vorqSoundHandle h);

// The record a handle names while that sound lives, else null; and the handle of a record.
vorqSound* vorqSoundFromHandle(vorqSoundHandle h);
vorqSoundHandle vorqSoundHandleOf(const vorqSound* ms);
// A cleared record of the system's sound pool under a serial of its own, or null.
vorqSound* vorqSoundAlloc(vorqSystem* msi);
// The same operations on a record of the library's own lists.
s32 vorqMsIsPlaying(const vorqSound* ms);
void vorqMsSetVol(vorqSound* ms, f32 volume);
void vorqMsSetPitch(vorqSound* ms, f32 pitch);
void vorqMsPause(vorqSound* ms);
void vorqMsUnPause(vorqSound* ms);
void vorqMsStop(vorqSound* ms);
void vorqMsPlayAfterPrep(vorqSound* ms);
// 1 when the record is one of its system's sound records; else reports it under `operation`.
s32 vorqMsInPool(const vorqSound* ms, const char* operation);

// ---- conversions ----

u8 qxMusyXVolume(f32 v);
u8 qxMusyXPan(f32 a);
u16 qxMusyXPitch(f32 ratio);
f32 qxFpVolume(u8 v);
f32 qxFpPan(u8 a);
f32 qxFpPitch(u16 p);
f32 dBToLinear(f32 d);
u8 vorqMusyXScale(u8 a, u8 b);
u8 vorqMusyXScalePan(u8 a, u8 b);
u16 vorqMusyXScalePitch(u16 a, u16 b);
f32 vorqVolCompound(const vorqSystem* msi, f32 a, f32 b);
f32 vorqPitchCompound(f32 a, f32 b);
