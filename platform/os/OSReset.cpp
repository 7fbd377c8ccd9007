/*
 * Carries out a reset request by either recording it or ending the process. The host first
 * supplies arguments and a shutdown hook; OSResetSystem copies both under gLock, runs the hook and
 * then restarts or exits.
 */
#include "platform/os/OSReset.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/os/OSReport.h"
#include "platform/os/ProcessRestart.h"
#include "platform/os/ResetButton.h"

namespace {
std::mutex gLock;
std::vector<std::string> gArgs;
bool gRecording = false;
void (*gHostShutdown)() = nullptr;
OSResetRequest gLast{};
}  // namespace

void OSResetSetArguments(int argc, const char* const* argv) {
  std::lock_guard lk(gLock);
  gArgs.clear();
  // Stops at argc or an early null pointer; a null argv leaves the list empty, which rules out a
  // restart.
  for (int i = 0; i < argc && argv && argv[i]; ++i) gArgs.emplace_back(argv[i]);
}

void OSResetSetHostShutdown(void (*shutdown)()) {
  std::lock_guard lk(gLock);
  gHostShutdown = shutdown;
}

BOOL OSGetResetButtonState() { return os::reset_button_down() ? TRUE : FALSE; }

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
  void (*shutdown)() = nullptr;
  {
    std::lock_guard lk(gLock);
    if (gRecording) {
      // Builds on the old count, which OSResetRecordRequests zeroes whenever it is called.
      gLast = OSResetRequest{reset, resetCode, forceMenu, gLast.count + 1};
      return;
    }
    args = gArgs;
    shutdown = gHostShutdown;
    // Cleared under the lock so that a second reset cannot run the same hook again.
    gHostShutdown = nullptr;
  }
  const bool again =
      (reset == OS_RESET_RESTART || reset == OS_RESET_HOTRESET) && !forceMenu && !args.empty();
  static const char* const kKind[] = {"restart", "hot reset", "shutdown"};
  OSReport("OS: reset (%s): %s\n", reset >= 0 && reset <= 2 ? kKind[reset] : "unknown",
           again ? "starting the program again" : "ending the program");
  // Runs outside gLock, so the hook may call the setters above without deadlock.
  if (shutdown) shutdown();
  if (again) os::process_restart(args);
  os::process_end(0);
}
