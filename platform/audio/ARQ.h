#pragma once
// The audio-memory request queue: copies between main memory and audio memory. Here a request
// is done when ARQPostRequest returns; its callback has run by then.
#include <cstdint>

#include "platform/os/OSTypes.h"

inline constexpr u32 ARQ_TYPE_MRAM_TO_ARAM = 0;
inline constexpr u32 ARQ_TYPE_ARAM_TO_MRAM = 1;
inline constexpr u32 ARQ_PRIORITY_LOW = 0;
inline constexpr u32 ARQ_PRIORITY_HIGH = 1;

struct ARQRequest;
using ARQCallback = void (*)(ARQRequest* request);

struct ARQRequest {
    u32 owner;
    u32 type;
    u32 priority;
    std::uintptr_t source; // a main-memory pointer, or an audio-memory address
    std::uintptr_t dest;
    u32 length;
    ARQCallback callback;
    BOOL failed; // the audio-memory side was outside audio memory: nothing was copied
};

void ARQInit();
BOOL ARQCheckInit();
void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, std::uintptr_t source,
                    std::uintptr_t dest, u32 length, ARQCallback callback);
