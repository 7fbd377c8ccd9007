// The arenas' sound set-up routines before the arena music exists: plainly minimal, they play
// nothing.
#include "sound/sound_tables.h"

s32 drumarena_sstart(const bgnd_sound_setup_row*) { return 0; }
s32 journey_sstart(const bgnd_sound_setup_row*) { return 0; }
s32 journey_gen_sstart(const bgnd_sound_setup_row*) { return 0; }
