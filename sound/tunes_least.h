#pragma once
// The arena tunes before the music Parts exist, plainly minimal: nothing plays.
void start_tunes();
void end_music();
