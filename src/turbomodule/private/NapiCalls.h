// The Node-API calls that the bridge makes with arguments of its own choosing rather than
// as the runtime documents them plainly: the runtime refuses a null async resource name
// and a null receiver, and napi_throw_error would replace an exception already pending.
#pragma once

#include <cstddef>

#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

// An unlimited queue and one thread reference held by the caller. `function` may be null
// (a Promise has none); `resourceName` names the function for async hooks.
napi_status createThreadsafeFunction(napi_env env, napi_value function, const char* resourceName,
                                     void* finalizeData, napi_finalize finalizeCallback,
                                     napi_threadsafe_function_call_js callJs, napi_threadsafe_function* result);

// Calls `function` with `undefined` as receiver.
napi_status callFunction(napi_env env, napi_value function, size_t argc, const napi_value* argv,
                         napi_value* result);

// Throws a JavaScript Error with `message`. Returns napi_pending_exception, and leaves
// that exception in place, when one is already pending.
napi_status throwError(napi_env env, const char* message);

// Takes a pending JavaScript exception away, so that the next call can run. True when there
// was one.
bool clearPendingException(napi_env env);

}  // namespace com::tarsil::vantor::turbomodule
