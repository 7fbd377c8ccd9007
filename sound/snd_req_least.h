#pragma once
// Sound requests before the sound table exists: plainly minimal, nothing plays.
#include "platform/os/OSTypes.h"

void snd_req(u32 sound);
// Test seam: every request is handed to the hook (0: none).
void snd_req_set_test_hook(void (*hook)(u32 sound));
