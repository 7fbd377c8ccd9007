/*
 * Finishes or flushes the GL queue once a frame is ready, and lets several threads take turns with
 * one GL context through a recursive lock and a per-thread depth count.
 */
#include "platform/gx/GXMisc.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostGL.h"
#include "platform/host/HostVideo.h"

#include <atomic>
#include <mutex>

void GXDrawDone() {
    if (gx::frame_ready()) glFinish();
}

void GXFlush() {
    if (gx::frame_ready()) glFlush();
}

void GXPixModeSync() {}

void GXAbortFrame() { gx::stream_abort(); }

namespace {
std::recursive_mutex g_context_lock;
thread_local int t_context_depth = 0;
std::atomic<bool> g_context_shared{false};
} // namespace

void GXShareContext(BOOL shared) {
    if (!host::video_is_open() || g_context_shared.load() == bool(shared)) return;
    std::lock_guard<std::recursive_mutex> hold(g_context_lock);
    host::video_make_current(!shared);
    g_context_shared.store(shared);
}

void GXTakeContext() {
    if (!g_context_shared.load()) return;
    g_context_lock.lock();
    if (t_context_depth++ == 0) host::video_make_current(true);
}

void GXGiveContext() {
    if (!g_context_shared.load()) return;
    // Only the outermost give lets the context go: taken twice, the depth runs 2, 1, 0, and the
    // flush submits this thread's commands before another thread takes over.
    if (--t_context_depth == 0) {
        glFlush();
        host::video_make_current(false);
    }
    g_context_lock.unlock();
}

bool gx_context_is_shared() { return g_context_shared.load(); }
