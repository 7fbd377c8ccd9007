/*
 * Each wrapped entry point does two things: while the shared trace is recording, it appends a
 * closure holding the call's arguments, and in either case it makes the real call, so the captured
 * frame is still drawn as usual. The closures run later in the order they were added and go
 * straight to the real entry points, so a replay never records itself. Whoever includes this
 * switches the recording flag on and off around a frame and then calls replay as often as needed.
 */
#pragma once
// The GL calls of one frame, captured as the game makes them and replayed without the game: the
// same draws, buffers, uniforms, textures and blend states, straight into GL. The program that
// includes this (once) links with --wrap for every entry point below (bench/CMakeLists.txt);
// outside a capture each wrapper only passes the call on.
//
// Objects made or deleted during the capture are not replayed (a steady frame makes none); queries
// and read-backs are not captured.
#include "platform/host/HostGL.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace glreplay {

// Recording only appends, and nothing here empties the list, so a second capture would follow the
// first unless the caller clears it. The trace holds GL object names as numbers, which means it
// must be replayed in a context where those objects still exist.
struct Trace {
    std::vector<std::function<void()>> calls;
    bool recording = false;
    // Starts from whatever GL state is current: a state the captured frame relied on but did not
    // set itself is not restored here. The closures own their data, so running them again gives
    // the same calls.
    void replay() const {
        for (const auto& c : calls) c();
    }
};

// An inline function with a static local gives the whole program one trace, made at the first
// call, so even an early GL call finds it constructed.
inline Trace& trace() {
    static Trace t;
    return t;
}

// A copy of the bytes a call points at, kept with the call.
inline std::shared_ptr<std::vector<unsigned char>> keep(const void* p, size_t bytes) {
    // The buffer is shared because std::function must be copyable: copying a closure, as when the
    // list grows, then copies a pointer and not the bytes. A null source leaves the bytes zero.
    auto v = std::make_shared<std::vector<unsigned char>>(bytes);
    if (p && bytes) std::memcpy(v->data(), p, bytes);
    return v;
}

} // namespace glreplay

// Calls with plain arguments: captured by value.
#define GLREPLAY_WRAP(name, params, args)                                                          \
    extern "C" void __real_##name params;                                                          \
    extern "C" void __wrap_##name params {                                                         \
        if (glreplay::trace().recording) glreplay::trace().calls.push_back([=] { __real_##name args; }); \
        __real_##name args;                                                                        \
    }

// The linker sends the game's calls to the __wrap_ name and resolves __real_ to the true function.
// Pointer arguments in this group, in glVertexAttribPointer and glDrawElementsBaseVertex, are kept
// as bare values; that is right while a buffer is bound, as GL then reads them as byte offsets
// into it. A call that passes client memory belongs in the copying group below.
GLREPLAY_WRAP(glEnable, (GLenum a), (a))
GLREPLAY_WRAP(glDisable, (GLenum a), (a))
GLREPLAY_WRAP(glBindFramebuffer, (GLenum a, GLuint b), (a, b))
GLREPLAY_WRAP(glBindTexture, (GLenum a, GLuint b), (a, b))
GLREPLAY_WRAP(glBindBuffer, (GLenum a, GLuint b), (a, b))
GLREPLAY_WRAP(glBindVertexArray, (GLuint a), (a))
GLREPLAY_WRAP(glActiveTexture, (GLenum a), (a))
GLREPLAY_WRAP(glUseProgram, (GLuint a), (a))
GLREPLAY_WRAP(glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
GLREPLAY_WRAP(glTexParameterf, (GLenum a, GLenum b, GLfloat c), (a, b, c))
GLREPLAY_WRAP(glPixelStorei, (GLenum a, GLint b), (a, b))
GLREPLAY_WRAP(glDepthMask, (GLboolean a), (a))
GLREPLAY_WRAP(glDepthFunc, (GLenum a), (a))
GLREPLAY_WRAP(glDepthRange, (GLdouble a, GLdouble b), (a, b))
GLREPLAY_WRAP(glCullFace, (GLenum a), (a))
GLREPLAY_WRAP(glFrontFace, (GLenum a), (a))
GLREPLAY_WRAP(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))
GLREPLAY_WRAP(glClearColor, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
GLREPLAY_WRAP(glClearDepth, (GLdouble a), (a))
GLREPLAY_WRAP(glClear, (GLbitfield a), (a))
GLREPLAY_WRAP(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
GLREPLAY_WRAP(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
GLREPLAY_WRAP(glBlitFramebuffer,
              (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield i,
               GLenum j),
              (a, b, c, d, e, f, g, h, i, j))
GLREPLAY_WRAP(glBlendFunc, (GLenum a, GLenum b), (a, b))
GLREPLAY_WRAP(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
GLREPLAY_WRAP(glBlendEquation, (GLenum a), (a))
GLREPLAY_WRAP(glBlendEquationSeparate, (GLenum a, GLenum b), (a, b))
GLREPLAY_WRAP(glLogicOp, (GLenum a), (a))
GLREPLAY_WRAP(glReadBuffer, (GLenum a), (a))
GLREPLAY_WRAP(glUniform1i, (GLint a, GLint b), (a, b))
GLREPLAY_WRAP(glUniform1f, (GLint a, GLfloat b), (a, b))
GLREPLAY_WRAP(glUniform2i, (GLint a, GLint b, GLint c), (a, b, c))
GLREPLAY_WRAP(glUniform2f, (GLint a, GLfloat b, GLfloat c), (a, b, c))
GLREPLAY_WRAP(glUniform4f, (GLint a, GLfloat b, GLfloat c, GLfloat d, GLfloat e), (a, b, c, d, e))
GLREPLAY_WRAP(glEnableVertexAttribArray, (GLuint a), (a))
GLREPLAY_WRAP(glDisableVertexAttribArray, (GLuint a), (a))
GLREPLAY_WRAP(glVertexAttribPointer,
              (GLuint a, GLint b, GLenum c, GLboolean d, GLsizei e, const void* f),
              (a, b, c, d, e, f))
GLREPLAY_WRAP(glDrawElementsBaseVertex, (GLenum a, GLsizei b, GLenum c, const void* d, GLint e),
              (a, b, c, d, e))
GLREPLAY_WRAP(glFlush, (), ())
#undef GLREPLAY_WRAP

// Calls that point at data: the data is copied into the trace.
extern "C" void __real_glUniform4fv(GLint, GLsizei, const GLfloat*);
// Each of the n vectors is four floats, 16 bytes, so n = 3 copies 48. The caller may reuse its
// array at once, which is why the closure reads the copy, while the real call still uses the
// caller's pointer.
extern "C" void __wrap_glUniform4fv(GLint loc, GLsizei n, const GLfloat* v) {
    if (glreplay::trace().recording) {
        auto d = glreplay::keep(v, size_t(n) * 16);
        glreplay::trace().calls.push_back(
            [=] { __real_glUniform4fv(loc, n, reinterpret_cast<const GLfloat*>(d->data())); });
    }
    __real_glUniform4fv(loc, n, v);
}
extern "C" void __real_glUniform4iv(GLint, GLsizei, const GLint*);
// A GLint is 4 bytes like a GLfloat, so the size is again 16 bytes a vector.
extern "C" void __wrap_glUniform4iv(GLint loc, GLsizei n, const GLint* v) {
    if (glreplay::trace().recording) {
        auto d = glreplay::keep(v, size_t(n) * 16);
        glreplay::trace().calls.push_back(
            [=] { __real_glUniform4iv(loc, n, reinterpret_cast<const GLint*>(d->data())); });
    }
    __real_glUniform4iv(loc, n, v);
}
extern "C" void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
// A null pointer asks for storage without contents. It is kept as null, so the replay allocates in
// the same way and does not upload a block of zeros.
extern "C" void __wrap_glBufferData(GLenum t, GLsizeiptr size, const void* p, GLenum usage) {
    if (glreplay::trace().recording) {
        auto d = p ? glreplay::keep(p, size_t(size)) : nullptr;
        glreplay::trace().calls.push_back(
            [=] { __real_glBufferData(t, size, d ? d->data() : nullptr, usage); });
    }
    __real_glBufferData(t, size, p, usage);
}
extern "C" void __real_glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*);
// The target names only a binding point, so the bytes reach the right buffer at replay because the
// glBindBuffer before it is replayed in order.
extern "C" void __wrap_glBufferSubData(GLenum t, GLintptr off, GLsizeiptr size, const void* p) {
    if (glreplay::trace().recording) {
        auto d = glreplay::keep(p, size_t(size));
        glreplay::trace().calls.push_back([=] { __real_glBufferSubData(t, off, size, d->data()); });
    }
    __real_glBufferSubData(t, off, size, p);
}
// Every texture the game makes is RGBA8 bytes.
extern "C" void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                    const void*);
// The copy is width times height times 4 bytes, whatever fmt and type say: 64 by 32 takes 8192. A
// texture with another pixel size or padded rows would need its own size here. Null again means
// storage only and stays null.
extern "C" void __wrap_glTexImage2D(GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint b,
                                    GLenum fmt, GLenum type, const void* p) {
    if (glreplay::trace().recording) {
        auto d = p ? glreplay::keep(p, size_t(w) * size_t(h) * 4) : nullptr;
        glreplay::trace().calls.push_back(
            [=] { __real_glTexImage2D(t, l, f, w, h, b, fmt, type, d ? d->data() : nullptr); });
    }
    __real_glTexImage2D(t, l, f, w, h, b, fmt, type, p);
}
