#include "sound/snd_req_least.h"

void snd_req(u32) {}
