#pragma once
// Streamed audio before the stream file is read: plainly minimal. No stream ever starts (a
// streamed sample's playback is marked finished), so there is nothing to set up, serve or stop.
#include "platform/os/OSTypes.h"

struct vorqBank;
struct vorqPlayback;

void vorqStreamInit();
void vorqStreamUnInit();
// The stream handle, or 0 when it cannot start (always, here).
u32 vorqStreamStart(vorqBank* bank, vorqPlayback* mp, u8 volume, u8 pan, s32 preload);
void vorqStreamPreloadActivate(vorqPlayback* mp);
void vorqStreamProcess(vorqPlayback* mp);
// Tears down the playback's stream.
void vorqStreamStop(vorqPlayback* mp);
void vorqStreamSetVol(vorqPlayback* mp, u8 volume);
void vorqStreamSetPan(vorqPlayback* mp, u8 pan);
void vorqStreamSetPitch(vorqPlayback* mp);
