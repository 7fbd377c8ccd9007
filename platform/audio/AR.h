#pragma once
// Audio memory: a separate 16 MB memory that the sound kit keeps its samples in. Addresses are
// offsets into it; the first 16 KB belong to the system. Blocks are taken from a stack: ARFree
// gives back the most recently taken one.
#include "platform/os/OSTypes.h"

inline constexpr u32 AR_SIZE = 16u * 1024u * 1024u;
inline constexpr u32 AR_BASE = 0x4000; // the first address ARAlloc hands out

// Starts audio memory with room for `entries` outstanding blocks (their lengths are kept in
// `stack`, as the console does); returns the first free address. Later calls return it again.
u32 ARInit(u32* stack, u32 entries);
// The address of a new block of `length` bytes (rounded up to 32), or 0 when the memory or the
// block stack is full.
u32 ARAlloc(u32 length);
// Gives back the last block; its length goes to `length` when given. Returns its address.
u32 ARFree(u32* length);
BOOL ARCheckInit();

// Host: the memory behind an address range, or null when [address, address + length) is not
// inside audio memory.
u8* ar_host_memory(u32 address, u32 length);
// Bytes ARAlloc could still hand out.
u32 ar_host_free_bytes();
// Tests: forget every block (audio memory as after ARInit).
void ar_host_reset();
