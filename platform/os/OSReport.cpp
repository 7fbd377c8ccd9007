/*
 * Formats messages to standard error; the two fatal calls then abort the process.
 */
#include "platform/os/OSReport.h"

#include <cstdio>
#include <cstdlib>

void OSVReport(const char* format, std::va_list args) {
  std::vfprintf(stderr, format, args);
}

void OSReport(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  OSVReport(format, args);
  va_end(args);
}

void OSPanic(const char* file, int line, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  OSVReport(format, args);
  va_end(args);
  std::fprintf(stderr, " in \"%s\" on line %d.\n", file ? file : "?", line);
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void OSHalt(const char* message) {
  if (message) std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::abort();
}
