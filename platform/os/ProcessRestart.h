#pragma once
// Ending this process, or replacing it with a fresh run of the same executable.
#include <string>
#include <vector>

namespace os {

// Flushes the standard streams and starts /proc/self/exe with args (args[0] is the program
// name) in place of this process. Ends the process if that fails.
[[noreturn]] void process_restart(const std::vector<std::string>& args);
// Flushes the standard streams and ends the process at once, without running exit handlers
// (other threads are still running).
[[noreturn]] void process_end(int status);

}  // namespace os
