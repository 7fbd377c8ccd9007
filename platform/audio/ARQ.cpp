/*
 * Copies between main and audio memory at once, on the caller's thread, so no request is ever left
 * waiting.
 */
#include "platform/audio/ARQ.h"

#include <atomic>
#include <cstring>

#include "platform/audio/AR.h"
#include "platform/audio/CallTrace.h"

namespace {
std::atomic<bool> g_initialised{false};
}

void ARQInit() {
    audio::call_trace("ARQInit()");
    g_initialised.store(true, std::memory_order_relaxed);
}

BOOL ARQCheckInit() {
    return g_initialised.load(std::memory_order_relaxed) ? TRUE : FALSE;
}

void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, std::uintptr_t source,
                    std::uintptr_t dest, u32 length, ARQCallback callback) {
    if (!request) return;
    *request = ARQRequest{owner, type, priority, source, dest, length, callback, FALSE};
    // Any other type is taken as audio memory to main memory.
    const bool to_aram = type == ARQ_TYPE_MRAM_TO_ARAM;
    const std::uintptr_t aram = to_aram ? dest : source;
    // The range is tested before the cast to u32, which would turn 0x100000000 into address 0.
    u8* side = aram <= AR_SIZE ? ar_host_memory(static_cast<u32>(aram), length) : nullptr;
    void* main = reinterpret_cast<void*>(to_aram ? source : dest);
    if (!side || (length && !main)) {
        request->failed = TRUE;
    } else if (length) {
        if (to_aram)
            std::memcpy(side, main, length);
        else
            std::memcpy(main, side, length);
    }
    // Runs after a failed request too, so the callback must look at `failed`.
    if (callback) callback(request);
}
