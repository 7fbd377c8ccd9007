/*
 * Points FileSystemItf at g_SysCalls; it is null before filemgr_init runs.
 */
#include "assets/filemgr.h"

quibSysCallTable* FileSystemItf = nullptr;

s32 filemgr_init() {
  FileSystemItf = &g_SysCalls;
  return 1;
}
