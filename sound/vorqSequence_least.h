#pragma once
// Running sounds' event programs, before the programs are interpreted: plainly minimal. The
// first run of a sound makes its program's first event current and starts nothing; later runs,
// ramps and playback adjustments do nothing.
#include "sound/vorqMusyX.h"

// Runs the sound's program (not while it is prepared).
void vorqSoundProcess(vorqSound* ms);
// A prepared sound: readies the first sample of its program.
void vorqSoundPreload(vorqSound* ms);
// Applies the sound's marked changes (volume, pan, pitch) to one of its playbacks at once.
void vorqPlaybackAdjust(vorqPlayback* mp);
// Advances the system's ramps of its master and duck values.
void vorqSystemRampsUpdate(vorqSystem* msi);
