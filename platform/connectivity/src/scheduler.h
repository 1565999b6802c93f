// The service's clock and its timers. Real time (the default) runs timers on a thread of
// their own; the test clock stands still until Advance, which runs the timers that come
// due, in order of their time, on the calling thread. A timer task only posts work: it
// never calls a listener itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "activity.h"
#include "connectivity_stub/control.h"

namespace connectivity_sim {

class Scheduler {
 public:
  using Task = std::function<void()>;

  explicit Scheduler(Activity& activity);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Drops every timer and restarts time: the test clock at kTestClockStart.
  void Restart(bool testClock);

  // Wall-clock time (real), or the test clock.
  connectivity_stub::Instant Now();

  // Runs task once `delay` has passed; the id cancels it.
  uint64_t After(std::chrono::nanoseconds delay, Task task);
  void Cancel(uint64_t id);

  // Moves the test clock (nothing in real time).
  void Advance(std::chrono::nanoseconds by);

 private:
  using Key = std::pair<int64_t, uint64_t>;  // due time (ns of this clock), id

  int64_t ClockNowLocked() const;
  void RunTimers();
  // Takes the first timer and runs it with the lock given back meanwhile.
  void RunFirstLocked(std::unique_lock<std::mutex>& lock);

  Activity& activity_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool testClock_ = false;
  int64_t testNow_ = 0;  // ns since the epoch
  uint64_t nextId_ = 1;
  std::map<Key, Task> timers_;
  std::map<uint64_t, Key> byId_;
  std::mutex advanceMu_;  // one Advance at a time
  std::thread thread_;
};

}  // namespace connectivity_sim
