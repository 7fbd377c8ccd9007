/*
 * Hands each requested sound number to an optional hook, nothing more.
 */
#include "sound/snd_req_least.h"

namespace {
void (*g_hook)(u32) = nullptr;
}

void snd_req(u32 sound) {
    if (g_hook) g_hook(sound);
}

void snd_req_set_test_hook(void (*hook)(u32)) {
    g_hook = hook;
}
