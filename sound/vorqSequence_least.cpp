/*
 * Points an unprepared sound at its first event once, and marks it ended when its entry has no
 * events.
 */
#include "sound/vorqSequence_least.h"

#include "sound/vorqBank_least.h"

void vorqSoundProcess(vorqSound* ms) {
    if (ms->flags & VORQ_SOUND_PREPARED) return;
    if (ms->event) return;
    ms->event = ms->soundEntry->events;
    if (!ms->event) ms->flags |= VORQ_SOUND_ENDED; // nothing to play: the update stops it
}

void vorqSoundPreload(vorqSound*) {}

void vorqPlaybackAdjust(vorqPlayback*) {}

void vorqSystemRampsUpdate(vorqSystem*) {}
