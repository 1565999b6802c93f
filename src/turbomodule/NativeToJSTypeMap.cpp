/*
 * Decides whether a JavaScript value fits a native parameter type by matching its napi_typeof
 * result against the type's std::type_info. An object gets a second Node-API check only when the
 * native type is ArrayBuffer or one of the array types; the any-object types take every object. A
 * failing Node-API call ends the process through abortOnStatus.
 */
#include "turbomodule/NativeToJSTypeMap.h"

#include <string>
#include <vector>

#include "turbomodule/BridgeTypes.h"
#include "turbomodule/Callback.h"
#include "turbomodule/JSValue.h"
#include "turbomodule/private/FailureReport.h"
#include "utils/json/JsonContainer.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

using utils::json::JsonContainer;

template <class... T>
bool isOneOf(const std::type_info& type) {
  // Exact type_info equality folded over ||, so a type missing from the list, such as short or
  // std::vector<char>, never matches.
  return ((type == typeid(T)) || ...);
}

// Any object, arrays included.
bool acceptsAnyObject(const std::type_info& type) {
  return isOneOf<JsonContainer, JSObject, proxy::JSObject>(type);
}

bool isArrayType(const std::type_info& type) {
  return isOneOf<std::vector<int>, std::vector<long>, std::vector<float>, std::vector<double>, std::vector<bool>,
                 std::vector<std::string>, std::vector<ArrayBuffer>, std::vector<JSObject>,
                 std::vector<proxy::JSObject>, std::vector<Callback>, std::vector<Error>,
                 std::vector<JsonContainer>, std::vector<BigInt>, JSArray, proxy::JSArray>(type);
}

bool isNumberType(const std::type_info& type) {
  return isOneOf<int, long, unsigned int, double, float>(type);
}

}  // namespace

bool isNapiValueOfNativeType(napi_env env, const std::type_info& nativeType, napi_value value) {
  napi_valuetype type = napi_undefined;
  napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) abortOnStatus(VANTOR_FAILURE_SITE, env, status, "Failed to get type of value");

  if (type == napi_function && nativeType == typeid(Callback)) return true;
  if (type == napi_object) {
    if (acceptsAnyObject(nativeType)) return true;
    bool result = false;
    if (nativeType == typeid(ArrayBuffer)) {
      status = napi_is_arraybuffer(env, value, &result);
      if (status != napi_ok) abortOnStatus(VANTOR_FAILURE_SITE, env, status, "Failed to check if value is ArrayBuffer");
      return result;
    }
    // Decided here with no fall-through: for std::vector<std::string>, [] gives true but {} gives
    // false, even though null would still pass below.
    if (isArrayType(nativeType)) {
      status = napi_is_array(env, value, &result);
      if (status != napi_ok) abortOnStatus(VANTOR_FAILURE_SITE, env, status, "Failed to check if value is Array");
      return result;
    }
  }
  if (type == napi_number && isNumberType(nativeType)) return true;
  // Reached for every JavaScript type, functions, numbers and strings included, so JsonContainer
  // accepts any value.
  if (nativeType == typeid(JsonContainer)) return true;
  if (type == napi_bigint && nativeType == typeid(BigInt)) return true;
  if (type == napi_boolean && nativeType == typeid(bool)) return true;
  if (type == napi_string && nativeType == typeid(std::string)) return true;
  // Undefined and null pass for every native type; any other mismatch, such as a string for int,
  // gives false.
  return type == napi_undefined || type == napi_null;
}

}  // namespace com::tarsil::vantor::turbomodule
