#pragma once
// Debug output (standard error) and the fatal stops.
#include <cstdarg>

#include "platform/os/OSTypes.h"

void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OSVReport(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));
// Reports the message with its place, then stops the program.
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Stops the program after a fatal error; the message has been reported already.
[[noreturn]] void OSHalt(const char* message);
