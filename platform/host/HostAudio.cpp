/*
 * Opens one SDL audio device and forwards its requests for samples to the callback the caller
 * registered. The callback and its user pointer are file-wide state shared with SDL's audio thread
 * without a lock. That relies on order: they are set before the device opens and cleared after it
 * has closed.
 */
#include "platform/host/HostAudio.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace host {
namespace {

SDL_AudioDeviceID g_device = 0;
AudioCallback g_callback = nullptr;
void* g_user = nullptr;

extern "C" void on_audio(void*, Uint8* stream, int len) {
    // One frame is two 16-bit samples, or 4 bytes, so a request for 2048 bytes is 512 frames.
    const int frames = len / static_cast<int>(2 * sizeof(s16));
    if (g_callback && frames > 0) {
        g_callback(g_user, reinterpret_cast<s16*>(stream), frames);
    } else {
        std::memset(stream, 0, static_cast<size_t>(len));
    }
}

} // namespace

bool audio_open(bool headless, AudioCallback callback, void* user, AudioFormat* format) {
    if (g_device) audio_close();
    // Must come before SDL_InitSubSystem, which picks the driver. The override priority beats a
    // driver named in the environment.
    if (headless) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "error: cannot start the audio system: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = kAudioPreferredRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = on_audio;
    g_callback = callback;
    g_user = user;
    // Only the rate may differ; SDL converts anything else to what we hand it.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!g_device) {
        std::fprintf(stderr, "error: cannot open an audio device: %s\n", SDL_GetError());
        // A failed open undoes the earlier steps, so audio_close, which returns at once without a
        // device, has nothing left to release.
        g_callback = nullptr;
        g_user = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (format) {
        format->rate = got.freq;
        format->channels = got.channels;
        format->frames = got.samples;
    }
    // SDL opens a device paused; this call starts the pulling.
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void audio_close() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device); // waits for a running callback to finish
    g_device = 0;
    g_callback = nullptr;
    g_user = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool audio_is_open() { return g_device != 0; }

} // namespace host
