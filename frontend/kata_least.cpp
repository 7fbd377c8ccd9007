#include "frontend/kata_least.h"

s32 kata_get_music_bank() {
    return -1;
}
