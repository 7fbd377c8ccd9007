#pragma once
// The drive's queue of issued reads and their delivery at the fixed points.
#include "platform/dvd/DVDFs.h"
#include "platform/dvd/DvdDisc.h"

namespace dvd {

struct PendingRead {
  DVDFileInfo* file;
  void* addr;
  u32 length;
  u32 offset;
  s32 prio;
  DVDCallback callback;
  ReadFaultSpec fault;
};

void read_queue_add(const PendingRead& read);
// Takes a queued read off the queue and completes it as cancelled; false when none was queued.
bool read_queue_cancel(DVDCommandBlock* block);
void read_queue_deliver();
bool read_queue_holds(const DVDFileInfo* file);
// Drops every queued read without completing it (test set-up).
void read_queue_clear();

}  // namespace dvd
