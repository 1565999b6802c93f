// Conversions between Node-API values and native values, on the JavaScript thread.
//
// convertFromNapiValue<T>(args, index, argc, env) reads args[index] as a T;
// convertToNapiValue(env, value) makes a new JavaScript value. A failed Node-API call, or a
// value the conversion cannot read, writes a failure report and throws NapiFailure with
// the report's text: JavaScript input and environment teardown can cause both, and the
// callers turn the exception into a JavaScript error or a failed future.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "turbomodule/JSValue.h"
#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

class Callback;
class Promise;

// What one conversion of a JavaScript value reads at most. Arrays and objects nested deeper
// than kMaxNestingDepth are refused (a cyclic object reaches it too). Every array element and
// object member counts against kMaxElementCount, charged before it is read: a sparse array
// claims up to 2^32 - 1 elements, and sub-objects shared within a value are read once per
// path, so a value that is small in memory can stand for an exponential tree. The bytes of
// every string and member name inside an array or object count against kMaxTextBytes, charged
// before they are copied: one string held by many elements is copied once per element.
inline constexpr size_t kMaxNestingDepth = 100;
inline constexpr size_t kMaxElementCount = 100000;
inline constexpr size_t kMaxTextBytes = 32 * 1024 * 1024;

template <class T>
T convertFromNapiValue(const napi_value* args, size_t index, size_t argc, napi_env env);

template <>
std::string convertFromNapiValue<std::string>(const napi_value* args, size_t index, size_t argc, napi_env env);
template <>
bool convertFromNapiValue<bool>(const napi_value* args, size_t index, size_t argc, napi_env env);
template <>
int32_t convertFromNapiValue<int32_t>(const napi_value* args, size_t index, size_t argc, napi_env env);
template <>
double convertFromNapiValue<double>(const napi_value* args, size_t index, size_t argc, napi_env env);
template <>
std::vector<std::string> convertFromNapiValue<std::vector<std::string>>(const napi_value* args, size_t index,
                                                                        size_t argc, napi_env env);
template <>
JSValue convertFromNapiValue<JSValue>(const napi_value* args, size_t index, size_t argc, napi_env env);
template <>
JSArray convertFromNapiValue<JSArray>(const napi_value* args, size_t index, size_t argc, napi_env env);
// Only an object that is not an array reads as a JSObject.
template <>
JSObject convertFromNapiValue<JSObject>(const napi_value* args, size_t index, size_t argc, napi_env env);
// Only a function makes a Callback.
template <>
Callback convertFromNapiValue<Callback>(const napi_value* args, size_t index, size_t argc, napi_env env);

// Instantiated for std::string and JSValue.
template <class T>
std::vector<T> convertFromNapiValueToVector(napi_value array, napi_env env);

napi_value convertToNapiValue(napi_env env, const std::string& value);
napi_value convertToNapiValue(napi_env env, bool value);
napi_value convertToNapiValue(napi_env env, int32_t value);
napi_value convertToNapiValue(napi_env env, uint32_t value);
napi_value convertToNapiValue(napi_env env, int64_t value);
napi_value convertToNapiValue(napi_env env, float value);
napi_value convertToNapiValue(napi_env env, double value);
napi_value convertToNapiValue(napi_env env, const char* value) = delete;  // would pick bool
napi_value convertToNapiValue(napi_env env, const JSValue& value);
// Objects and arrays get their members and elements as own data properties: nothing on the
// prototype chain (setters, frozen properties, "__proto__") runs or intercepts them.
napi_value convertToNapiValue(napi_env env, const JSObject& value);
// Undefined, unreported, when the array or its elements cannot be stored.
napi_value convertToNapiValue(napi_env env, const JSArray& value);
// Creates the JavaScript promise and runs the promise's body once, at once.
napi_value convertToNapiValue(napi_env env, Promise promise);

// Undefined and null read as null, numbers as double; undefined members are left out.
JSValue nativeJsValueFromNapiValue(const napi_env& env, const napi_value& value);
napi_value napiValueFromNativeJsValue(const napi_env& env, const JSValue& value);

}  // namespace com::tarsil::vantor::turbomodule
