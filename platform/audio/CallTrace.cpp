/*
 * Appends formatted lines to a log the caller owns, and does nothing while none is set.
 */
#include "platform/audio/CallTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::vector<std::string>* g_log = nullptr;
}

namespace audio {

void call_trace_set(std::vector<std::string>* log) {
    g_log = log;
}

void call_trace(const char* format, ...) {
    if (!g_log) return;
    // Longer lines are cut to 127 characters.
    char line[128];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log->emplace_back(line);
}

} // namespace audio
