#pragma once
// The screen's two background sounds: the arena's music loop and its ambience loop, with the
// finish and end tunes that replace the music. The handles live in bgnd_music_ptr1 (music) and
// bgnd_music_ptr2 (ambience), which other screens also read and replace.
#include "platform/os/OSTypes.h"
#include "sound/sound_tables.h"

// The music replaced, the ambience kept while it plays, then the arena's set-up routine.
void start_tunes();
// Solo-form demonstrations: the demonstration's music (or the arena's), the ambience, the set-up.
void start_kata_tunes();
void finish_music();
void end_music();
// Music and ambience stopped, whatever the arena.
void stop_tunes();

// The arenas' own set-up routines (called with the arena's row; the result is ignored).
s32 drumarena_sstart(const bgnd_sound_setup_row* row);
s32 journey_sstart(const bgnd_sound_setup_row* row);
s32 journey_gen_sstart(const bgnd_sound_setup_row* row);

inline constexpr s32 DRUMARENA_MUSIC = 1161;
inline constexpr s32 JOURNEY_FIRST_TUNE = 1187;
inline constexpr s32 JOURNEY_ODD_TUNE = 1188;
inline constexpr s32 JOURNEY_EVEN_TUNE = 1189;
