#include "turbomodule/Promise.h"

#include <vector>

#include "turbomodule/Logging.h"
#include "turbomodule/private/FailureReport.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

constexpr const char kDestroyedUnsettled[] = "Promise destroyed before it was settled. This is a developer error.";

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
    std::vector<napi_value> argv;
    record->param->pushNapiValue(env, argv);
    if (argv.size() != 1) {
      abortOnCheck(VANTOR_FAILURE_SITE, "[Promise::napiThreadsafeFunctionCallJs] argv size has to be 1",
                   "argv.size() == 1");
    }
    // Refused during environment teardown: reported, and the record freed.
    if (record->isResolve) {
      const napi_status status = napi_resolve_deferred(env, record->deferred, argv[0]);
      if (status != napi_ok) {
        logReport(statusReport(VANTOR_FAILURE_SITE, env, status,
                               "[Promise::napiThreadsafeFunctionCallJs] napi_resolve_deferred failed"));
      }
    } else {
      const napi_status status = napi_reject_deferred(env, record->deferred, argv[0]);
      if (status != napi_ok) {
        logReport(statusReport(VANTOR_FAILURE_SITE, env, status,
                               "[Promise::napiThreadsafeFunctionCallJs] napi_reject_deferred failed"));
      }
    }
  } catch (const NapiFailure&) {
    // The value could not be made; already reported.
  } catch (...) {
    try {
      logMessage(3, "[Promise::napiThreadsafeFunctionCallJs] Unable to settle the promise.");
    } catch (...) {
    }
  }
}

}  // namespace com::tarsil::vantor::turbomodule
