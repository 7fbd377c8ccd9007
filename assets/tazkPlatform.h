#pragma once
// The file library over the console's disc library: opening, seeking and reading disc files,
// the bounce buffer, the completion routine, and file-name normalising.
#include "assets/tazkFile.h"

tazkFile* tazkGcnDvdOpen(const char* name, const char* mode);
void tazkGcnDvdClose(tazkFile* file);
s32 tazkGcnDvdSeek(tazkFile* file, s32 offset, s32 origin);
// TRUE when a disc read is in flight; FALSE when the read is complete already.
BOOL tazkGcnDvdReadStart(void* dest, u32 itemSize, u32 itemCount, tazkFile* file);
BOOL tazkGcnDvdReadContinue(tazkFile* file);
void tazkGcnDvdCallback(s32 result, DVDFileInfo* fileInfo);

// The normalised name of a disc file, into out (TAZK_NAME_SIZE bytes). FALSE for a name too
// long to hold, which opens nothing.
BOOL tazkNormaliseName(const char* name, char* out);

void tazkPlatformStatisticsReset();
struct tazkReadStatistics {
  u64 reads;
  u64 startTime;
  u64 totalTime;
};
const tazkReadStatistics& tazkPlatformStatistics();
