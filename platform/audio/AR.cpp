/*
 * Hands out ranges of a single host buffer in stack order. ARAlloc moves the top up and notes the
 * rounded length in the caller's array; ARFree takes the last length back off. ARInit must come
 * first, and its array must live as long as blocks are taken and freed.
 */
#include "platform/audio/AR.h"

#include <memory>

#include "platform/audio/CallTrace.h"
#include "platform/os/InterruptLock.h"

namespace {

struct Memory {
    bool initialised = false;
    std::unique_ptr<u8[]> bytes;
    u32* stack = nullptr; // lengths of the blocks, oldest first
    u32 entries = 0;
    u32 count = 0;
    u32 top = AR_BASE;
};

Memory g_ar;

using Disabled = os::InterruptLockScope;

} // namespace

u32 ARInit(u32* stack, u32 entries) {
    audio::call_trace("ARInit(%u)", entries);
    Disabled off;
    if (g_ar.initialised) return g_ar.top;
    g_ar.bytes = std::make_unique<u8[]>(AR_SIZE);
    g_ar.stack = stack;
    g_ar.entries = stack ? entries : 0;
    g_ar.count = 0;
    g_ar.top = AR_BASE;
    g_ar.initialised = true;
    return g_ar.top;
}

u32 ARAlloc(u32 length) {
    Disabled off;
    // 100 bytes become 128, so blocks stay 32-byte aligned; a length near 4 GB wraps to 0 here and
    // fails the `rounded < length` test.
    const u32 rounded = (length + 31u) & ~31u;
    if (!g_ar.initialised || g_ar.count >= g_ar.entries || rounded < length ||
        rounded > AR_SIZE - g_ar.top)
        return 0;
    const u32 at = g_ar.top;
    g_ar.stack[g_ar.count++] = rounded;
    g_ar.top += rounded;
    return at;
}

u32 ARFree(u32* length) {
    Disabled off;
    if (!g_ar.initialised || g_ar.count == 0) {
        if (length) *length = 0;
        return 0;
    }
    const u32 n = g_ar.stack[--g_ar.count];
    g_ar.top -= n;
    if (length) *length = n;
    // The lowered top is the address the freed block had.
    return g_ar.top;
}

BOOL ARCheckInit() {
    Disabled off;
    return g_ar.initialised ? TRUE : FALSE;
}

u8* ar_host_memory(u32 address, u32 length) {
    // Subtracting instead of adding keeps address + length from wrapping.
    if (!g_ar.bytes || address > AR_SIZE || length > AR_SIZE - address) return nullptr;
    return g_ar.bytes.get() + address;
}

u32 ar_host_free_bytes() {
    Disabled off;
    return g_ar.initialised && g_ar.count < g_ar.entries ? AR_SIZE - g_ar.top : 0;
}

void ar_host_reset() {
    Disabled off;
    g_ar.count = 0;
    g_ar.top = AR_BASE;
}
