/*
 * Replaces or ends the process, flushing stdio first because neither execv nor _exit does.
 */
#include "platform/os/ProcessRestart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace os {

void process_restart(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers borrow the strings in args, which stay alive across the execv call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv("/proc/self/exe", argv.data());
  // Reached only if execv fails, since success never returns.
  std::fprintf(stderr, "OS: cannot restart the program: %s\n", std::strerror(errno));
  process_end(1);
}

void process_end(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace os
