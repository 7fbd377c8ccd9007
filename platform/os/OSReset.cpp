#include "platform/os/OSReset.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/os/ProcessRestart.h"

namespace {
std::mutex gLock;
std::vector<std::string> gArgs;
bool gRecording = false;
OSResetRequest gLast{};
}  // namespace

void OSResetSetArguments(int argc, const char* const* argv) {
  std::lock_guard lk(gLock);
  gArgs.clear();
  for (int i = 0; i < argc && argv && argv[i]; ++i) gArgs.emplace_back(argv[i]);
}

void OSResetRecordRequests(bool on) {
  std::lock_guard lk(gLock);
  gRecording = on;
  gLast = OSResetRequest{};
}

OSResetRequest OSResetLastRequest() {
  std::lock_guard lk(gLock);
  return gLast;
}

void OSResetSystem(s32 reset, u32 resetCode, BOOL forceMenu) {
  std::vector<std::string> args;
  {
    std::lock_guard lk(gLock);
    if (gRecording) {
      gLast = OSResetRequest{reset, resetCode, forceMenu, gLast.count + 1};
      return;
    }
    args = gArgs;
  }
  bool again = (reset == OS_RESET_RESTART || reset == OS_RESET_HOTRESET) && !forceMenu;
  if (again && !args.empty()) os::process_restart(args);
  os::process_end(0);
}
