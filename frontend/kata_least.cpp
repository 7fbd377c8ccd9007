/*
 * Answers the music queries with plain values, -1 by default.
 */
#include "frontend/kata_least.h"

s32 kata_music_sound = -1;

s32 kata_get_music_bank() {
    return -1;
}

s32 kata_get_music_sound() {
    return kata_music_sound;
}
