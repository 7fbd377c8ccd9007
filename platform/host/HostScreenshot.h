#pragma once
// Frames read back from GL as RGB bytes, and written as 24-bit uncompressed TGA files.
#include "platform/os/OSTypes.h"

#include <string>
#include <vector>

namespace host {

// Reads w x h pixels from the lower-left corner of a 2D texture (level 0) or of the current
// read framebuffer. Rows come out top to bottom, 3 bytes per pixel. Returns false (with a
// message) when GL reports an error or the texture cannot be attached.
bool read_texture_rgb(unsigned gl_texture, int w, int h, std::vector<u8>* rgb,
                      std::string* message = nullptr);
bool read_framebuffer_rgb(int w, int h, std::vector<u8>* rgb, std::string* message = nullptr);

// Writes RGB rows (top to bottom) as an uncompressed 24-bit TGA with bottom-up rows.
// Returns false with a message on a bad size or an I/O failure (short write, full disc).
bool write_tga_rgb(const std::string& path, int w, int h, const u8* rgb,
                   std::string* message = nullptr);

// DIR/frame_000060.tga for frame 60.
std::string screenshot_path(const std::string& dir, u64 frame);

// Reads the texture back and writes it as a TGA.
bool save_screenshot(unsigned gl_texture, int w, int h, const std::string& path,
                     std::string* message = nullptr);

} // namespace host
