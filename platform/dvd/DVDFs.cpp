/*
 * Opens and closes disc files by holding a user count on the disc entry. A successful open takes
 * one hold and DVDClose gives it back, while each queued read has a hold of its own.
 */
#include "platform/dvd/DVDFs.h"

#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdReadQueue.h"
#include "platform/os/OSReport.h"

s32 DVDConvertPathToEntrynum(const char* path) { return dvd::disc_lookup(path); }

BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo) {
  if (!fileInfo || !dvd::disc_acquire(entrynum)) return FALSE;
  fileInfo->cb.state = DVD_COMMAND_END;
  fileInfo->cb.transferredSize = 0;
  fileInfo->length = dvd::disc_length(entrynum);
  fileInfo->callback = nullptr;
  fileInfo->entrynum = entrynum;
  return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
  s32 entry = DVDConvertPathToEntrynum(path);
  if (entry < 0) return FALSE;
  return DVDFastOpen(entry, fileInfo);
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
  if (!fileInfo || fileInfo->entrynum < 0) return FALSE;
  if (dvd::read_queue_holds(fileInfo)) {
    OSReport("DVDClose: closing a file with a read in flight; the read is cancelled\n");
    // The cancel must come before entrynum is reset, because the queue uses that number to release
    // the read's hold.
    DVDCancel(&fileInfo->cb);
  }
  dvd::disc_release(fileInfo->entrynum);
  fileInfo->entrynum = -1;
  return TRUE;
}
