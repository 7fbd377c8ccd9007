#include "sound/movieplayer.h"

OSThread* gDispThread = nullptr;
OSThread* gPlayerThread = nullptr;

s32 is_movie_playing() {
    return 0;
}
