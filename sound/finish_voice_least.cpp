#include "sound/finish_voice_least.h"

void finish_music() {}
void plyr_snd_req(s32) {}
