#pragma once
// Asynchronous disc reads.
//
// A read is queued by DVDReadAsyncPrio and performed later: completions are delivered only at
// fixed points on the main thread (dvd_deliver_completions, which the file library's tick
// calls), never inside the call that issued the read. The completion routine runs as the
// console's disc interrupt would, with interrupts disabled; a read it issues is delivered in
// the same pass. While the drive reports an error (no disc, cover open, wrong disc, retry,
// fatal) nothing is delivered and queued reads wait. DVDCancel completes a queued read, with
// its routine called, before it returns.
//
// The drive's rules for a read: the buffer 32-byte aligned, the length a multiple of 32, the
// offset a multiple of 4 and the area inside the file rounded up to 32 bytes (bytes past the
// file's end read as zero). A read that breaks them is refused (FALSE).
#include "platform/os/OSTypes.h"

struct DVDFileInfo;

// result: bytes transferred, DVD_RESULT_FATAL or DVD_RESULT_CANCELED.
using DVDCallback = void (*)(s32 result, DVDFileInfo* fileInfo);

// Command block states (DVDGetCommandBlockStatus).
inline constexpr s32 DVD_COMMAND_FATAL = -1;
inline constexpr s32 DVD_COMMAND_END = 0;  // idle, or the last read finished
inline constexpr s32 DVD_COMMAND_BUSY = 1;
inline constexpr s32 DVD_COMMAND_CANCELED = 10;

inline constexpr s32 DVD_RESULT_FATAL = -1;
inline constexpr s32 DVD_RESULT_CANCELED = -3;

struct DVDCommandBlock {
  s32 state;
  u32 transferredSize;
};

// prio 0 (first) to 3; reads of equal priority are served in the order issued.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset,
                      DVDCallback callback, s32 prio);
// Always 0. A block that is not queued is left alone.
s32 DVDCancel(DVDCommandBlock* block);
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);

// A read made at once on the calling thread, of any thread (the movie kit's player reads this
// way), under the same rules and test faults as a queued read. Returns the bytes transferred,
// or DVD_RESULT_FATAL when the read is refused, the drive reports an error, or the host cannot
// read (the drive then enters its fatal state).
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);

// The fixed point: performs the queued reads and calls their completion routines.
void dvd_deliver_completions();
