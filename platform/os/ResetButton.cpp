/*
 * Merges three sources into one button state, in order: a forced test state, a scripted press,
 * then the keyboard key. Each lives in its own atomic, so setters and reader take no lock.
 */
#include "platform/os/ResetButton.h"

#include <atomic>

#include "platform/host/HostEvents.h"

namespace {
std::atomic<int> gKey{-1};
std::atomic<bool> gPressPending{false};
std::atomic<int> gForced{-1};  // -1 none, else 0 up or 1 down
}  // namespace

namespace os {
bool reset_button_down() {
  const int forced = gForced.load(std::memory_order_acquire);
  if (forced >= 0) return forced != 0;
  // The exchange consumes the press, so exactly one read sees it.
  if (gPressPending.exchange(false, std::memory_order_acq_rel)) return true;
  const int key = gKey.load(std::memory_order_relaxed);
  return key >= 0 && host::key_down(key);
}
}  // namespace os

void OSResetButtonSetKey(int scancode) { gKey.store(scancode, std::memory_order_relaxed); }
void OSResetButtonPressOnce() { gPressPending.store(true, std::memory_order_release); }
void OSResetButtonTestHold(BOOL down) { gForced.store(down ? 1 : 0, std::memory_order_release); }
void OSResetButtonTestRelease() {
  gForced.store(-1, std::memory_order_release);
  // Drops a press left unread during the hold.
  gPressPending.store(false, std::memory_order_release);
}
