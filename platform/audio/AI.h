#pragma once
// The audio interface: stereo 16-bit output fed one block at a time. The DMA callback stands for
// the interface's interrupt: it runs, holding the interrupt lock, whenever the interface needs
// its next block, and hands it over with AIInitDMA. Where the blocks go is the host's choice
// (AudioOut.h): the PC's audio device, or a capture back end that tests and headless runs drive.
#include "platform/os/OSTypes.h"

using AIDCallback = void (*)();

// Starts the interface (once; later calls change nothing). The console takes a stack for its
// interrupt here; the host needs none and ignores it.
void AIInit(u8* stack);
BOOL AICheckInit();
// Installs the DMA callback and returns the one it replaces (null for none).
AIDCallback AIRegisterDMACallback(AIDCallback callback);
// The next block: `bytes` of interleaved stereo s16 frames (left first), read when the current
// block is done. The memory must stay untouched until the callback runs again.
void AIInitDMA(const void* block, u32 bytes);
void AIStartDMA();
// Stops the output: the blocks handed over are dropped (their memory may go) and silence plays
// until the next AIStartDMA.
void AIStopDMA();
// Output rate in samples per second per channel.
u32 AIGetDSPSampleRate();
