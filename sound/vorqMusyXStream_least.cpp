/*
 * Does no streaming: a start request gets handle 0, its failure value, and the other calls leave
 * their playback untouched.
 */
#include "sound/vorqMusyXStream_least.h"

void vorqStreamInit() {}
void vorqStreamUnInit() {}
u32 vorqStreamStart(vorqBank*, vorqPlayback*, u8, u8, s32) {
    return 0;
}
void vorqStreamPreloadActivate(vorqPlayback*) {}
void vorqStreamProcess(vorqPlayback*) {}
void vorqStreamStop(vorqPlayback*) {}
void vorqStreamSetVol(vorqPlayback*, u8) {}
void vorqStreamSetPan(vorqPlayback*, u8) {}
void vorqStreamSetPitch(vorqPlayback*) {}
