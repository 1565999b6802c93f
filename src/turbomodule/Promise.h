// Promise: a JavaScript promise that native code settles from any thread.
//
// A promise method returns a body-only Promise. Converting it for JavaScript creates the
// JavaScript promise and a bound Promise, shared, and runs the body once on the JavaScript
// thread with a pointer to the bound one. Settling queues a record on the bound Promise's
// thread-safe function; the JavaScript thread settles the JavaScript promise when it takes
// the record. A bound Promise settles at most once; destroyed unsettled, it rejects with
// {"message": "Promise destroyed before it was settled. This is a developer error."}. A value
// that cannot be made in JavaScript rejects it with {"message": "Unable to convert the
// promise's value to a JavaScript value: " followed by the failure}.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "turbomodule/Callback.h"
#include "turbomodule/JSValue.h"
#include "turbomodule/private/NodeApi.h"
#include "turbomodule/private/ThreadsafeFunction.h"

namespace com::tarsil::vantor::turbomodule {

// One settlement: made by the settling thread, deleted by the JavaScript thread or by the
// settling thread when it cannot be queued.
struct PromiseData {
  std::unique_ptr<CallbackParamInterface> param;
  bool isResolve;
  napi_deferred deferred;
};

class Promise {
 public:
  using Body = std::function<void(std::shared_ptr<Promise>)>;

  // Body-only: what a promise method returns.
  explicit Promise(Body body);
  Promise(Promise&& other) noexcept;
  // Bound (JavaScript thread): held through a shared pointer, never moved. Throws
  // NapiFailure when the thread-safe function cannot be made.
  Promise(napi_env env, napi_deferred deferred);
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;
  Promise& operator=(Promise&&) = delete;
  virtual ~Promise();

  // Any thread. A second settlement is logged and ignored.
  template <class T>
  void resolve(const T& value) {
    T copy = value;
    invoke(std::move(copy), true);
  }
  // Rejects with {"message": message}. Any thread.
  void reject(const std::string& message);

  template <class T>
  void invoke(T value, bool isResolve) {
    if (!claimSettlement()) return;
    invokeInternal(std::make_unique<CallbackParam<T>>(std::move(value)), isResolve);
  }

  void invokeInternal(std::unique_ptr<CallbackParamInterface> param, const bool& isResolve);

  static void napiThreadsafeFunctionCallJs(napi_env env, napi_value jsCallback, void* context, void* data);

  // Conversion only (JavaScript thread): takes the body out of a body-only Promise.
  Body takeBody() { return std::move(body); }
  // Conversion only: the body threw, so nobody holds the JavaScript promise. Unless already
  // settled it is resolved with null, never rejected: an unhandled rejection would end the
  // process. Later settlements are ignored.
  void abandon();

 private:
  // True for the first settlement only.
  bool claimSettlement();

  Body body;
  napi_env env = nullptr;
  napi_deferred deferred = nullptr;
  ThreadsafeFunction tsfn;
  std::atomic<bool> settled{false};
};

}  // namespace com::tarsil::vantor::turbomodule
