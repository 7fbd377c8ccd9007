#pragma once
// The sound library's control of everything playing, and its tick.
#include "sound/sound.h"

// 1 while all sound is paused by vorqPauseAll.
extern u32 vorq_all_paused;

void vorqPauseAll();
void vorqUnPauseAll();
// Ends every sound of the system; a null system is ignored.
void vorqStopAll(vorqSystem* system);
// Ticks the file library; while the disc reports an error all sound is paused (once), and
// resumed (once) when it no longer does.
void vorqTick();
