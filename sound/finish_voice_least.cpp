/*
 * Supplies an empty finish_music, so calling it changes nothing.
 */
#include "sound/finish_voice_least.h"

void finish_music() {}
