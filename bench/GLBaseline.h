#pragma once
// The plain OpenGL 3.3 side of the frame benchmarks: the same frame drawn straight into a
// 640 x 528 target with hand-written programs, copied out to a 640 x 480 texture and finished,
// in the same context and run as the drawing through GX. Both sides are timed in turns, so the
// load of a shared machine falls on both alike.
#include "platform/gx/GXDraw.h"
#include "platform/host/HostGL.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace glbase {

inline GLuint compile(const char* vs, const char* fs) {
    auto stage = [](GLenum type, const char* src) {
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "baseline shader: %s\n", log);
            std::abort();
        }
        return s;
    };
    const GLuint p = glCreateProgram();
    glAttachShader(p, stage(GL_VERTEX_SHADER, vs));
    glAttachShader(p, stage(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    return p;
}

// The fragment program of the lit-sphere baselines: the colour the vertices worked out.
inline constexpr const char* kColourFragment = R"(#version 330 core
in vec4 v_col;
out vec4 o_col;
void main() { o_col = v_col; })";

// The frame buffer and the display copy, as GX's embedded frame buffer and GXCopyDisp.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0, out_fbo = 0, out = 0;
    void init() {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 528, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 640, 528);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
        glGenTextures(1, &out);
        glBindTexture(GL_TEXTURE_2D, out);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &out_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, out_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0);
    }
    void begin(bool depth_too) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 48, 640, 480);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_CLAMP); // GX's clipping, which these programs do not write
        glDisable(GL_CLIP_DISTANCE0);
        glDisable(GL_CLIP_DISTANCE1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | (depth_too ? GL_DEPTH_BUFFER_BIT : 0));
    }
    // Writes the copy as a PPM to the file the variable names, when set (to compare by eye).
    void dump(const char* variable) const {
        const char* path = std::getenv(variable);
        if (!path) return;
        std::vector<unsigned char> px(640 * 480 * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, out_fbo);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (FILE* f = std::fopen(path, "wb")) {
            std::fprintf(f, "P6\n640 480\n255\n");
            for (int y = 479; y >= 0; --y)
                for (int x = 0; x < 640; ++x)
                    std::fwrite(&px[size_t(y * 640 + x) * 4], 1, 3, f);
            std::fclose(f);
        }
    }
    void end() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out_fbo);
        glBlitFramebuffer(0, 48, 640, 528, 0, 0, 640, 480, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
};

// The 12 x 16 unit sphere of the kit benchmarks in one static vertex (position, normal) and
// index buffer.
struct SphereMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    void init() {
        const int rings = 12, segs = 16;
        std::vector<float> verts;
        for (int i = 0; i <= rings; ++i)
            for (int j = 0; j <= segs; ++j) {
                const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
                const float p[3] = {float(std::sin(th) * std::cos(ph)), float(std::cos(th)),
                                    float(std::sin(th) * std::sin(ph))};
                verts.insert(verts.end(), {p[0], p[1], p[2], p[0], p[1], p[2]});
            }
        std::vector<unsigned> idx;
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segs; ++j) {
                const unsigned a = unsigned(i * (segs + 1) + j), b = a + 1, c = a + segs + 1,
                               d = c + 1;
                idx.insert(idx.end(), {a, b, c, b, d, c});
            }
        count = GLsizei(idx.size());
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * 4), verts.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glBindVertexArray(0);
    }
};

// The model-view-projection (column-major) of the kit benchmarks' camera (view window
// 0.5 x 0.375, near 0.05, far 100) for a model at (x, y) and depth z in front of it.
inline std::array<float, 16> camera_mvp(float x, float y, float z) {
    const float n = 0.05f, f = 100.0f;
    return {2.0f,
            0,
            0,
            0,
            0,
            1 / 0.375f,
            0,
            0,
            0,
            0,
            (f + n) / (f - n),
            1,
            2.0f * x,
            y / 0.375f,
            z * (f + n) / (f - n) - 2 * f * n / (f - n),
            z};
}

// Leaves GL as GX last set it (GX keeps what it set and does not look again).
struct KeepGXState {
    GLint program = 0;
    KeepGXState() { glGetIntegerv(GL_CURRENT_PROGRAM, &program); }
    ~KeepGXState() {
        glUseProgram(GLuint(program));
        glBindVertexArray(0);
        gx::draw_invalidate_gl();
    }
};

// Times `pairs` frames of each side in turns; the ratio of the totals, GX over baseline.
template <typename GX, typename GL>
double ratio_in_turns(GX&& gx_frame, GL&& gl_frame, int pairs = 40) {
    using Clock = std::chrono::steady_clock;
    Clock::duration a{}, b{};
    for (int i = 0; i < pairs; ++i) {
        auto t0 = Clock::now();
        gx_frame();
        auto t1 = Clock::now();
        gl_frame();
        auto t2 = Clock::now();
        a += t1 - t0;
        b += t2 - t1;
    }
    return double(a.count()) / double(b.count());
}

} // namespace glbase
