#include "sound/movieplayer.h"

OSThread* gDispThread = nullptr;
OSThread* gPlayerThread = nullptr;
