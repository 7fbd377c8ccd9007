#pragma once
// The file library: every file operation is a command in one priority queue, served one at a
// time by tazkTick. Reads complete in the disc's completion routine.
#include "platform/dvd/DVDFs.h"
#include "platform/os/OSTypes.h"

#include <cstdint>

inline constexpr u32 TAZK_NAME_SIZE = 256;
inline constexpr u32 TAZK_MODE_SIZE = 4;
inline constexpr u32 TAZK_BLOCK_SIZE = 2048;

// tazkFile flags
inline constexpr u8 TAZK_FILE_IN_USE = 0x80;
inline constexpr u8 TAZK_FILE_ARCHIVE_MEMBER = 0x40;
inline constexpr u8 TAZK_FILE_OPEN = 0x20;
inline constexpr u8 TAZK_FILE_EOF = 0x10;
inline constexpr u8 TAZK_FILE_DIRECT_OK = 0x04;
inline constexpr u8 TAZK_READ_DIRECT = 0x80;  // readFlags

struct tazkFile {
  u8 flags;
  char name[TAZK_NAME_SIZE];
  DVDFileInfo* info;
  u32 length;
  u32 position;
  s32 bufferedBlock;  // -1: the bounce buffer holds no block
  u32 bufferedBytes;
  u32 requested;
  u32 delivered;
  s32 nextBlock;
  s32 blockOffset;
  s16 excess;
  u8 readFlags;
  u8* destStart;
  u8* destCursor;
  s32 lastResult;  // bytes of the last finished read; 0 refused by the drive; -1 cancelled
  u8* bounce;      // TAZK_BLOCK_SIZE bytes, 32-byte aligned
};

using tazkCallback = void (*)(u32 result, std::uintptr_t argument);

// tazkFileCommand flags, kinds and states
inline constexpr u8 TAZK_CMD_IN_USE = 0x80;
inline constexpr u8 TAZK_CMD_DONE = 0x40;
inline constexpr u8 TAZK_CMD_FREE_WHEN_DONE = 0x20;

inline constexpr s32 TAZK_CMD_EXISTS = 1;
inline constexpr s32 TAZK_CMD_OPEN = 2;
inline constexpr s32 TAZK_CMD_CLOSE = 3;
inline constexpr s32 TAZK_CMD_READ = 4;
inline constexpr s32 TAZK_CMD_SEEK = 6;
inline constexpr s32 TAZK_CMD_TELL = 7;
inline constexpr s32 TAZK_CMD_EOF = 8;

inline constexpr s32 TAZK_STATE_QUEUED = 0;
inline constexpr s32 TAZK_STATE_IN_PROGRESS = 1;
inline constexpr s32 TAZK_STATE_FINISHED = 2;
inline constexpr s32 TAZK_STATE_DONE = 3;
inline constexpr s32 TAZK_STATE_CANCELLED = 4;

struct tazkFileCommand {
  tazkFileCommand* prev;
  tazkFileCommand* next;
  s32 priority;  // larger first
  u8 flags;
  s32 kind;
  s32 state;
  tazkFile* file;
  tazkCallback callback;
  std::uintptr_t argument;
  void* dest;    // read: the destination
  s32 operand1;  // seek: the offset; result of exists, seek, tell (position) and end of file
  s32 operand2;  // seek: the origin; the length after a tell
  char name[TAZK_NAME_SIZE];  // exists and open
  char mode[TAZK_MODE_SIZE];
  s32 delivered;  // reads: bytes so far; -1 after a cancel in the drive
  u32 itemSize;
  u32 itemCount;
};

inline constexpr u8 TAZK_QUEUE_IN_USE = 0x80;

struct tazkQueue {
  tazkFileCommand* head;
  tazkFileCommand* tail;
  u16 count;
  u8 flags;
};

inline constexpr s32 TAZK_PRIORITY_GAME = 10;
inline constexpr s32 TAZK_PRIORITY_SOUND = 20;

// Start-up (the sound library's start).
s32 tazkFileSystemInit();

// Synchronous calls: queue a command and tick until it is done.
s32 tazkExist(const char* name);
tazkFile* tazkOpen(const char* name, const char* mode);
s32 tazkClose(tazkFile* file);
s32 tazkReadEx(void* dest, u32 itemSize, u32 itemCount, tazkFile* file, s32 priority);
s32 tazkSeekEx(tazkFile* file, s32 offset, s32 origin, s32 priority);
s32 tazkSeek(tazkFile* file, s32 offset, s32 origin);
s32 tazkTell(tazkFile* file);
s32 tazkEof(tazkFile* file);
u32 tazkSize(const char* name);
char* tazkGetS(char* buffer, s32 n, tazkFile* file);
s32 tazkReadFromVORQ(void* dest, u32 itemSize, u32 itemCount, tazkFile* file);
s32 tazkSeekFromVORQ(tazkFile* file, s32 offset, s32 origin);

// Asynchronous calls: the queued command, or 0. The caller owns it until tazkFreeQ.
tazkFileCommand* tazkOpenAsync(const char* name, const char* mode, tazkCallback callback,
                               std::uintptr_t argument);
tazkFileCommand* tazkReadAsync(void* dest, u32 itemSize, u32 itemCount, tazkFile* file,
                               s32 priority, tazkCallback callback, std::uintptr_t argument);
tazkFileCommand* tazkSeekAsync(tazkFile* file, s32 offset, s32 origin, s32 priority,
                               tazkCallback callback, std::uintptr_t argument);
s32 tazkCheckQ(tazkFileCommand* command);
s32 tazkCheckQRead(tazkFileCommand* command);
void tazkCancelQ(tazkFileCommand* command);
void tazkFreeQ(tazkFileCommand* command);

// Serves the queue: 1 when the drive reports an error (nothing served), else 0.
s32 tazkTick();

void tazkSetTickErrorCallback(void (*callback)());
s32 tazkGetDiscErrorStatus();
void tazkFileLog(const char* text);

// The disc's completion routine and the library state it shares (tazkPlatform).
void tazkCompleteCommand(tazkFileCommand* command);
void tazkSetDiscErrorStatus(s32 status);
tazkFileCommand* tazkInFlightCommand();
void tazkSetInFlightCommand(tazkFileCommand* command);
