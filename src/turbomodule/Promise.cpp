#include "turbomodule/Promise.h"

#include <vector>

#include "turbomodule/Logging.h"
#include "turbomodule/private/FailureReport.h"
#include "turbomodule/private/NapiCalls.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

constexpr const char kDestroyedUnsettled[] = "Promise destroyed before it was settled. This is a developer error.";
constexpr const char kUnconvertible[] = "Unable to convert the promise's value to a JavaScript value: ";

// Whether a failure says that the environment runs no more JavaScript (it is stopping):
// Node-API then refuses calls with napi_pending_exception although none is pending. Nothing
// can be settled any more; the record is freed as in teardown.
bool runsNoJavaScript(const std::exception& failure) {
  const auto* napiFailure = dynamic_cast<const NapiFailure*>(&failure);
  return napiFailure != nullptr && napiFailure->status() == napi_pending_exception;
}

// The one JavaScript value that a settlement carries (JavaScript thread).
napi_value settlementValue(napi_env env, CallbackParamInterface& param) {
  std::vector<napi_value> argv;
  param.pushNapiValue(env, argv);
  if (argv.size() != 1) {
    abortOnCheck(VANTOR_FAILURE_SITE, "[Promise::napiThreadsafeFunctionCallJs] argv size has to be 1",
                 "argv.size() == 1");
  }
  return argv[0];
}

}  // namespace

Promise::Promise(Body body) : body(std::move(body)) {}

Promise::Promise(Promise&& other) noexcept
    : body(std::move(other.body)),
      env(other.env),
      deferred(other.deferred),
      tsfn(std::move(other.tsfn)),
      settled(other.settled.load()) {}

Promise::Promise(napi_env env, napi_deferred deferred) : env(env), deferred(deferred) {
  const napi_status status =
      ThreadsafeFunction::create(env, nullptr, "Promise", &Promise::napiThreadsafeFunctionCallJs, tsfn);
  // Refused once the environment is stopping: reported, and the conversion throws.
  if (status != napi_ok) {
    throwOnStatus(VANTOR_FAILURE_SITE, env, status, "[Promise::ctor] napi_create_threadsafe_function failed");
  }
}

Promise::~Promise() {
  if (tsfn.empty()) return;
  if (!settled.load(std::memory_order_acquire)) {
    try {
      reject(kDestroyedUnsettled);
    } catch (...) {
      // Out of memory: the JavaScript promise stays pending.
    }
  }
  // Any thread: the status is written as a number.
  const napi_status status = tsfn.release();
  if (status != napi_ok) {
    abortOnStatus(VANTOR_FAILURE_SITE, nullptr, status, "[Promise::dtor] napi_release_threadsafe_function failed");
  }
}

void Promise::reject(const std::string& message) {
  JSObject object;
  object["message"] = message;
  invoke(std::move(object), false);
}

bool Promise::claimSettlement() {
  if (!settled.exchange(true, std::memory_order_acq_rel)) return true;
  logMessage(3, "[Promise::invoke] Promise already settled. Ignoring this settlement.");
  return false;
}

void Promise::abandon() {
  if (settled.exchange(true, std::memory_order_acq_rel)) return;
  invokeInternal(std::make_unique<CallbackParam<JSValue>>(JSValue()), true);
}

void Promise::invokeInternal(std::unique_ptr<CallbackParamInterface> param, const bool& isResolve) {
  auto* data = new PromiseData{std::move(param), isResolve, deferred};
  const napi_status status = tsfn.call(data);
  if (status != napi_ok) {
    delete data;
    // Once the environment is gone a settlement has nowhere to go: reported, not fatal.
    logReport(statusReport(VANTOR_FAILURE_SITE, nullptr, status,
                           "[Promise::invokeInternal] napi_call_threadsafe_function failed. Deleting data"));
  }
}

void Promise::napiThreadsafeFunctionCallJs(napi_env env, napi_value, void*, void* data) {
  if (data == nullptr) {
    abortOnCheck(VANTOR_FAILURE_SITE, "[Promise::napiThreadsafeFunctionCallJs] data can't be nullptr", "data != nullptr");
  }
  std::unique_ptr<PromiseData> record(static_cast<PromiseData*>(data));
  if (env == nullptr) return;  // torn down: the JavaScript promise stays pending
  try {
    bool isResolve = record->isResolve;
    napi_value value = nullptr;
    try {
      value = settlementValue(env, *record->param);
    } catch (const std::exception& e) {
      // Already reported. A promise that cannot be fulfilled with its value is rejected.
      if (!clearPendingException(env) && runsNoJavaScript(e)) return;
      value = convertToNapiValue(env, JSObject{{"message", std::string(kUnconvertible) + e.what()}});
      isResolve = false;
    }
    // Refused during environment teardown: reported, and the record freed.
    if (isResolve) {
      const napi_status status = napi_resolve_deferred(env, record->deferred, value);
      if (status != napi_ok) {
        logReport(statusReport(VANTOR_FAILURE_SITE, env, status,
                               "[Promise::napiThreadsafeFunctionCallJs] napi_resolve_deferred failed"));
      }
    } else {
      const napi_status status = napi_reject_deferred(env, record->deferred, value);
      if (status != napi_ok) {
        logReport(statusReport(VANTOR_FAILURE_SITE, env, status,
                               "[Promise::napiThreadsafeFunctionCallJs] napi_reject_deferred failed"));
      }
    }
  } catch (...) {
    // Not even the rejection could be made: the JavaScript promise stays pending.
    try {
      logMessage(3, "[Promise::napiThreadsafeFunctionCallJs] Unable to settle the promise.");
    } catch (...) {
    }
  }
}

}  // namespace com::tarsil::vantor::turbomodule
