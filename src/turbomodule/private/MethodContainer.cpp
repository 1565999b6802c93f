/*
 * Turns C++ failures of a native method into JavaScript errors, writing an error line first when
 * the exception came from native code.
 */
#include "turbomodule/private/MethodContainer.h"

#include "turbomodule/Logging.h"
#include "turbomodule/private/NapiCalls.h"

namespace com::tarsil::vantor::turbomodule {

void throwJsError(napi_env env, const std::string& message) {
  // When throwError fails, for instance with napi_pending_exception, no new Error is thrown and
  // only a debug line is written.
  if (throwError(env, message.c_str()) != napi_ok) {
    logMessage(0,
               "Turbo Module native method threw an exception that couldn't be translated to a JS error. This could "
               "be because because there was already a pending exception.");
  }
}

void translateNativeException(napi_env env, const char* what) {
  logMessage(3, "Turbo Module native method threw an exception. Throwing JS error.");
  throwJsError(env, what);
}

}  // namespace com::tarsil::vantor::turbomodule
