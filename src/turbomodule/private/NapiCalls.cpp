/*
 * Thin wrappers over Node-API calls that supply the fixed arguments the bridge uses and check
 * state first where the plain call would misbehave. Each wrapper except clearPendingException
 * hands back the first failing status unchanged, so the caller can report it.
 */
#include "turbomodule/private/NapiCalls.h"

namespace com::tarsil::vantor::turbomodule {

napi_status createThreadsafeFunction(napi_env env, napi_value function, const char* resourceName,
                                     void* finalizeData, napi_finalize finalizeCallback,
                                     napi_threadsafe_function_call_js callJs, napi_threadsafe_function* result) {
  napi_value name = nullptr;
  // The async resource name must be a JavaScript string; NAPI_AUTO_LENGTH reads up to the
  // terminating NUL.
  const napi_status status = napi_create_string_utf8(env, resourceName, NAPI_AUTO_LENGTH, &name);
  if (status != napi_ok) return status;
  // No async resource object, a max queue size of 0 (unlimited), an initial thread count of 1
  // owned by the caller, and no context.
  return napi_create_threadsafe_function(env, function, nullptr, name, 0, 1, finalizeData, finalizeCallback,
                                         nullptr, callJs, result);
}

napi_status callFunction(napi_env env, napi_value function, size_t argc, const napi_value* argv,
                         napi_value* result) {
  napi_value receiver = nullptr;
  const napi_status status = napi_get_undefined(env, &receiver);
  if (status != napi_ok) return status;
  return napi_call_function(env, receiver, function, argc, argv, result);
}

napi_status throwError(napi_env env, const char* message) {
  bool pending = false;
  const napi_status status = napi_is_exception_pending(env, &pending);
  if (status != napi_ok) return status;
  // Checked before throwing so that the pending exception is kept rather than replaced.
  if (pending) return napi_pending_exception;
  return napi_throw_error(env, nullptr, message);
}

bool clearPendingException(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) != napi_ok || !pending) return false;
  napi_value exception = nullptr;
  // The cleared exception is dropped and this call's status is not checked, so true only means one
  // was pending.
  napi_get_and_clear_last_exception(env, &exception);
  return true;
}

}  // namespace com::tarsil::vantor::turbomodule
