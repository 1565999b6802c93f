#include "turbomodule/private/ThreadsafeFunction.h"

#include <mutex>

#include "turbomodule/private/NapiCalls.h"

namespace com::tarsil::vantor::turbomodule {

struct ThreadsafeFunction::State {
  std::mutex mutex;
  napi_threadsafe_function tsfn = nullptr;  // null once released or finalised
};

napi_status ThreadsafeFunction::create(napi_env env, napi_value function, const char* resourceName,
                                       napi_threadsafe_function_call_js callJs, ThreadsafeFunction& out) {
  auto state = std::make_shared<State>();
  // The finaliser's own hold on the state; freed by the finaliser, or here on failure.
  auto* finalizerHold = new std::shared_ptr<State>(state);
  napi_threadsafe_function tsfn = nullptr;
  const napi_status status =
      createThreadsafeFunction(env, function, resourceName, finalizerHold, &ThreadsafeFunction::finalize, callJs, &tsfn);
  if (status != napi_ok) {
    delete finalizerHold;
    return status;
  }
  state->tsfn = tsfn;
  out.state_ = std::move(state);
  return napi_ok;
}

// JavaScript thread, after the last queued call was delivered or dropped.
void ThreadsafeFunction::finalize(napi_env, void* data, void*) {
  auto* finalizerHold = static_cast<std::shared_ptr<State>*>(data);
  {
    std::lock_guard<std::mutex> lock((*finalizerHold)->mutex);
    (*finalizerHold)->tsfn = nullptr;
  }
  delete finalizerHold;
}

napi_status ThreadsafeFunction::call(void* data) const {
  if (state_ == nullptr) return napi_invalid_arg;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->tsfn == nullptr) return napi_closing;
  const napi_status status = napi_call_threadsafe_function(state_->tsfn, data, napi_tsfn_nonblocking);
  // Refused because the environment is going: the runtime has taken this thread reference
  // back with the call, so it is neither used nor released again.
  if (status == napi_closing) state_->tsfn = nullptr;
  return status;
}

napi_status ThreadsafeFunction::release() {
  if (state_ == nullptr) return napi_ok;
  napi_status status = napi_ok;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->tsfn != nullptr) status = napi_release_threadsafe_function(state_->tsfn, napi_tsfn_release);
    state_->tsfn = nullptr;
  }
  state_.reset();
  return status;
}

}  // namespace com::tarsil::vantor::turbomodule
