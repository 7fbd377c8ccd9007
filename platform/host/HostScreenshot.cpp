/*
 * Reads pixels back from OpenGL and stores them as 24-bit TGA files. save_screenshot runs the
 * whole path: the texture is attached to a temporary framebuffer, read_bound fetches it as RGB,
 * and write_tga_rgb writes it out. In between, images are tightly packed with the top row first,
 * while both GL and the TGA written here start at the bottom, so rows are reversed once on each
 * side. Failures return false with a message if the caller gave a string for it.
 */
#include "platform/host/HostScreenshot.h"

#include "platform/host/HostGL.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

void set_message(std::string* message, std::string text) {
    if (message) *message = std::move(text);
}

// Reads whatever framebuffer is bound for reading. rgb is changed only on success.
bool read_bound(int w, int h, std::vector<u8>* rgb, std::string* message) {
    if (w <= 0 || h <= 0) {
        set_message(message, "cannot read back a frame of " + std::to_string(w) + "x" +
                                 std::to_string(h));
        return false;
    }
    // Errors left by earlier GL calls are drained first, so that the check after glReadPixels
    // reports this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<u8> bottom_up(row * static_cast<size_t>(h));
    GLint prev_align = 4, prev_pack_buffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &prev_align);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &prev_pack_buffer);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer
    // instead of writing to our memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // At the usual alignment of 4, rows are padded: a width of 5 gives 15 bytes stored as 16,
    // which would overrun a buffer sized for packed rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    glPixelStorei(GL_PACK_ALIGNMENT, prev_align);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(prev_pack_buffer));
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", err);
        set_message(message, std::string("cannot read back the frame: GL error ") + code);
        return false;
    }
    rgb->resize(bottom_up.size());
    // GL returns the bottom row first. For h = 3, output row 0 comes from row 2, which puts the
    // top of the picture first.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgb->data() + static_cast<size_t>(y) * row,
                    bottom_up.data() + static_cast<size_t>(h - 1 - y) * row, row);
    return true;
}

// Low byte first, as TGA wants it: 640 (0x280) is stored as 0x80, 0x02.
void put16(u8* p, int v) {
    p[0] = static_cast<u8>(v & 0xff);
    p[1] = static_cast<u8>((v >> 8) & 0xff);
}

} // namespace

bool read_framebuffer_rgb(int w, int h, std::vector<u8>* rgb, std::string* message) {
    return read_bound(w, h, rgb, message);
}

bool read_texture_rgb(unsigned gl_texture, int w, int h, std::vector<u8>* rgb,
                      std::string* message) {
    while (glGetError() != GL_NO_ERROR) {
    }
    // Only the read binding is changed, and it is put back on success and failure alike, so the
    // caller's drawing target is untouched.
    GLint prev_read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev_read);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_texture, 0);
    bool ok = false;
    if (glGetError() != GL_NO_ERROR ||
        glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        set_message(message, "cannot read back texture " + std::to_string(gl_texture) +
                                 ": it cannot be attached to a framebuffer");
    } else {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        ok = read_bound(w, h, rgb, message);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev_read));
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

bool write_tga_rgb(const std::string& path, int w, int h, const u8* rgb, std::string* message) {
    // Width and height are 16-bit fields in the header, hence the limit of 65535.
    if (w <= 0 || h <= 0 || w > 0xffff || h > 0xffff || !rgb) {
        set_message(message, "cannot write " + path + ": a TGA cannot hold a " +
                                 std::to_string(w) + "x" + std::to_string(h) + " image");
        return false;
    }
    u8 header[18] = {};
    header[2] = 2; // uncompressed true-colour
    put16(header + 12, w);
    put16(header + 14, h);
    header[16] = 24;
    header[17] = 0; // origin lower left, no alpha bits

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        set_message(message, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<u8> bgr(row);
    // The header declares a lower-left origin, so the last row is written first. The loop stops at
    // the first failed write.
    for (int y = h - 1; ok && y >= 0; --y) {
        const u8* src = rgb + static_cast<size_t>(y) * row;
        for (size_t x = 0; x < row; x += 3) {
            // TGA stores blue, green, red, so the outer two bytes of each pixel swap places.
            bgr[x + 0] = src[x + 2];
            bgr[x + 1] = src[x + 1];
            bgr[x + 2] = src[x + 0];
        }
        ok = std::fwrite(bgr.data(), 1, row, f) == row;
    }
    // errno is saved at the first failure, because the flush and close below may overwrite it.
    int saved_errno = ok ? 0 : errno;
    // Writes are buffered, so a full disk may show only at the flush or the close. The file is
    // closed whatever happened before.
    if (std::fflush(f) != 0 && ok) {
        ok = false;
        saved_errno = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved_errno = errno;
    }
    if (!ok) {
        set_message(message, "cannot write " + path + ": " +
                                 std::strerror(saved_errno ? saved_errno : EIO));
    }
    return ok;
}

std::string screenshot_path(const std::string& dir, u64 frame) {
    char name[40];
    // Padded to six digits so that names sort by frame: 42 gives "frame_000042.tga". Larger
    // numbers just grow longer, and even the 20 digits of the largest u64 fit in the buffer.
    std::snprintf(name, sizeof name, "frame_%06llu.tga", static_cast<unsigned long long>(frame));
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool save_screenshot(unsigned gl_texture, int w, int h, const std::string& path,
                     std::string* message) {
    std::vector<u8> rgb;
    // The file is not opened unless the read succeeded, so a failed read leaves an existing file
    // alone.
    return read_texture_rgb(gl_texture, w, h, &rgb, message) &&
           write_tga_rgb(path, w, h, rgb.data(), message);
}

} // namespace host
