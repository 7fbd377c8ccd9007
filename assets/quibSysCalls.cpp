#include "assets/quibSysCalls.h"

#include "kernel/qx_mem.h"

quibSysCallTable g_SysCalls;

void quibSetSysCalls(s32 mode) {
  if (mode == 1) {
    g_SysCalls = quibSysCallTable{1,
                                  tazkExist,
                                  tazkOpen,
                                  tazkClose,
                                  tazkReadFromVORQ,
                                  tazkSeekFromVORQ,
                                  tazkTell,
                                  tazkGetS,
                                  tazkEof,
                                  tazkSize,
                                  tazkReadAsync,
                                  tazkSeekAsync,
                                  tazkCancelQ,
                                  tazkCheckQ,
                                  tazkCheckQRead,
                                  tazkFreeQ,
                                  quibAlignedHeapAlloc,
                                  quibHeapRealloc,
                                  quibHeapFree,
                                  {nullptr, nullptr}};
    return;
  }
  g_SysCalls.mode = mode;
}
