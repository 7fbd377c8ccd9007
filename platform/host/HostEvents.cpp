/*
 * Reduces signals and SDL events to a few flags that the rest of the program polls. A quit can
 * come from a signal handler, from the pump or from request_quit, and quit_requested joins these
 * sources. Key states are a table of atomics written by events_pump and read through key_down.
 */
#include "platform/host/HostEvents.h"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <csignal>

namespace host {
namespace {

// A signal handler may touch little else, so it has its own flag of this type instead of sharing
// g_quit.
volatile std::sig_atomic_t g_signal_quit = 0;
bool g_quit = false;
// Written by the event pump, read from any thread (the reset button is read by an alarm).
std::array<std::atomic<bool>, SDL_NUM_SCANCODES> g_keys{};

extern "C" void on_quit_signal(int) { g_signal_quit = 1; }

void set_key(SDL_Scancode code, bool down) {
    // Relaxed order is enough because each key stands alone and no other data is published with
    // it.
    if (code >= 0 && code < SDL_NUM_SCANCODES) g_keys[static_cast<size_t>(code)].store(down, std::memory_order_relaxed);
}

} // namespace

void events_init() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void events_pump() {
    // Without SDL events there is nothing to poll, yet quitting by signal still works, as its flag
    // is set outside the pump.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: g_quit = true; break;
        case SDL_KEYDOWN: set_key(e.key.keysym.scancode, true); break;
        case SDL_KEYUP: set_key(e.key.keysym.scancode, false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: g_quit = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A key let go while another window has the keyboard must not stay held here.
                for (auto& k : g_keys) k.store(false, std::memory_order_relaxed);
                break;
            // The presented frame follows the drawable's size each frame, so a resize needs
            // nothing more here.
            case SDL_WINDOWEVENT_SIZE_CHANGED: break;
            default: break;
            }
            break;
        default: break;
        }
    }
}

bool quit_requested() { return g_quit || g_signal_quit != 0; }

void request_quit() { g_quit = true; }

void clear_quit_request() {
    // Both flags must go, since either one alone keeps quit_requested true.
    g_quit = false;
    g_signal_quit = 0;
}

bool key_down(int scancode) {
    // A scancode outside the table reads as not held.
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES &&
           g_keys[static_cast<size_t>(scancode)].load(std::memory_order_relaxed);
}

} // namespace host
