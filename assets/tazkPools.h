#pragma once
// The fixed pools of the file library, on the VORQTAZK heap.
#include "assets/tazkFile.h"

inline constexpr u32 TAZK_FILE_POOL_SIZE = 16;
inline constexpr u32 TAZK_COMMAND_POOL_SIZE = 16;

inline constexpr u32 TAZK_POOL_FILES = 0x80;
inline constexpr u32 TAZK_POOL_ARCHIVES = 0x40;
inline constexpr u32 TAZK_POOL_COMMANDS = 0x20;
inline constexpr u32 TAZK_POOL_QUEUES = 0x08;

// Creates the pools whose flag is set (if missing) and destroys those whose flag is clear.
s32 tazkInitializePools(u32 flags);

tazkFile* tazkFileAlloc();  // zeroed, with its bounce buffer; 0 when none is free
void tazkFileFree(tazkFile* file);
tazkFileCommand* tazkFileCommandAlloc();
void tazkFileCommandFree(tazkFileCommand* command);
tazkQueue* tazkQueueAlloc();
void tazkQueueFree(tazkQueue* queue);

void tazkMarkFreeWhenDone(tazkFileCommand* command);
// Commands that are done and marked free-when-done go back to the pool.
void tazkFreeDoneCommands();
