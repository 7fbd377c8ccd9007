#pragma once
// The video codec kit's extended player: plays one movie file of the disc, decoding its
// pictures and sound ahead on a thread of its own and handing them out by retrace.
//
// Movies are WebM files with VP9 pictures and an optional Opus sound track (MovieFile.h gives
// what the kit accepts). Pictures are handed out as planar YUV 4:2:0 (the luma plane, then the
// Cb plane, then the Cr plane, each of half width and half height; BT.601 video range), rows
// packed without padding. Sound is handed out in buffers of interleaved 16-bit sample pairs at
// 48000 Hz, each pair {right, left}.
//
// The clock is the VI retrace: the movie's first picture is due at the first retrace after
// HVQM4PlayerExStart, and picture n at the retrace whose time has reached the picture's time
// stamp. In a window the retraces come from the real-time clock, so a picture the display could
// not take in time is dropped and the newest due picture shows. Headless, a retrace does not
// come before the picture due at it (and the sound up to shortly after it) is decoded, so runs
// give the same pictures at every retrace.
//
// Damaged files are refused by HVQM4PlayerExCreate with a code, or end the playback with a
// message once the pictures decoded before the damage have been shown.
#include <atomic>

#include "platform/os/OSThread.h"
#include "platform/os/OSTypes.h"

struct HVQM4PlayerEx; // the kit's player
struct HVQM4BufV;     // a decoded picture
struct HVQM4BufA;     // a buffer of decoded sound

// The drive's status (DVDGetDriveStatus), told while the kit waits to read because the drive
// reports a problem.
using HVQM4DvdStatusCallback = void (*)(s32 status);

// Error codes (HVQM4PlayerExCreate's out-parameter, HVQM4PlayerExClose's result).
inline constexpr s32 HVQM4_ERR_NONE = 0;
inline constexpr s32 HVQM4_ERR_PARAM = 1;  // a bad argument
inline constexpr s32 HVQM4_ERR_OPEN = 2;   // the disc holds no such file
inline constexpr s32 HVQM4_ERR_READ = 3;   // the file could not be read
inline constexpr s32 HVQM4_ERR_FORMAT = 4; // not a movie: the header or index is damaged
inline constexpr s32 HVQM4_ERR_TRACK = 5;  // no VP9 picture track, or sound that is not Opus
inline constexpr s32 HVQM4_ERR_SIZE = 6;   // a picture size the kit does not play
inline constexpr s32 HVQM4_ERR_CODEC = 7;  // a decoder would not start
inline constexpr s32 HVQM4_ERR_THREAD = 8; // the player thread could not be made
inline constexpr s32 HVQM4_ERR_COUNT = 9;

// The biggest picture the kit plays (the display's frame buffer).
inline constexpr u32 HVQM4_MAX_WIDTH = 640;
inline constexpr u32 HVQM4_MAX_HEIGHT = 480;

// Opens the movie through the disc, checks its header and index, and makes the player thread
// (at the priority given; the stack size is recorded). soundBuffers is how many sound buffers
// of 20 ms are decoded ahead (at least 2, at most 64 used); audioTrack must be -1 (the file's
// first sound track); flags must be 0. A refusal returns 0 with the code in *err.
HVQM4PlayerEx* HVQM4PlayerExCreate(const char* path, s32 soundBuffers, s32 priority, u32 stackSize,
                                   s32 audioTrack, HVQM4DvdStatusCallback dvdStatus, u32 flags,
                                   s32* err);
void HVQM4PlayerExStart(HVQM4PlayerEx* player);
// 0 once the movie has played out, or was told to exit and has drained; else 1.
BOOL HVQM4PlayerExCheckExecute(HVQM4PlayerEx* player);
void HVQM4PlayerExControlExit(HVQM4PlayerEx* player);
// 1 while the player plays normally (started, not told to exit, no damage met).
BOOL HVQM4PlayerExControlCheckNormal(HVQM4PlayerEx* player);
// Ends the player thread and frees the player. HVQM4_ERR_NONE, or HVQM4_ERR_PARAM for none.
s32 HVQM4PlayerExClose(HVQM4PlayerEx* player);

// 1 when a new picture is due at the current retrace.
BOOL HVQM4PlayerExViRetrace(HVQM4PlayerEx* player);
// The newest due picture, held for the display until released (older due pictures are dropped);
// 0 when none is decoded. Sets gTimer to the picture's time.
HVQM4BufV* HVQM4PlayerExBufvGetDisp(HVQM4PlayerEx* player);
u8* HVQM4PlayerExBufvGetBuff(HVQM4PlayerEx* player, HVQM4BufV* picture);
// busy 0 gives the picture back to the decoder.
void HVQM4PlayerExBufvSetBusyFlag(HVQM4PlayerEx* player, HVQM4BufV* picture, BOOL busy);

// The next buffer of decoded sound in order, or 0; it stays the caller's until set free.
HVQM4BufA* HVQM4PlayerExBufaGetSend(HVQM4PlayerEx* player);
u32 HVQM4PlayerExBufaGetSize(HVQM4PlayerEx* player, HVQM4BufA* sound); // bytes
u8* HVQM4PlayerExBufaGetBuff(HVQM4PlayerEx* player, HVQM4BufA* sound);
void HVQM4PlayerExBufaSetFree(HVQM4PlayerEx* player, HVQM4BufA* sound);

// The player thread (for a reset handler that cancels it; Close still works afterwards).
OSThread* HVQM4PlayerExGetThread(HVQM4PlayerEx* player);
u32 HVQM4PlayerExGetWidth(HVQM4PlayerEx* player);
u32 HVQM4PlayerExGetHeight(HVQM4PlayerEx* player);

// Prints the text of a kit error code.
void ReportErrcode(s32 err);
const char* HVQM4ErrorText(s32 err);

// The elapsed playing time in ms: the time of the picture handed out last.
extern std::atomic<u32> gTimer;
