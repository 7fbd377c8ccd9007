/*
 * Fills g_SysCalls, one shared table of file and heap functions, according to a mode number. Mode
 * 2 is built on mode 1: the whole table is filled first, then the eight entries with an archive
 * version are replaced.
 */
#include "assets/quibSysCalls.h"

#include "assets/tazkZip.h"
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
  if (mode == 2) {
    // Any mode word other than 1 refills the table, so the entries shared by both modes are in
    // place whatever was set before.
    if (g_SysCalls.mode != 1) quibSetSysCalls(1);
    // Must follow the nested call, which writes mode 1 over the whole table.
    g_SysCalls.mode = 2;
    g_SysCalls.open = tazkZOpen;
    g_SysCalls.close = tazkZClose;
    g_SysCalls.read = tazkZRead;
    g_SysCalls.seek = tazkZSeek;
    g_SysCalls.tell = tazkZTell;
    g_SysCalls.size = tazkZSize;
    g_SysCalls.readAsync = tazkZReadAsync;
    g_SysCalls.seekAsync = tazkZSeekAsync;
    return;
  }
  g_SysCalls.mode = mode;
}
