/*
 * Steps a 32-bit congruential state and returns bits 16 to 30 of it.
 */
#include "platform/os/CRand.h"

namespace {
u32 g_next = 1;
}

s32 crt_rand() {
    g_next = g_next * 1103515245u + 12345u;
    return static_cast<s32>((g_next >> 16) & 0x7FFFu);
}

void crt_srand(u32 seed) {
    g_next = seed;
}
