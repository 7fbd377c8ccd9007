#pragma once
// The disc drive: start-up and the drive's state. (The disc's files come with the file layer.)
#include "platform/os/OSTypes.h"

inline constexpr s32 DVD_STATE_FATAL_ERROR = -1;
inline constexpr s32 DVD_STATE_END = 0;  // idle: the last request has ended
inline constexpr s32 DVD_STATE_BUSY = 1;
inline constexpr s32 DVD_STATE_WAITING = 2;
inline constexpr s32 DVD_STATE_COVER_CLOSED = 3;
inline constexpr s32 DVD_STATE_NO_DISK = 4;
inline constexpr s32 DVD_STATE_COVER_OPEN = 5;
inline constexpr s32 DVD_STATE_WRONG_DISK = 6;
inline constexpr s32 DVD_STATE_MOTOR_STOPPED = 7;
inline constexpr s32 DVD_STATE_PAUSING = 8;
inline constexpr s32 DVD_STATE_IGNORED = 9;
inline constexpr s32 DVD_STATE_CANCELED = 10;
inline constexpr s32 DVD_STATE_RETRY = 11;

void DVDInit();
// TRUE when a disc is in the drive (the cover is closed on a disc, the right one or not).
BOOL DVDCheckDisk();
s32 DVDGetDriveStatus();
