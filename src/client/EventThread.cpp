#include "client/EventThread.h"

#include <pthread.h>

#include <system_error>

namespace com::tarsil::quor::client::quban {

namespace {

// Smaller than the process default (often 8 MiB): the C library keeps the stacks of ended
// threads up to a total size, so that many event threads at once still reuse stacks
// instead of mapping new ones.
constexpr size_t kStackBytes = 2 * 1024 * 1024;

namespace detail {

// The thread's start routine: `work` is the std::function handed to pthread_create.
void* runWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace detail

void check(int error) {
  if (error != 0) throw std::system_error(error, std::generic_category(), "event thread");
}

}  // namespace

void runOnEventThread(const std::function<void()>& work) {
  pthread_attr_t attributes;
  check(pthread_attr_init(&attributes));
  pthread_t thread{};
  int error = pthread_attr_setstacksize(&attributes, kStackBytes);
  if (error == 0) error = pthread_create(&thread, &attributes, &detail::runWork, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  check(error);
  check(pthread_join(thread, nullptr));
}

}  // namespace com::tarsil::quor::client::quban
