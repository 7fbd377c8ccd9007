/*
 * Answers the tune calls with empty bodies, so callers link.
 */
#include "sound/tunes_least.h"

void start_tunes() {}
void end_music() {}
