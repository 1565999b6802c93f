/*
 * Keeps timers in a map ordered by due time and then id, with byId_ so Cancel can find a timer by
 * its id. In real time, the detached RunTimers thread sleeps until the first timer is due and runs
 * it. With the test clock that thread only waits, and Advance walks testNow_ through each due
 * timer on the calling thread. Both paths go through RunFirstLocked, which unlinks the timer,
 * marks the activity busy and runs the task with mu_ released.
 */
#include "scheduler.h"


namespace connectivity_sim {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

// Real-time due times use the steady clock, while Now reports the system clock, so changes to the
// wall clock do not move timers.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t StartNs() { return connectivity_stub::kTestClockStart.seconds * kNsPerSecond; }

}  // namespace

Scheduler::Scheduler(Activity& activity) : activity_(activity), testNow_(StartNs()) {
  // Never joined: the service lives until the process ends.
  thread_ = std::thread([this] { RunTimers(); });
  thread_.detach();
}

void Scheduler::Restart(bool testClock) {
  std::map<Key, Task> dropped;  // destroyed after the lock is given back
  std::lock_guard lock(mu_);
  dropped.swap(timers_);
  byId_.clear();
  testClock_ = testClock;
  testNow_ = StartNs();
  // Wakes RunTimers so it sees the new mode and the empty map instead of sleeping toward a dropped
  // timer.
  wake_.notify_all();
}

connectivity_stub::Instant Scheduler::Now() {
  std::lock_guard lock(mu_);
  int64_t ns = testNow_;
  if (!testClock_) {
    ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count();
  }
  // Example: ns 1500000000 gives {1, 500000000}.
  return {ns / kNsPerSecond, static_cast<int32_t>(ns % kNsPerSecond)};
}

int64_t Scheduler::ClockNowLocked() const { return testClock_ ? testNow_ : SteadyNs(); }

uint64_t Scheduler::After(std::chrono::nanoseconds delay, Task task) {
  std::lock_guard lock(mu_);
  const uint64_t id = nextId_++;
  // Ties on due time are broken by id, so timers due at the same moment run in the order they were
  // added.
  const Key key{ClockNowLocked() + delay.count(), id};
  timers_.emplace(key, std::move(task));
  byId_.emplace(id, key);
  // Wakes the timer thread in case the new timer is due before the one it is sleeping for.
  wake_.notify_all();
  return id;
}

void Scheduler::Cancel(uint64_t id) {
  // Declared before the lock so the task's destructor runs after mu_ is given back. An unknown,
  // cancelled or already started id has no effect.
  Task dropped;
  std::lock_guard lock(mu_);
  const auto it = byId_.find(id);
  if (it == byId_.end()) return;
  const auto t = timers_.find(it->second);
  dropped = std::move(t->second);
  timers_.erase(t);
  byId_.erase(it);
}

void Scheduler::Advance(std::chrono::nanoseconds by) {
  // RunFirstLocked releases mu_ in the middle of the loop, so advanceMu_ keeps a second Advance
  // from interleaving its timers.
  std::lock_guard advancing(advanceMu_);
  std::unique_lock lock(mu_);
  if (!testClock_) return;
  const int64_t target = testNow_ + by.count();
  for (;;) {
    const auto first = timers_.begin();
    // Example: testNow_ 10 s and by 5 s give target 15 s. Timers due at 12 s and 15 s run in that
    // order, with the clock set to 12 s and then 15 s; one due at 16 s waits, and the clock ends
    // at 15 s.
    if (first == timers_.end() || first->first.first > target) break;
    // The clock never moves backward; a timer due at or before testNow_ runs at the current time.
    if (first->first.first > testNow_) testNow_ = first->first.first;
    RunFirstLocked(lock);
    if (!testClock_) return;  // restarted meanwhile
  }
  testNow_ = target;
}

void Scheduler::RunTimers() {
  std::unique_lock lock(mu_);
  for (;;) {
    // Test-clock timers are run only by Advance; this thread parks until After or Restart wakes
    // it.
    if (testClock_ || timers_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const auto first = timers_.begin();
    const int64_t due = first->first.first;
    if (due > SteadyNs()) {
      // The wait may end early on a notify or spuriously, so the loop checks the first timer
      // again.
      wake_.wait_for(lock, std::chrono::nanoseconds(due - SteadyNs()));
      continue;
    }
    RunFirstLocked(lock);
  }
}

void Scheduler::RunFirstLocked(std::unique_lock<std::mutex>& lock) {
  const auto first = timers_.begin();
  // The timer leaves both maps before it runs, so a Cancel of its id during the run finds nothing.
  Task task = std::move(first->second);
  byId_.erase(first->first.second);
  timers_.erase(first);
  // The activity is entered while mu_ is still held, so the timer counts as busy from the moment
  // it leaves the map.
  activity_.Enter();
  lock.unlock();
  RunTask(activity_, task, "timer task");
  // Relocks before returning, because both callers go on looping under mu_.
  lock.lock();
}

}  // namespace connectivity_sim
