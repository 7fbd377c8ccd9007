#pragma once
#include "assets/quibSysCalls.h"

extern quibSysCallTable* FileSystemItf;

// Publishes the file-call table; 1.
s32 filemgr_init();
