// One thread reference to a Node-API thread-safe function that stays safe to use after the
// runtime has finalised the function. The runtime finalises it after the last release, and
// also when its environment is torn down while references are still held (a worker that
// ends); from then on the function's memory is gone, so calls answer napi_closing and the
// release does nothing. A mutex orders calls and releases against that finalisation.
#pragma once

#include <memory>

#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

class ThreadsafeFunction {
 public:
  ThreadsafeFunction() = default;
  ThreadsafeFunction(ThreadsafeFunction&&) noexcept = default;
  // Only into an empty handle: the held reference is not given back here.
  ThreadsafeFunction& operator=(ThreadsafeFunction&&) noexcept = default;
  ThreadsafeFunction(const ThreadsafeFunction&) = delete;
  ThreadsafeFunction& operator=(const ThreadsafeFunction&) = delete;
  // Does not release: the owner releases and reports the outcome.
  ~ThreadsafeFunction() = default;

  // JavaScript thread. `function` may be null; see createThreadsafeFunction.
  static napi_status create(napi_env env, napi_value function, const char* resourceName,
                            napi_threadsafe_function_call_js callJs, ThreadsafeFunction& out);

  bool empty() const { return state_ == nullptr; }

  // Any thread; queues without blocking. napi_invalid_arg on an empty handle. A call the
  // runtime refuses with napi_closing has given the reference back: later calls answer
  // napi_closing and the release does nothing.
  napi_status call(void* data) const;

  // Any thread; gives the reference back (queued calls are still delivered) and leaves the
  // handle empty. napi_ok when there is nothing to give back.
  napi_status release();

 private:
  struct State;
  static void finalize(napi_env env, void* data, void* hint);

  std::shared_ptr<State> state_;
};

}  // namespace com::tarsil::vantor::turbomodule
