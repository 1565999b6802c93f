// Work in progress across the service's threads: queued and running notifications and
// running timers. The quiescence barrier waits for it to drop to zero.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>

namespace connectivity_sim {

class Activity {
 public:
  void Enter() {
    std::lock_guard lock(mu_);
    ++busy_;
  }

  void Leave() {
    std::lock_guard lock(mu_);
    if (--busy_ == 0) idle_.notify_all();
  }

  size_t Busy() {
    std::lock_guard lock(mu_);
    return busy_;
  }

  // False when the count is still above zero after `timeout`.
  bool WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return idle_.wait_for(lock, timeout, [&] { return busy_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  size_t busy_ = 0;
};

// Runs a task of the service's threads; what it throws is reported on stderr, the thread
// goes on. The task is destroyed before the activity drops.
inline void RunTask(Activity& activity, std::function<void()>& task, const char* what) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "connectivity stand-in: %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "connectivity stand-in: %s failed\n", what);
  }
  task = nullptr;
  activity.Leave();
}

}  // namespace connectivity_sim
