#pragma once
// Where the audio interface's blocks go.
//
// Device: SDL's audio thread pulls frames; the interface runs its DMA callback there, holding the
// interrupt lock. Capture: no device; the interface is pulled by the VI retrace (one field's
// worth of frames at each one) or by a test, on the calling thread, and the frames are kept only
// when recording. Both pull through the same code, so a run mixes the same samples either way.
#include <vector>

#include "platform/os/OSTypes.h"

namespace audio {

constexpr u32 kCaptureRate = 48000;

// Before AIInit: use the PC's audio device (windowed runs) or the capture back end (the
// default; tests and headless runs). A device that fails to open falls back to capture.
void host_use_device(bool device);
// Closes the device and forgets the interface's state (the program's end, tests).
void host_shutdown();
bool device_open();

// Capture: pull `frames` frames now (into `out`, 2 * frames samples, when given).
void capture_pull(u32 frames, s16* out = nullptr);
// Capture: keep what the retrace pulls, for a test to take.
void capture_record(bool on);
std::vector<s16> capture_take();

// The interface's side: fills `frames` frames from its blocks, running the DMA callback as
// blocks start (AI.cpp). Both back ends call it.
void pull(s16* out, u32 frames);
// The rate the back end runs at, once AIInit has opened it.
u32 output_rate();
// Opens the chosen back end (AIInit).
void open_backend();

} // namespace audio
