// The mutex of one client feature. It knows the thread that holds it, so that a release
// routine reached on that very thread (a final notification that the service delivers from
// inside a start or stop call made under the mutex) can be put off until the thread
// unlocks, instead of waiting for itself.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace com::tarsil::quor::client::quban {

class FeatureMutex {
 public:
  FeatureMutex() = default;
  FeatureMutex(const FeatureMutex&) = delete;
  FeatureMutex& operator=(const FeatureMutex&) = delete;

  void lock();
  bool try_lock();
  // Unlocks, then runs the routines put off while it was held, in order, on this thread.
  // A routine that throws is passed over (routines catch and log their own errors).
  void unlock();

  bool heldByThisThread() const;
  // Only by the thread that holds the mutex.
  void runAfterUnlock(std::function<void()> routine);

 private:
  std::mutex mutex_;
  // Written only by the holder; another thread can never read its own id here.
  std::atomic<std::thread::id> owner_{};
  std::vector<std::function<void()>> putOff_;
};

}  // namespace com::tarsil::quor::client::quban
