// Whether a JavaScript value may be passed for a parameter of a native type, judged by the
// value's JavaScript type only (JavaScript thread).
#pragma once

#include <typeinfo>

#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

// Undefined and null are accepted for every type; see the source for the other rules.
// A failing Node-API call ends the process: only a broken environment makes them fail.
bool isNapiValueOfNativeType(napi_env env, const std::type_info& nativeType, napi_value value);

}  // namespace com::tarsil::vantor::turbomodule
