/*
 * Owns the off-screen framebuffer that drawing goes to and the textures that display copies fill.
 * frame_copy_disp blits a rectangle into a texture kept under the destination's address, remembers
 * it as the latest frame and runs the end-of-frame work; frame_copy_tex blits into a texture from
 * the texture cache. For display copies the address is only a key, and no pixels are written to
 * it. The gx_ functions look the textures up to present them or read them back. Rectangles are
 * given from the top and turned into GL's bottom-up rows.
 */
#include "platform/gx/GXFrame.h"

#include "platform/gx/GXDraw.h"
#include "platform/gx/GXState.h"
#include "platform/gx/GXTexCache.h"
#include "platform/host/HostGL.h"
#include "platform/host/HostVideo.h"

#include <unordered_map>

namespace gx {
namespace {

// The console's EFB is at most 640 x 528.
constexpr u32 kEfbW = 640, kEfbH = 528;

GLuint g_fbo = 0, g_color = 0, g_depth = 0, g_copy_fbo = 0;
struct Xfb {
    GLuint tex = 0;
    u32 w = 0, h = 0;
};
std::unordered_map<const void*, Xfb> g_xfbs;
const void* g_last_xfb = nullptr;

bool efb_has_alpha() { return state().pixel_fmt == GX_PF_RGBA6_Z24; }

void clear_rect(u32 x, u32 y, u32 w, u32 h) {
    const State& s = state();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_fbo);
    // glClear obeys the scissor box and the write masks, so these limit the clear to the copied
    // rectangle and to the channels being updated.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x), GLint(kEfbH) - GLint(y + h), GLsizei(w), GLsizei(h));
    // When the pixel format has no alpha channel, alpha is cleared to 1 whatever the clear colour
    // holds.
    const bool alpha = efb_has_alpha();
    glColorMask(s.color_update, s.color_update, s.color_update, alpha ? s.alpha_update : GL_TRUE);
    glDepthMask(s.z_update ? GL_TRUE : GL_FALSE);
    glClearColor(s.copy_clear.r / 255.0f, s.copy_clear.g / 255.0f, s.copy_clear.b / 255.0f,
                 alpha ? s.copy_clear.a / 255.0f : 1.0f);
    // The 24-bit depth is scaled to GL's range, so 0xFFFFFF becomes 1.0.
    glClearDepth(f64(s.copy_clear_z & 0xFFFFFF) / f64(0xFFFFFF));
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (s.z_update) bits |= GL_DEPTH_BUFFER_BIT;
    glClear(bits);
    // The masks and scissor box set here no longer match what drawing last applied.
    draw_invalidate_gl();
}

bool read_texture(GLuint tex, u32 w, u32 h, bool flip_rows, std::vector<u8>* rgba) {
    if (!tex || !w || !h) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_copy_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    rgba->resize(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_fbo);
    if (flip_rows) {
        const size_t row = size_t(w) * 4;
        std::vector<u8> tmp(row);
        // Swaps rows from both ends towards the middle: with 5 rows two pairs are swapped and the
        // middle row stays.
        for (u32 y = 0; y < h / 2; ++y) {
            u8* a = rgba->data() + y * row;
            u8* b = rgba->data() + (h - 1 - y) * row;
            std::copy(a, a + row, tmp.begin());
            std::copy(b, b + row, a);
            std::copy(tmp.begin(), tmp.end(), b);
        }
    }
    return true;
}

} // namespace

bool frame_ready() { return g_fbo != 0; }
u32 frame_efb_height() { return kEfbH; }

bool frame_init() {
    if (g_fbo) return true;
    glGenTextures(1, &g_color);
    glBindTexture(GL_TEXTURE_2D, g_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kEfbW, kEfbH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &g_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, g_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kEfbW, kEfbH);
    glGenFramebuffers(1, &g_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Sets g_fbo back to 0, so frame_ready stays false and a later frame_init can try again.
        frame_shutdown();
        return false;
    }
    glGenFramebuffers(1, &g_copy_fbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void frame_shutdown() {
    for (auto& [p, x] : g_xfbs)
        if (x.tex) glDeleteTextures(1, &x.tex);
    g_xfbs.clear();
    g_last_xfb = nullptr;
    if (g_copy_fbo) glDeleteFramebuffers(1, &g_copy_fbo);
    if (g_fbo) glDeleteFramebuffers(1, &g_fbo);
    if (g_depth) glDeleteRenderbuffers(1, &g_depth);
    if (g_color) glDeleteTextures(1, &g_color);
    g_copy_fbo = g_fbo = g_depth = g_color = 0;
}

void frame_bind_efb() { glBindFramebuffer(GL_FRAMEBUFFER, g_fbo); }

void frame_copy_disp(void* dest, bool clear) {
    if (!g_fbo) return;
    const State& s = state();
    u32 x = s.disp_src[0], y = s.disp_src[1], w = s.disp_src[2], h = s.disp_src[3];
    if (x >= kEfbW || y >= kEfbH || !w || !h) return;
    // Clipped to the frame: an x of 600 with a width of 100 leaves 40. The test above keeps these
    // subtractions from wrapping.
    if (x + w > kEfbW) w = kEfbW - x;
    if (y + h > kEfbH) h = kEfbH - y;
    Xfb& xfb = g_xfbs[dest];
    // Storage is made again only when the copy's size changes; the texture keeps its name.
    if (!xfb.tex || xfb.w != w || xfb.h != h) {
        if (!xfb.tex) glGenTextures(1, &xfb.tex);
        glBindTexture(GL_TEXTURE_2D, xfb.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        xfb.w = w;
        xfb.h = h;
    }
    // A blit is clipped by the scissor box, so with the test left on, part of the rectangle could
    // be missing.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_copy_fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, xfb.tex, 0);
    // For 448 rows from the top this is 528 - 448 = 80, so GL rows 80 up to 528 are copied. They
    // stay bottom row first.
    const GLint gy = GLint(kEfbH) - GLint(y + h);
    glBlitFramebuffer(GLint(x), gy, GLint(x + w), gy + GLint(h), 0, 0, GLint(w), GLint(h),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g_last_xfb = dest;
    draw_invalidate_gl();
    // Must follow the blit, or the copy would hold the cleared rectangle.
    if (clear) clear_rect(x, y, w, h);
    frame_bind_efb();
    // A display copy counts as the end of a frame, so the per-frame work runs here and not in
    // frame_copy_tex.
    tex_end_frame();
    draw_end_frame();
}

void frame_copy_tex(void* dest, bool clear) {
    if (!g_fbo) return;
    const State& s = state();
    u32 x = s.tex_src[0], y = s.tex_src[1], w = s.tex_src[2], h = s.tex_src[3];
    if (x >= kEfbW || y >= kEfbH || !w || !h) return;
    if (x + w > kEfbW) w = kEfbW - x;
    if (y + h > kEfbH) h = kEfbH - y;
    // The destination's size is what GXSetTexCopyDst gave (halved again by its box filter).
    u32 dw = s.tex_dst_width, dh = s.tex_dst_height;
    if (!dw || !dh) return;
    const GLuint tex = tex_copy_target(dest, dw, dh);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_copy_fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // Turned over as in frame_copy_disp. A copy at the source's own size uses GL_NEAREST and stays
    // exact; another size, such as 640 down to 320, is filtered.
    const GLint gy = GLint(kEfbH) - GLint(y + h);
    // Texture rows run top first: the copy is turned upside down.
    glBlitFramebuffer(GLint(x), gy, GLint(x + w), gy + GLint(h), 0, GLint(dh), GLint(dw), 0,
                      GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    draw_invalidate_gl();
    if (clear) clear_rect(x, y, w, h);
    frame_bind_efb();
}

} // namespace gx

// An address that has had no display copy gives 0 and leaves w and h alone. Looking it up with
// find adds no entry for it.
unsigned gx_xfb_texture(const void* xfb, int* w, int* h) {
    auto it = gx::g_xfbs.find(xfb);
    if (it == gx::g_xfbs.end()) return 0;
    if (w) *w = int(it->second.w);
    if (h) *h = int(it->second.h);
    return it->second.tex;
}

unsigned gx_frame_texture(int* w, int* h) { return gx_xfb_texture(gx::g_last_xfb, w, h); }

bool gx_read_xfb_rgba(const void* xfb, std::vector<u8>* rgba, int* w, int* h) {
    int tw = 0, th = 0;
    const unsigned tex = gx_xfb_texture(xfb, &tw, &th);
    // An unknown address gives texture 0, which read_texture refuses. The rows are flipped because
    // display copies are stored bottom row first.
    if (!gx::read_texture(tex, u32(tw), u32(th), true, rgba)) return false;
    if (w) *w = tw;
    if (h) *h = th;
    return true;
}

bool gx_read_frame_rgb(std::vector<u8>* rgb, int* w, int* h) {
    std::vector<u8> rgba;
    int tw = 0, th = 0;
    if (!gx_read_xfb_rgba(gx::g_last_xfb, &rgba, &tw, &th)) return false;
    rgb->resize(size_t(tw) * th * 3);
    for (size_t i = 0, n = size_t(tw) * th; i < n; ++i) {
        (*rgb)[i * 3] = rgba[i * 4];
        (*rgb)[i * 3 + 1] = rgba[i * 4 + 1];
        (*rgb)[i * 3 + 2] = rgba[i * 4 + 2];
    }
    if (w) *w = tw;
    if (h) *h = th;
    return true;
}

bool gx_read_copy_rgba(const void* dest, std::vector<u8>* rgba, int* w, int* h) {
    u32 tw = 0, th = 0;
    const unsigned tex = gx::tex_copy_texture(dest, &tw, &th);
    // Copies are stored top row first already.
    if (!gx::read_texture(tex, tw, th, false, rgba)) return false;
    if (w) *w = int(tw);
    if (h) *h = int(th);
    return true;
}

bool gx_read_efb_rgba(int x, int y, int w, int h, std::vector<u8>* rgba) {
    // The rectangle must lie wholly inside the frame: it is refused here, not clipped as in the
    // copies.
    if (!gx::g_fbo || w <= 0 || h <= 0 || x < 0 || y < 0 || u32(x + w) > gx::kEfbW || u32(y + h) > gx::kEfbH)
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gx::g_fbo);
    rgba->resize(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<u8> tmp(rgba->size());
    glReadPixels(x, GLint(gx::kEfbH) - (y + h), w, h, GL_RGBA, GL_UNSIGNED_BYTE, tmp.data());
    const size_t row = size_t(w) * 4;
    // GL returns the bottom row first, so output row r comes from row h - 1 - r: with 4 rows, row
    // 0 is taken from row 3.
    for (int r = 0; r < h; ++r)
        std::copy(tmp.begin() + (h - 1 - r) * row, tmp.begin() + (h - r) * row, rgba->begin() + r * row);
    return true;
}

void gx_present_xfb(const void* xfb) {
    int w = 0, h = 0;
    const unsigned tex = gx_xfb_texture(xfb, &w, &h);
    if (!tex) return;
    host::video_present_texture(tex, w, h);
    // Presenting runs GL code outside this one, so the applied state is treated as unknown and the
    // frame is bound again for drawing.
    gx::draw_invalidate_gl();
    gx::frame_bind_efb();
}

void gx_present() { gx_present_xfb(gx::g_last_xfb); }
