#pragma once
// The PC's window and OpenGL 3.3 core context. Headless runs use SDL's offscreen driver,
// so the same GL code renders real frames without a display.
#include <cstdint>
#include <vector>

namespace host {

struct VideoConfig {
    bool headless = false;
    int width = 640;   // the console's frame: the window opens at this size
    int height = 480;
    const char* title = "versus";
};

// Opens the window and makes its GL context current. Returns false (with a message on
// standard error) when no window or context can be had.
bool video_open(const VideoConfig& config);
void video_close();
bool video_is_open();
bool video_is_headless();

// Presents a frame held in a GL texture of w x h: scaled into the window with its aspect kept
// (letterboxed), then swapped. Headless runs skip the swap.
void video_present_texture(unsigned gl_texture, int w, int h);

// Makes the GL context current on the calling thread (true), or current on none (false), so that
// another thread can take it.
void video_make_current(bool current);

// Size of the window's drawable in pixels.
void video_drawable_size(int* w, int* h);

} // namespace host
