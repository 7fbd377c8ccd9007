/*
 * Owns the one SDL window and its OpenGL 3.3 core context, kept in file-level globals where a
 * non-null window means open. Opening starts SDL video, sets the context attributes, then creates
 * the window, the context and a framebuffer object, and a failed step undoes those before it.
 * Presenting attaches the caller's texture to that framebuffer and blits it, letterboxed, to the
 * window. Presenting and closing do nothing while no window exists.
 */
#include "platform/host/HostVideo.h"

#include "platform/host/HostGL.h"

#include <SDL2/SDL.h>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace host {
namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
// Written by video_open and not touched by video_close, so it describes the latest real opening
// attempt.
bool g_headless = false;
GLuint g_read_fbo = 0;

#if defined(__SANITIZE_ADDRESS__)
// The GL library unloads the driver it loaded when video closes and at exit, and what the driver
// still refers to would then show as leaks of no known library: under the leak checker the
// driver stays loaded until the process ends.
void keep_gl_driver_loaded() {
    // Names are copied during the walk and opened after it, so the loader is not re-entered from
    // its own callback.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero keeps the walk going; any other value would end it at this library.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD touches only libraries already in memory, and RTLD_NODELETE pins them there, so
    // the handle need not be kept.
    for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keep_gl_driver_loaded() {}
#endif

} // namespace

bool video_open(const VideoConfig& config) {
    // A second call succeeds without looking at its config.
    if (g_window) return true;
    g_headless = config.headless;
    if (config.headless) {
        // SDL picks its driver during initialisation, so the hint comes first; override priority
        // beats an environment setting.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "error: cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!config.headless) flags |= SDL_WINDOW_RESIZABLE;
    g_window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.width, config.height, flags);
    if (!g_window) {
        std::fprintf(stderr, "error: cannot open a window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        std::fprintf(stderr, "error: cannot create an OpenGL 3.3 core context: %s\n",
                     SDL_GetError());
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    keep_gl_driver_loaded();
    SDL_GL_MakeCurrent(g_window, g_context);
    SDL_GL_SetSwapInterval(0); // pacing belongs to the video layer
    glGenFramebuffers(1, &g_read_fbo);
    return true;
}

void video_close() {
    if (!g_window) return;
    // The framebuffer belongs to the context, so it goes first, while that context is still there
    // and current.
    if (g_read_fbo) glDeleteFramebuffers(1, &g_read_fbo);
    g_read_fbo = 0;
    SDL_GL_DeleteContext(g_context);
    SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool video_is_open() { return g_window != nullptr; }
bool video_is_headless() { return g_headless; }

void video_make_current(bool current) {
    if (g_window) SDL_GL_MakeCurrent(g_window, current ? g_context : nullptr);
}

void video_drawable_size(int* w, int* h) {
    *w = 0;
    *h = 0;
    if (g_window) SDL_GL_GetDrawableSize(g_window, w, h);
}

void video_present_texture(unsigned gl_texture, int w, int h) {
    if (!g_window) return;
    if (g_headless) return;
    int dw = 0, dh = 0;
    video_drawable_size(&dw, &dh);
    // Largest rectangle of the frame's aspect that fits the drawable, centred.
    int out_w = dw, out_h = dw * h / (w ? w : 1);
    // A 640x480 frame in a 1000x600 window first gets height 750, which is too tall, so it becomes
    // 800x600 with x0 = 100 and y0 = 0.
    if (out_h > dh) {
        out_h = dh;
        out_w = dh * w / (h ? h : 1);
    }
    const int x0 = (dw - out_w) / 2, y0 = (dh - out_h) / 2;

    GLint prev_read = 0, prev_draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev_read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev_draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_read_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Scissoring clips clears and blits alike, so it has to be off for the bars and the whole
    // frame to be written.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, w, h, x0, y0, x0 + out_w, y0 + out_h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev_read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prev_draw));
    SDL_GL_SwapWindow(g_window);
}

} // namespace host
