#pragma once
// Sounds' event programs: the interpreter with its timing, the playbacks of started samples and
// how their volume, pan and pitch reach the kit, and the ramps of sounds and of whole systems.
#include "sound/vorqMusyX.h"

// Events one run of a sound executes at most; the rest wait for the next update.
inline constexpr u32 VORQ_EVENTS_PER_RUN = 64;
// An event fires when it is due within this many ms.
inline constexpr u32 VORQ_EARLY_MS = 40;
// Ramp flags.
inline constexpr u8 VORQ_RAMP_FINISHED = 0x40;

// The system's master values, with the duck values folded in for a duckable playback, in kit units.
struct vorqKitValues {
    u8 vol;
    u8 pan;
    u16 pitch;
};
vorqKitValues vorqSystemKitValues(const vorqSystem* msi, bool duckable);

// Runs the sound's program (not while it is prepared) and updates its playbacks.
void vorqSoundProcess(vorqSound* ms);
// A prepared sound: preloads the stream of its program's first sample when it is streamed.
void vorqSoundPreload(vorqSound* ms);
// Applies the sound's marked changes (volume, pan, pitch) to one of its playbacks at once.
void vorqPlaybackAdjust(vorqPlayback* mp);
// Advances the system's ramps of its master and duck values.
void vorqSystemRampsUpdate(vorqSystem* msi);
// Unlinks and frees the sound's finished playbacks, and its preloaded one once finished.
void vorqSoundFreeFinished(vorqSound* ms);
// Stops a playback's stream or keys off its voices, and marks it finished.
void vorqPlaybackEnd(vorqPlayback* mp);

// The system's playback pool, for a sound of it ("vorqPlaybackPoolAlloc: NULL msi" without one).
vorqPlayback* vorqPlaybackPoolAlloc(vorqSound* ms);
void vorqPlaybackPoolFree(vorqSystem* msi, vorqPlayback* mp);
