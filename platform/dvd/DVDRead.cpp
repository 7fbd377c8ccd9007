/*
 * Checks reads against the drive's rules and performs them in one of two ways. DVDReadAsyncPrio
 * marks the command block busy and queues the read for dvd_deliver_completions, while DVDReadPrio
 * reads at once and leaves the command block untouched. Both take the next test fault only after
 * their own checks, so a read refused earlier does not use one up.
 */
#include "platform/dvd/DVDRead.h"

#include "platform/dvd/DVDFs.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/dvd/DvdReadQueue.h"
#include "platform/os/OSReport.h"

#include <cstdint>

namespace {

// The drive's rules for a read (see DVDRead.h).
bool read_allowed(const DVDFileInfo* fileInfo, const void* addr, s32 length, s32 offset) {
  // A 100-byte file is padded to 128: 96 bytes at offset 32 end at 128 and pass, but at offset 36
  // they end at 132 and are refused. The sum is made in 64 bits so that it cannot wrap.
  const u32 padded = (fileInfo->length + 31u) & ~31u;
  return (reinterpret_cast<std::uintptr_t>(addr) & 31u) == 0 && length >= 0 && (length & 31) == 0 &&
         offset >= 0 && (offset & 3) == 0 && static_cast<u32>(offset) <= fileInfo->length &&
         static_cast<u64>(offset) + static_cast<u64>(length) <= padded;
}

}  // namespace

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset,
                      DVDCallback callback, s32 prio) {
  if (!fileInfo || fileInfo->entrynum < 0) return FALSE;
  if (fileInfo->cb.state == DVD_COMMAND_BUSY) {
    OSReport("DVDReadAsyncPrio: the file already has a read in flight\n");
    return FALSE;
  }
  if (!read_allowed(fileInfo, addr, length, offset)) {
    OSReport("DVDReadAsyncPrio: refused read of %d bytes at %d into %p\n", length, offset, addr);
    return FALSE;
  }
  dvd::ReadFaultSpec fault = dvd::disc_take_fault();
  if (fault.kind == dvd::ReadFault::refuse) return FALSE;
  // This hold belongs to the queued read and keeps the host file open until the queue delivers,
  // cancels or clears it.
  if (!dvd::disc_acquire(fileInfo->entrynum)) return FALSE;
  dvd::disc_log_read(static_cast<u32>(offset), static_cast<u32>(length));
  fileInfo->callback = callback;
  fileInfo->cb.state = DVD_COMMAND_BUSY;
  fileInfo->cb.transferredSize = 0;
  dvd::read_queue_add({fileInfo, addr, static_cast<u32>(length), static_cast<u32>(offset),
                       prio < 0 ? 0 : (prio > 3 ? 3 : prio), callback, fault});
  return TRUE;
}

s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32) {
  if (!fileInfo || fileInfo->entrynum < 0) return DVD_RESULT_FATAL;
  if (!read_allowed(fileInfo, addr, length, offset)) {
    OSReport("DVDReadPrio: refused read of %d bytes at %d into %p\n", length, offset, addr);
    return DVD_RESULT_FATAL;
  }
  // A queued read would wait for the drive to recover; this one has to answer now, so it fails.
  if (dvd::drive_in_error(DVDGetDriveStatus())) return DVD_RESULT_FATAL;
  const dvd::ReadFaultSpec fault = dvd::disc_take_fault();
  if (fault.kind == dvd::ReadFault::refuse) return DVD_RESULT_FATAL;
  dvd::disc_log_read(static_cast<u32>(offset), static_cast<u32>(length));
  const s32 got = fault.kind == dvd::ReadFault::fail
                      ? -1
                      : dvd::disc_read(fileInfo->entrynum, addr, static_cast<u32>(length),
                                       static_cast<u32>(offset));
  if (got < 0) {
    dvd::drive_set_status(DVD_STATE_FATAL_ERROR);
    return DVD_RESULT_FATAL;
  }
  // Only the reported count shrinks, as the buffer is already filled: for a 64-byte read, a fault
  // of 32 bytes returns 32 and one of 100 still returns 64.
  if (fault.kind == dvd::ReadFault::short_read && static_cast<s32>(fault.bytes) < got)
    return static_cast<s32>(fault.bytes);
  return got;
}

s32 DVDCancel(DVDCommandBlock* block) {
  if (block) dvd::read_queue_cancel(block);
  return 0;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
  return block ? block->state : DVD_COMMAND_END;
}

void dvd_deliver_completions() { dvd::read_queue_deliver(); }
