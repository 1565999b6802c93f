// A JavaScript thread for tests: Node-API thread-safe functions and promises over the values
// of FakeNodeApi. The thread that makes the loop is its JavaScript thread and runs queued
// calls when it calls runUntil or drain; any thread may queue calls and release functions.
// The environment is the loop itself. Uses that Node-API leaves undefined (a call after the
// last release, settling a deferred twice, a JavaScript-thread call made on another thread)
// do no harm here: they are recorded as misuses. A function is finalised after its last
// release has been delivered behind its queued calls, or at teardown.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeNodeApi.h"

namespace fake_napi {

class FakeEventLoop {
 public:
  // Resets the fake values and makes this thread the JavaScript thread.
  FakeEventLoop();
  // Tears the environment down unless that was done.
  ~FakeEventLoop();
  FakeEventLoop(const FakeEventLoop&) = delete;
  FakeEventLoop& operator=(const FakeEventLoop&) = delete;

  napi_env env() const;

  // JavaScript thread: runs queued calls, waiting for more, until `done` answers true (asked
  // between calls) or `timeout` has passed. Answers done().
  bool runUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(60));
  // JavaScript thread: runs queued calls until none is left, those queued meanwhile included.
  void drain();
  // JavaScript thread: the environment goes away. Every function stops taking calls (a
  // refused call answers napi_closing and, as in Node.js, gives its thread reference back);
  // `whileClosing` runs; the queued calls reach their call-JS callback with a null
  // environment; then every function is finalised.
  void tearDown(const std::function<void()>& whileClosing = {});

  // JavaScript thread: a promise made by napi_create_promise: "pending", "fulfilled VALUE"
  // or "rejected VALUE", VALUE as describe() writes it.
  std::string promiseState(napi_value promise) const;

  // Any thread.
  size_t liveFunctions() const;  // made and not yet finalised
  size_t queuedCalls() const;    // queued and not yet delivered
  std::vector<std::string> misuses() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace fake_napi
