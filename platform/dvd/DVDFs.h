#pragma once
// The disc's file system: files of the disc folder (see DvdDisc.h) by path or entry number.
// Paths are relative to the disc's root; a leading '/' names the root itself.
#include "platform/dvd/DVDRead.h"

struct DVDFileInfo {
  DVDCommandBlock cb;  // the file's reads
  u32 length;          // bytes, taken at open
  DVDCallback callback;
  s32 entrynum;        // -1 when not open
};

// The entry number of a file, or -1 when the disc holds no such file.
s32 DVDConvertPathToEntrynum(const char* path);
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
BOOL DVDClose(DVDFileInfo* fileInfo);
