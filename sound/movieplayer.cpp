#include "sound/movieplayer.h"

s32 is_movie_playing() {
    return 0;
}
