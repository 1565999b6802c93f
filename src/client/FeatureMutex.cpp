/*
 * Wraps a std::mutex with the holder's thread id and a queue of routines that the holder puts off
 * until unlock.
 */
#include "client/FeatureMutex.h"

#include <utility>

namespace com::tarsil::quor::client::quban {

void FeatureMutex::lock() {
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool FeatureMutex::try_lock() {
  if (!mutex_.try_lock()) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

void FeatureMutex::unlock() {
  // Taken while still locked, since only the holder touches the queue, and run only after
  // unlocking, so a routine may lock this mutex itself.
  std::vector<std::function<void()>> routines = std::exchange(putOff_, {});
  // Cleared before unlocking, so no later check on this thread sees itself as the holder.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
  for (auto& routine : routines) {
    try {
      routine();
    } catch (...) {
    }
  }
}

bool FeatureMutex::heldByThisThread() const {
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void FeatureMutex::runAfterUnlock(std::function<void()> routine) {
  putOff_.push_back(std::move(routine));
}

}  // namespace com::tarsil::quor::client::quban
