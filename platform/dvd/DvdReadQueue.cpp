/*
 * Keeps pending reads sorted by priority and performs them one at a time when read_queue_deliver
 * is called. Whichever way a read leaves the queue, its hold on the disc entry is released.
 * Delivery and cancelling also set the command block and then call the completion routine, in that
 * order, so the routine can issue a new read on the same file.
 */
#include "platform/dvd/DvdReadQueue.h"

#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/os/OSInterrupt.h"

#include <vector>

namespace dvd {
namespace {

std::vector<PendingRead>& queue() {
  static std::vector<PendingRead> q;
  return q;
}

bool delivering = false;

void call_back(DVDCallback callback, s32 result, DVDFileInfo* file) {
  if (!callback) return;
  BOOL level = OSDisableInterrupts();
  callback(result, file);
  OSRestoreInterrupts(level);
}

}  // namespace

void read_queue_add(const PendingRead& read) {
  std::vector<PendingRead>& q = queue();
  // Goes past reads of equal priority to keep their order: adding a 1 to 0, 1, 2 puts it between
  // the old 1 and the 2.
  auto it = q.begin();
  while (it != q.end() && it->prio <= read.prio) ++it;
  q.insert(it, read);
}

bool read_queue_cancel(DVDCommandBlock* block) {
  std::vector<PendingRead>& q = queue();
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (&it->file->cb != block) continue;
    // Copied because the erase destroys the queued element, whose file and callback are still
    // needed.
    PendingRead read = *it;
    q.erase(it);
    block->state = DVD_COMMAND_CANCELED;
    block->transferredSize = 0;
    disc_release(read.file->entrynum);
    call_back(read.callback, DVD_RESULT_CANCELED, read.file);
    return true;
  }
  return false;
}

void read_queue_deliver() {
  // A completion routine may get back here; the outer loop then picks up whatever it queued.
  if (delivering) return;
  delivering = true;
  std::vector<PendingRead>& q = queue();
  // The queue and the drive are looked at again for each read, since a routine may add or cancel
  // reads and a failed read turns the drive fatal, which leaves the rest waiting.
  while (!q.empty() && !drive_in_error(DVDGetDriveStatus())) {
    PendingRead read = q.front();
    q.erase(q.begin());
    DVDCommandBlock& block = read.file->cb;
    s32 got = read.fault.kind == ReadFault::fail
                  ? -1
                  : disc_read(read.file->entrynum, read.addr, read.length, read.offset);
    disc_release(read.file->entrynum);
    if (got < 0) {
      // A read the host cannot make is a disc the drive cannot read: its fatal state.
      dvd::drive_set_status(DVD_STATE_FATAL_ERROR);
      block.state = DVD_COMMAND_FATAL;
      block.transferredSize = 0;
      call_back(read.callback, DVD_RESULT_FATAL, read.file);
      continue;
    }
    u32 bytes = static_cast<u32>(got);
    if (read.fault.kind == ReadFault::short_read && read.fault.bytes < bytes)
      bytes = read.fault.bytes;
    block.state = DVD_COMMAND_END;
    block.transferredSize = bytes;
    call_back(read.callback, static_cast<s32>(bytes), read.file);
  }
  delivering = false;
}

bool read_queue_holds(const DVDFileInfo* file) {
  for (const PendingRead& r : queue())
    if (r.file == file) return true;
  return false;
}

// Drops the reads without calling their routines; the blocks go back to idle, so their files can
// be read again.
void read_queue_clear() {
  for (const PendingRead& r : queue()) {
    r.file->cb.state = DVD_COMMAND_END;
    disc_release(r.file->entrynum);
  }
  queue().clear();
}

}  // namespace dvd
