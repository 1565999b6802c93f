/*
 * Delivers calls of a JavaScript function made on any thread. invokeInternal wraps the arguments
 * and an optional promise in a heap CallbackData and queues it on the thread-safe function.
 * napiThreadsafeFunctionCallJs later takes the record on the JavaScript thread, converts the
 * arguments, calls the function and converts its result when a future waits. Every path that ends
 * a record (refused queueing, teardown, the call itself) hands it to settleCallbackPromise, which
 * settles it and deletes it. Moving or destroying a Callback releases its thread-safe function.
 */
#include "turbomodule/Callback.h"

#include <stdexcept>
#include <string>

#include "turbomodule/Logging.h"
#include "turbomodule/private/FailureReport.h"
#include "turbomodule/private/NapiCalls.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

std::exception_ptr runtimeError(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }

constexpr const char kTornDown[] = "Error calling JS callback. thread-safe function is being torn down.";
constexpr const char kNoFunction[] = "Error calling JS callback. There is no JS callback. This should never happen.";
constexpr const char kCallFailed[] = "Error calling the JS callback. napi_call_function errored out.";

}  // namespace

// An exception wins over a value. The record is deleted even when it has no promise or its promise
// gets neither. A null record is ignored.
void settleCallbackPromise(CallbackData* data, std::exception_ptr exception, std::optional<JSValue> value) {
  if (data == nullptr) return;
  if (data->promise.has_value()) {
    if (exception != nullptr) {
      data->promise->set_exception(exception);
    } else if (value.has_value()) {
      data->promise->set_value(std::move(*value));
    }
  }
  delete data;
}

// On the JavaScript thread; a failed creation is reported and thrown, so no half-made Callback
// exists.
Callback::Callback(napi_env env, napi_value function) : env(env) {
  const napi_status status =
      ThreadsafeFunction::create(env, function, "Callback", &Callback::napiThreadsafeFunctionCallJs, tsfn);
  if (status != napi_ok) {
    throwOnStatus(VANTOR_FAILURE_SITE, env, status, "[Callback::ctor] napi_create_threadsafe_function failed");
  }
}

// The members start empty, so the assignment's first release acts on a function that was never
// created.
Callback::Callback(Callback&& other) noexcept { *this = std::move(other); }

Callback& Callback::operator=(Callback&& other) noexcept {
  // Without this check the function would be released and then kept.
  if (this == &other) return *this;
  releaseFunction();
  env = other.env;
  tsfn = std::move(other.tsfn);
  other.env = nullptr;
  return *this;
}

Callback::~Callback() { releaseFunction(); }

// Called from noexcept paths, so a failed release is only logged at level 3 (ERROR). The catch
// keeps a throwing log call from ending the program.
void Callback::releaseFunction() noexcept {
  if (tsfn.release() != napi_ok) {
    try {
      logMessage(3, "[Callback::dtor] napi_release_threadsafe_function failed");
    } catch (...) {
      // The line is lost.
    }
  }
}

void Callback::invokeInternal(std::vector<std::unique_ptr<CallbackParamInterface>> params,
                              std::optional<std::promise<JSValue>> promise) {
  // Once the queue accepts the call, the record belongs to it. If the call is refused, the record
  // is settled here instead: the future holds "Error calling JS callback.", and a posted call's
  // record is simply freed.
  auto* data = new CallbackData(std::move(params), std::move(promise));
  const napi_status status = tsfn.call(data);
  if (status != napi_ok) {
    settleCallbackPromise(data, runtimeError("Error calling JS callback."), std::nullopt);
    // Any thread, and the call records no status in the environment: the status as a number.
    logReport(statusReport(VANTOR_FAILURE_SITE, nullptr, status,
                           "[Callback::invokeInternal] napi_call_threadsafe_function failed. Deleting callbackData"));
  }
}

void Callback::napiThreadsafeFunctionCallJs(napi_env env, napi_value function, void*, void* data) {
  auto* callbackData = static_cast<CallbackData*>(data);
  if (callbackData == nullptr) {
    abortOnCheck(VANTOR_FAILURE_SITE,
                 "[Callback::napiThreadsafeFunctionCallJs] Error calling JS callback. There is no callbackData. This "
                 "should never happen.",
                 "callbackData != nullptr");
  }
  std::exception_ptr exception;
  std::optional<JSValue> value;
  try {
    // A null env means the function is being torn down. The function is not called, and the future
    // receives kTornDown as a runtime_error.
    if (env == nullptr) {
      logMessage(3, std::string("[Callback::napiThreadsafeFunctionCallJs] ") + kTornDown);
      exception = runtimeError(kTornDown);
    } else if (function == nullptr) {
      // The record is settled and freed here, before the abort check.
      settleCallbackPromise(callbackData, runtimeError(kNoFunction), std::nullopt);
      abortOnCheck(VANTOR_FAILURE_SITE, std::string("[Callback::napiThreadsafeFunctionCallJs] ") + kNoFunction, "false");
    } else {
      std::vector<napi_value> argv;
      argv.reserve(callbackData->params.size());
      // Each parameter appends its value. A conversion that throws lands in the catch below, and
      // the function is never called.
      for (const auto& param : callbackData->params) param->pushNapiValue(env, argv);
      napi_value result = nullptr;
      if (callFunction(env, function, argv.size(), argv.data(), &result) != napi_ok) {
        // A JavaScript exception the function threw stays pending for the runtime.
        logMessage(3, std::string("[Callback::napiThreadsafeFunctionCallJs] ") + kCallFailed);
        exception = runtimeError(kCallFailed);
      } else if (callbackData->promise.has_value()) {
        // Converted only for a future: a posted call leaves the result unread.
        JSValue converted = nativeJsValueFromNapiValue(env, result);
        // The index follows JSValueVariant, so a JavaScript number logs as 10 (double) and an
        // object as 13.
        logMessage(0, "[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type " +
                          std::to_string(converted.index()));
        value = std::move(converted);
      }
    }
  } catch (...) {
    // A value that could not be converted (already reported) or a failed log line.
    exception = std::current_exception();
    value.reset();
  }
  // Every path that reaches here settles and frees the record exactly once.
  settleCallbackPromise(callbackData, exception, std::move(value));
}

}  // namespace com::tarsil::vantor::turbomodule
