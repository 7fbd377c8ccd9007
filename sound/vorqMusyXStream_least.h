#pragma once
// Streamed audio before the stream file is read: plainly minimal, no stream ever starts, so
// there is nothing to set up or stop.
struct vorqPlayback;

void vorqStreamInit();
void vorqStreamUnInit();
// Tears down the playback's stream.
void vorqStreamStop(vorqPlayback* mp);
