#pragma once
// Kept so callers that still include this name build; the requests live in sound/snd_req.h.
#include "sound/snd_req.h"
