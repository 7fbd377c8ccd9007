#pragma once
// The PC's events, pumped once per frame: quitting (window closed, SIGINT, SIGTERM),
// the keyboard's state for the controller mapping, and window resizes.
namespace host {

// Installs the SIGINT/SIGTERM handlers (they only set a flag). Call before the video opens,
// so SDL leaves the signals to us.
void events_init();

// Handles every pending SDL event. Cheap when SDL's event system is not running.
void events_pump();

// True once the window was closed or a quit signal arrived.
bool quit_requested();
void request_quit();
void clear_quit_request(); // for tests

// Whether a key is held, by SDL scancode, as of the last pump; any thread may ask. Keys are
// released when the window loses focus.
bool key_down(int scancode);

} // namespace host
