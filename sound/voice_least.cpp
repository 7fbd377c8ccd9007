/*
 * Answers the voice and hit calls without using their arguments.
 */
#include "sound/voice_least.h"

void random_voice(qxpdata_plyr*, u32) {}
void random_hit(u32) {}
