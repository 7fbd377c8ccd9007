#pragma once
// The table of file functions through which the sound library does all its file work.
#include "assets/tazkFile.h"
#include "kernel/jqMem.h"

struct quibSysCallTable {
  s32 mode;  // 1 disc files, 2 archive members
  s32 (*exist)(const char* name);
  tazkFile* (*open)(const char* name, const char* mode);
  s32 (*close)(tazkFile* file);
  s32 (*read)(void* dest, u32 itemSize, u32 itemCount, tazkFile* file);
  s32 (*seek)(tazkFile* file, s32 offset, s32 origin);
  s32 (*tell)(tazkFile* file);
  char* (*gets)(char* buffer, s32 n, tazkFile* file);
  s32 (*eof)(tazkFile* file);
  u32 (*size)(const char* name);
  tazkFileCommand* (*readAsync)(void* dest, u32 itemSize, u32 itemCount, tazkFile* file,
                                s32 priority, tazkCallback callback, std::uintptr_t argument);
  tazkFileCommand* (*seekAsync)(tazkFile* file, s32 offset, s32 origin, s32 priority,
                                tazkCallback callback, std::uintptr_t argument);
  void (*cancelQ)(tazkFileCommand* command);
  s32 (*checkQ)(tazkFileCommand* command);
  s32 (*checkQRead)(tazkFileCommand* command);
  void (*freeQ)(tazkFileCommand* command);
  void* (*alignedAlloc)(_jqMemHeap* heap, u32 size);
  void* (*realloc)(_jqMemHeap* heap, void* block, u32 size);
  void (*free)(void* block);
  void* reserved[2];
};

extern quibSysCallTable g_SysCalls;

// 1 fills the table with the disc-file functions; 2 with the archive-member functions where they
// differ (tazkZip); 0 sets only the mode word to 0; any other mode only stores the mode word.
void quibSetSysCalls(s32 mode);
