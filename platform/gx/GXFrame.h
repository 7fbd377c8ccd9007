#pragma once
// The frame on GL: the embedded frame buffer (an offscreen colour + depth target standing for the
// console's EFB), its copies into external frame buffers and textures, and what the video layer
// needs to show and read a frame.
#include "platform/os/OSTypes.h"

#include <vector>

namespace gx {

bool frame_init();     // needs a current GL context
void frame_shutdown();
bool frame_ready();
void frame_bind_efb(); // as the draw target
u32 frame_efb_height();
void frame_copy_disp(void* dest, bool clear);
void frame_copy_tex(void* dest, bool clear);

} // namespace gx

// The texture holding the external frame buffer `xfb` (its last GXCopyDisp), or 0.
unsigned gx_xfb_texture(const void* xfb, int* w, int* h);
// The texture of the frame copied last (what is displayed), or 0.
unsigned gx_frame_texture(int* w, int* h);
// Reads the frame copied last as RGB bytes, top row first. False when there is none.
bool gx_read_frame_rgb(std::vector<u8>* rgb, int* w, int* h);
// Reads an external frame buffer or a texture copy as RGBA bytes, top row first.
bool gx_read_xfb_rgba(const void* xfb, std::vector<u8>* rgba, int* w, int* h);
bool gx_read_copy_rgba(const void* dest, std::vector<u8>* rgba, int* w, int* h);
// Reads the embedded frame buffer's rectangle (x, y from the top-left) as RGBA, top row first.
bool gx_read_efb_rgba(int x, int y, int w, int h, std::vector<u8>* rgba);
// Shows the frame copied last in the window, letterboxed; headless runs only keep it.
void gx_present();
void gx_present_xfb(const void* xfb);
