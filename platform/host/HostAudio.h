#pragma once
// The PC's audio device: interleaved stereo 16-bit samples pulled by a callback on SDL's
// audio thread. Headless runs use SDL's dummy driver, which pulls at the same pace but plays nothing.
#include "platform/os/OSTypes.h"

namespace host {

// Fills `frames` stereo frames (2 * frames samples, left first). Runs on the audio thread.
using AudioCallback = void (*)(void* user, s16* samples, int frames);

struct AudioFormat {
    int rate = 0;     // samples per second per channel
    int channels = 0; // always 2
    int frames = 0;   // frames per callback
};

constexpr int kAudioPreferredRate = 48000; // the rate the sound kit mixes at

// Opens the device asking for 32000 Hz stereo s16 (SDL may choose another rate; the format
// stays s16 stereo) and starts pulling. A null callback plays silence. Returns false with a
// message on standard error when no device opens.
bool audio_open(bool headless, AudioCallback callback, void* user, AudioFormat* format = nullptr);
void audio_close();
bool audio_is_open();

} // namespace host
