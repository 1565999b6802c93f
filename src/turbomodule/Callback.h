// Callback: a JavaScript function that native code calls from any thread. A call copies
// its arguments into parameter records, queues them on the function's thread-safe function
// and returns a future of the function's result, converted to a JSValue on the JavaScript
// thread. The parameter records also carry a Promise's settlement value.
#pragma once

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "turbomodule/JSValue.h"
#include "turbomodule/NapiConversions.h"
#include "turbomodule/private/NodeApi.h"
#include "turbomodule/private/ThreadsafeFunction.h"

namespace com::tarsil::vantor::turbomodule {

// One argument of a call, or one settlement value of a Promise.
class CallbackParamInterface {
 public:
  virtual ~CallbackParamInterface() = default;
  // JavaScript thread: appends the value as a JavaScript value; throws NapiFailure.
  virtual void pushNapiValue(napi_env env, std::vector<napi_value>& argv) = 0;
};

template <class T>
class CallbackParam : public CallbackParamInterface {
 public:
  explicit CallbackParam(const T& value) : value(value) {}
  explicit CallbackParam(T&& value) : value(std::move(value)) {}
  void pushNapiValue(napi_env env, std::vector<napi_value>& argv) override {
    argv.push_back(convertToNapiValue(env, value));
  }

  T value;
};

// One queued call: made by the calling thread, deleted by whoever settles `promise`.
class CallbackData {
 public:
  CallbackData(std::vector<std::unique_ptr<CallbackParamInterface>> params,
               std::optional<std::promise<JSValue>> promise)
      : params(std::move(params)), promise(std::move(promise)) {}
  virtual ~CallbackData() = default;

  std::vector<std::unique_ptr<CallbackParamInterface>> params;
  std::optional<std::promise<JSValue>> promise;  // none when no one waits for the result
};

// Sets the exception, else the value, into the record's promise and deletes the record.
void settleCallbackPromise(CallbackData* data, std::exception_ptr exception, std::optional<JSValue> value);

class Callback {
 public:
  // Empty: no environment, no function.
  Callback() = default;
  // JavaScript thread. A value that is not a function is reported and throws NapiFailure.
  Callback(napi_env env, napi_value function);
  Callback(Callback&& other) noexcept;
  // Gives back the function held before, then takes the other's.
  Callback& operator=(Callback&& other) noexcept;
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  virtual ~Callback();

  // Any thread; never blocks. The future holds the function's result, or an exception
  // when the call could not be queued or made. Must not overlap construction, assignment
  // or destruction of this Callback.
  template <class... Args>
  std::future<JSValue> invoke(Args&&... args) {
    std::promise<JSValue> promise;
    std::future<JSValue> future = promise.get_future();
    invokeInternal(paramsOf(std::forward<Args>(args)...), std::move(promise));
    return future;
  }
  // As invoke, for a caller that drops the result: no future is made, and the function's
  // result is not read.
  template <class... Args>
  void post(Args&&... args) {
    invokeInternal(paramsOf(std::forward<Args>(args)...), std::nullopt);
  }

  void invokeInternal(std::vector<std::unique_ptr<CallbackParamInterface>> params,
                      std::optional<std::promise<JSValue>> promise);

  // The thread-safe function's call-JS callback (JavaScript thread; a null env while the
  // function is torn down).
  static void napiThreadsafeFunctionCallJs(napi_env env, napi_value function, void* context, void* data);

 private:
  // The arguments' parameter records; an rvalue argument is moved in.
  template <class... Args>
  static std::vector<std::unique_ptr<CallbackParamInterface>> paramsOf(Args&&... args) {
    std::vector<std::unique_ptr<CallbackParamInterface>> params;
    params.reserve(sizeof...(Args));
    (params.push_back(std::make_unique<CallbackParam<std::decay_t<Args>>>(std::forward<Args>(args))), ...);
    return params;
  }

  void releaseFunction() noexcept;

  napi_env env = nullptr;
  ThreadsafeFunction tsfn;
};

}  // namespace com::tarsil::vantor::turbomodule
