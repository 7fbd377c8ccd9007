/*
 * Fires alarms from one thread, started on first need, against either the real clock or one set by
 * hand. Arming, cancelling and clock changes edit the queue under its lock and wake that thread,
 * which picks the earliest alarm and calls its handler with the interrupt lock held and the queue
 * lock free. With a manual clock, the thread steps the time from alarm to alarm up to the target
 * before it lets a waiting clock_set return.
 */
#include "platform/os/AlarmQueue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/os/InterruptLock.h"

namespace os {
namespace {

// Lock order: the interrupt lock before the queue lock. The alarm thread never waits for the
// interrupt lock while it holds the queue lock.
class Queue {
 public:
  ~Queue() {
    {
      std::lock_guard lk(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void arm(OSAlarm* a, OSTime fire, OSTime period, OSAlarmHandler h) {
    std::lock_guard lk(lock_);
    // Arming again replaces the old entry, so an alarm is queued at most once.
    remove(a);
    a->handler = h;
    a->fire = fire;
    a->period = period;
    // A new serial lets fire tell this arming from one it claimed earlier.
    a->armed = ++serial_;
    armed_.push_back(a);
    start_thread();
    wake_.notify_all();
  }

  void cancel(OSAlarm* a) {
    std::unique_lock lk(lock_);
    remove(a);
    // Waiting here would deadlock: a handler would wait for itself, and a holder of the interrupt
    // lock would block the alarm thread that needs it.
    if (std::this_thread::get_id() == threadId_ || interrupt_lock_held()) return;
    done_.wait(lk, [&] { return running_ != a; });
  }

  void clock_set(OSTime t) {
    std::unique_lock lk(lock_);
    bool mayWait = std::this_thread::get_id() != threadId_ && !interrupt_lock_held();
    target_ = t;
    bool due = std::any_of(armed_.begin(), armed_.end(), [t](OSAlarm* a) { return a->fire <= t; });
    // When the caller can wait, the clock is left to the alarm thread. Going from 0 to 100 with
    // alarms at 30 and 70, the handlers see 30 and 70 before the clock reaches 100.
    if (!mayWait || !due || !clock_is_manual() || t < clock_now()) clock_store_manual(t);
    if (!due) return;
    u64 gen = ++requested_;
    start_thread();
    wake_.notify_all();
    if (mayWait) done_.wait(lk, [&] { return served_ >= gen; });
  }

  void clock_real() {
    std::lock_guard lk(lock_);
    clock_store_real();
    wake_.notify_all();
  }

 private:
  void remove(OSAlarm* a) {
    auto it = std::find(armed_.begin(), armed_.end(), a);
    if (it != armed_.end()) armed_.erase(it);
    a->armed = 0;
  }

  void start_thread() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
    // The caller holds the queue lock, which run takes first, so the id is set before any handler
    // can compare it.
    threadId_ = thread_.get_id();
  }

  OSAlarm* earliest() const {
    OSAlarm* best = nullptr;
    // On equal times the entry nearer the front wins.
    for (OSAlarm* a : armed_)
      if (!best || a->fire < best->fire) best = a;
    return best;
  }

  void run() {
    std::unique_lock lk(lock_);
    while (!stop_) {
      OSAlarm* a = earliest();
      if (clock_is_manual()) {
        if (a && a->fire <= target_) {
          if (a->fire > clock_now()) clock_store_manual(a->fire);
          fire(a, lk);
          continue;
        }
        if (clock_now() < target_) clock_store_manual(target_);
        // Reached only when nothing more is due by the target, so this releases the clock_set
        // calls made so far.
        served_ = requested_;
        done_.notify_all();
        // No condition is needed, as the loop works everything out again after any wake.
        wake_.wait(lk);
      } else {
        served_ = requested_;
        done_.notify_all();
        if (a && a->fire <= clock_now()) {
          fire(a, lk);
          continue;
        }
        if (a) wake_.wait_until(lk, clock_real_instant(a->fire));
        else wake_.wait(lk);
      }
    }
  }

  void fire(OSAlarm* a, std::unique_lock<std::mutex>& lk) {
    u64 serial = a->armed;
    running_ = a;
    // The queue lock is let go to keep the lock order. The alarm may be cancelled or armed again
    // meanwhile, hence the check that follows; it looks the pointer up before reading through it.
    lk.unlock();
    bool took = interrupt_lock_acquire();
    lk.lock();
    bool live = std::find(armed_.begin(), armed_.end(), a) != armed_.end() && a->armed == serial;
    if (live) {
      OSAlarmHandler h = a->handler;
      if (a->period > 0) {
        OSTime next = a->fire + a->period;
        OSTime now = clock_now();
        // Late periods are skipped, staying on the grid from start: with start 0, period 10, fire
        // 20 and now 47, the next is 50.
        if (!clock_is_manual() && next <= now) next = a->start + a->period * ((now - a->start) / a->period + 1);
        a->fire = next;
      } else {
        remove(a);
      }
      // The next time is already stored and the queue lock free, so the handler can arm or cancel
      // this very alarm.
      lk.unlock();
      if (h) h(a);
    } else {
      lk.unlock();
    }
    if (took) interrupt_lock_release();
    lk.lock();
    running_ = nullptr;
    done_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable wake_;  // for the alarm thread
  std::condition_variable done_;  // for callers waiting on the alarm thread
  std::vector<OSAlarm*> armed_;
  OSAlarm* running_ = nullptr;  // claimed by the alarm thread or in its handler
  u64 serial_ = 0;
  OSTime target_ = 0;
  u64 requested_ = 0;
  u64 served_ = 0;
  bool stop_ = false;
  std::thread thread_;
  std::thread::id threadId_;
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void alarm_arm(OSAlarm* a, OSTime fire, OSTime period, OSAlarmHandler h) { queue().arm(a, fire, period, h); }
void alarm_cancel(OSAlarm* a) { queue().cancel(a); }
void alarm_clock_set(OSTime t) { queue().clock_set(t); }
void alarm_clock_real() { queue().clock_real(); }

}  // namespace os
