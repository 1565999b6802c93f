/*
 * Converts values between Node-API and the bridge's native types. Reading goes through readValue,
 * which recurses over arrays and objects with one ReadBudget for the whole conversion, capping
 * elements and members, text bytes and nesting depth. Every failing Node-API status or check is
 * reported and thrown through ensure, throwOnStatus or throwOnCheck. Writing dispatches on the
 * JSValue alternative and builds an object or array by defining all its properties in one call.
 * Converting a Promise creates a JavaScript promise and runs the Promise's body at once, with a
 * Promise bound to its deferred.
 */
#include "turbomodule/NapiConversions.h"

#include <type_traits>
#include <utility>

#include "turbomodule/Callback.h"
#include "turbomodule/Promise.h"
#include "turbomodule/private/FailureReport.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

// Turns any non-ok status into the reported, thrown failure, with the caller's own message text.
void ensure(napi_status status, napi_env env, FailureSite site, std::string_view text) {
  if (status != napi_ok) throwOnStatus(site, env, status, text);
}

// Array elements and object members, and bytes of text, that one conversion may still read.
struct ReadBudget {
  size_t remaining = kMaxElementCount;
  size_t bytes = kMaxTextBytes;
};

// Takes `amount` from `remaining` before what it stands for is read, or refuses it all: more
// than `limit` of `what` in one value.
void charge(size_t& remaining, size_t amount, size_t limit, std::string_view function, std::string_view what,
            const char* condition) {
  // Takes the whole amount or none of it. With 10 remaining, an array of 10 passes and leaves 0;
  // after that, any non-empty array or object in the same value is refused before its first
  // element is read.
  if (amount <= remaining) {
    remaining -= amount;
    return;
  }
  throwOnCheck(VANTOR_FAILURE_SITE,
               std::string(function) + " More than " + std::to_string(limit) + " " + std::string(what) +
                   " in one value are not supported.",
               condition);
}

// Charges `count` elements or members before any of them is read.
void charge(ReadBudget& budget, uint32_t count, std::string_view function) {
  charge(budget.remaining, count, kMaxElementCount, function, "array elements and object members",
         "count <= budget.remaining");
}

// Charges the `length` bytes of a string before they are copied.
void chargeText(ReadBudget& budget, size_t length, std::string_view function) {
  charge(budget.bytes, length, kMaxTextBytes, function, "bytes of strings and member names", "length <= budget.bytes");
}

// The bytes of a JavaScript string; with a budget, they are charged to it (as `function`)
// before they are copied.
std::string readText(napi_env env, napi_value value, ReadBudget* budget, std::string_view function) {
  // The first call, with no buffer, gives the UTF-8 length without the terminator: "héllo" gives
  // 6. The bytes are charged before anything is copied, and an empty string returns without a
  // second call.
  size_t length = 0;
  ensure(napi_get_value_string_utf8(env, value, nullptr, 0, &length), env, VANTOR_FAILURE_SITE,
         "[convertFromNapiValue<std::string>] Unable to get string length from args");
  if (budget != nullptr) chargeText(*budget, length, function);
  std::string result;
  if (length == 0) return result;
  // Node-API writes a terminator, which the buffer size counts.
  result.resize(length + 1);
  size_t written = 0;
  ensure(napi_get_value_string_utf8(env, value, result.data(), length + 1, &written), env, VANTOR_FAILURE_SITE,
         "[convertFromNapiValue<std::string>] Unable to get string from args");
  // Drops the terminator: for "héllo" the buffer of 7 is cut back to 6.
  result.resize(length);
  return result;
}

// Reads every element of a JavaScript array with `read`, in index order.
template <class Container, class Read>
Container readArray(napi_value array, napi_env env, ReadBudget& budget, Read read) {
  // The count is charged before reserve, so an over-long array is refused before anything is
  // allocated for it.
  uint32_t count = 0;
  ensure(napi_get_array_length(env, array, &count), env, VANTOR_FAILURE_SITE,
         "[convertFromNapiValueToVector] Unable to get napi array length.");
  charge(budget, count, "[convertFromNapiValueToVector]");
  Container result;
  result.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    napi_value element = nullptr;
    ensure(napi_get_element(env, array, index, &element), env, VANTOR_FAILURE_SITE,
           "[convertFromNapiValueToVector] Unable to get element.");
    // If `read` throws, the conversion ends and the partial result is discarded.
    result.push_back(read(element));
  }
  return result;
}

// readValue and readElements call each other.
JSValue readValue(napi_env env, napi_value value, size_t depth, ReadBudget& budget);

// The elements of an array enclosed by `depth` arrays and objects, itself included.
JSArray readElements(napi_env env, napi_value array, size_t depth, ReadBudget& budget) {
  return readArray<JSArray>(array, env, budget,
                            [&](napi_value element) { return readValue(env, element, depth, budget); });
}

// Every property name counts against the budget, including the names that are skipped. A member
// whose value is undefined is left out, whereas undefined inside an array becomes null. Each key's
// bytes are charged as text.
JSObject readObject(napi_env env, napi_value value, size_t depth, ReadBudget& budget) {
  JSObject object;
  napi_value names = nullptr;
  ensure(napi_get_property_names(env, value, &names), env, VANTOR_FAILURE_SITE,
         "[nativeJsValueFromNapiValue] Unable to get property names from args.");
  uint32_t count = 0;
  ensure(napi_get_array_length(env, names, &count), env, VANTOR_FAILURE_SITE,
         "[nativeJsValueFromNapiValue] Unable to get property names array length from args.");
  charge(budget, count, "[nativeJsValueFromNapiValue]");
  for (uint32_t index = 0; index < count; ++index) {
    napi_value key = nullptr;
    ensure(napi_get_element(env, names, index, &key), env, VANTOR_FAILURE_SITE,
           "[nativeJsValueFromNapiValue] Unable to get element from property names array from args.");
    napi_value property = nullptr;
    ensure(napi_get_property(env, value, key, &property), env, VANTOR_FAILURE_SITE,
           "[nativeJsValueFromNapiValue] Unable to get property from property names array from args.");
    napi_valuetype propertyType = napi_undefined;
    ensure(napi_typeof(env, property, &propertyType), env, VANTOR_FAILURE_SITE,
           "[nativeJsValueFromNapiValue] Unable to determine prop value type.");
    if (propertyType == napi_undefined) continue;
    JSValue member = readValue(env, property, depth, budget);
    // The value is read before the key's text, so the value's elements and bytes are charged
    // first.
    object[readText(env, key, &budget, "[nativeJsValueFromNapiValue]")] = std::move(member);
  }
  return object;
}

// `depth` counts the arrays and objects that enclose `value`.
JSValue readValue(napi_env env, napi_value value, size_t depth, ReadBudget& budget) {
  napi_valuetype valueType = napi_undefined;
  ensure(napi_typeof(env, value, &valueType), env, VANTOR_FAILURE_SITE,
         "[nativeJsValueFromNapiValue] Unable to determine args value type.");
  switch (valueType) {
    case napi_undefined:
    case napi_null:
      return JSValue(nullptr);
    case napi_boolean:
      return JSValue(convertFromNapiValue<bool>(&value, 0, 1, env));
    case napi_number:
      return JSValue(convertFromNapiValue<double>(&value, 0, 1, env));
    case napi_string:
      return JSValue(readText(env, value, &budget, "[nativeJsValueFromNapiValue]"));
    case napi_bigint:
      throwOnCheck(VANTOR_FAILURE_SITE, "[nativeJsValueFromNapiValue] BigInt is not supported within JSArray or JSObject.",
                   "valueType != napi_bigint");
    default:
      break;
  }
  // Only a container is refused for depth: a value enclosed by kMaxNestingDepth containers may
  // still be a string, but not another array or object.
  if (depth >= kMaxNestingDepth) {
    throwOnCheck(VANTOR_FAILURE_SITE,
                 "[nativeJsValueFromNapiValue] Arrays and objects nested deeper than " +
                     std::to_string(kMaxNestingDepth) + " levels are not supported.",
                 "depth < kMaxNestingDepth");
  }
  bool isArray = false;
  ensure(napi_is_array(env, value, &isArray), env, VANTOR_FAILURE_SITE,
         "[nativeJsValueFromNapiValue] Unable to determine if args is an array.");
  // Adds the container's own level for its elements.
  if (isArray) return JSValue(readElements(env, value, depth + 1, budget));
  return JSValue(readObject(env, value, depth + 1, budget));
}

// A new value from a Node-API creation call `make(env, args..., &result)`.
template <class... Args, class... Values>
napi_value create(napi_env env, FailureSite site, std::string_view text, napi_status (*make)(napi_env, Args...),
                  Values... values) {
  napi_value result = nullptr;
  ensure(make(env, values..., &result), env, site, text);
  return result;
}

// A native value from a Node-API reading call `get(env, value, &result)`.
template <class T>
T read(napi_env env, FailureSite site, std::string_view text, napi_status (*get)(napi_env, napi_value, T*),
       napi_value value) {
  // Value-initialised, then filled by the call; a failing status throws before the result is
  // returned.
  T result{};
  ensure(get(env, value, &result), env, site, text);
  return result;
}

// A writable, enumerable and configurable own property, as an assignment to a plain object
// would make it.
napi_property_descriptor ownDataProperty(const char* name, napi_value value) {
  // napi_default_jsproperty makes the property writable, enumerable and configurable. The name is
  // passed as UTF-8 text, so the caller must keep it alive until the properties are defined.
  return napi_property_descriptor{name, nullptr, nullptr, nullptr, nullptr, value, napi_default_jsproperty, nullptr};
}

// Its status is not checked; it is used only where array conversion gives up.
napi_value undefinedValue(napi_env env) {
  napi_value result = nullptr;
  napi_get_undefined(env, &result);
  return result;
}

}  // namespace

template <>
std::string convertFromNapiValue<std::string>(const napi_value* args, size_t index, size_t, napi_env env) {
  // No budget is passed, so a string argument at the top level has no byte limit.
  return readText(env, args[index], nullptr, {});
}

template <>
bool convertFromNapiValue<bool>(const napi_value* args, size_t index, size_t, napi_env env) {
  // Fails, and throws, for any value that is not a boolean; nothing is coerced.
  return read<bool>(env, VANTOR_FAILURE_SITE, "[convertFromNapiValue] Unable to convert from napi value to bool",
                    napi_get_value_bool, args[index]);
}

template <>
int32_t convertFromNapiValue<int32_t>(const napi_value* args, size_t index, size_t, napi_env env) {
  // Fails, and throws, for a value that is not a number.
  return read<int32_t>(env, VANTOR_FAILURE_SITE, "[convertFromNapiValue] Unable to convert from napi value to int32_t",
                       napi_get_value_int32, args[index]);
}

template <>
double convertFromNapiValue<double>(const napi_value* args, size_t index, size_t, napi_env env) {
  return read<double>(env, VANTOR_FAILURE_SITE, "[convertFromNapiValue] Unable to convert from napi value to double",
                      napi_get_value_double, args[index]);
}

template <>
std::vector<std::string> convertFromNapiValue<std::vector<std::string>>(const napi_value* args, size_t index, size_t,
                                                                        napi_env env) {
  return convertFromNapiValueToVector<std::string>(args[index], env);
}

template <>
JSValue convertFromNapiValue<JSValue>(const napi_value* args, size_t index, size_t, napi_env env) {
  return nativeJsValueFromNapiValue(env, args[index]);
}

template <>
JSArray convertFromNapiValue<JSArray>(const napi_value* args, size_t index, size_t, napi_env env) {
  // Starts at depth 1 because the argument itself is the enclosing array. A value that is not an
  // array fails when its length is read.
  ReadBudget budget;
  return readElements(env, args[index], 1, budget);
}

template <>
JSObject convertFromNapiValue<JSObject>(const napi_value* args, size_t index, size_t, napi_env env) {
  // The whole value is read first, so an array or scalar argument is converted completely before
  // it is refused.
  JSValue value = nativeJsValueFromNapiValue(env, args[index]);
  auto* object = std::get_if<JSObject>(&value);
  if (object == nullptr) {
    throwOnCheck(VANTOR_FAILURE_SITE, "[convertFromNapiValue<JSObject>] Value is not an object.",
                 "std::holds_alternative<JSObject>(value)");
  }
  return std::move(*object);
}

template <>
Callback convertFromNapiValue<Callback>(const napi_value* args, size_t index, size_t, napi_env env) {
  // The thread-safe function is created now, on the JavaScript thread.
  return Callback(env, args[index]);
}

template <class T>
std::vector<T> convertFromNapiValueToVector(napi_value array, napi_env env) {
  ReadBudget budget;
  if constexpr (std::is_same_v<T, JSValue>) {
    // Values inside the elements count against the same budget.
    JSArray elements = readElements(env, array, 1, budget);
    return std::move(static_cast<std::vector<JSValue>&>(elements));
  } else {
    // Any element type other than JSValue is read as a string, with each string charged as text.
    return readArray<std::vector<T>>(array, env, budget, [&](napi_value element) {
      return readText(env, element, &budget, "[convertFromNapiValueToVector]");
    });
  }
}

// The template is defined only in this file, so both element types are instantiated here for other
// files to link against.
template std::vector<std::string> convertFromNapiValueToVector<std::string>(napi_value array, napi_env env);
template std::vector<JSValue> convertFromNapiValueToVector<JSValue>(napi_value array, napi_env env);

napi_value convertToNapiValue(napi_env env, const std::string& value) {
  // The length is passed, so zero bytes inside the string are kept.
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from string to napi value",
                napi_create_string_utf8, value.data(), value.size());
}

napi_value convertToNapiValue(napi_env env, bool value) {
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from bool to napi value",
                napi_get_boolean, value);
}

napi_value convertToNapiValue(napi_env env, int32_t value) {
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from int32_t to napi value",
                napi_create_int32, value);
}

napi_value convertToNapiValue(napi_env env, uint32_t value) {
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from uint32_t to napi value",
                napi_create_uint32, value);
}

napi_value convertToNapiValue(napi_env env, int64_t value) {
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from int64_t to napi value",
                napi_create_int64, value);
}

napi_value convertToNapiValue(napi_env env, float value) {
  // Widened to double, which holds every float exactly.
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from float to napi value",
                napi_create_double, static_cast<double>(value));
}

napi_value convertToNapiValue(napi_env env, double value) {
  return create(env, VANTOR_FAILURE_SITE, "[convertToNapiValue] Unable to convert from double to napi value",
                napi_create_double, value);
}

napi_value convertToNapiValue(napi_env env, const JSValue& value) { return napiValueFromNativeJsValue(env, value); }

// Unlike array conversion, a failure here throws. The descriptors point at keys inside `value`,
// which outlives the single napi_define_properties call.
napi_value convertToNapiValue(napi_env env, const JSObject& value) {
  napi_value object = nullptr;
  ensure(napi_create_object(env, &object), env, VANTOR_FAILURE_SITE,
         "[napiValueFromJsonContainer] Unable to create napi object.");
  if (value.empty()) return object;
  std::vector<napi_property_descriptor> members;
  members.reserve(value.size());
  for (const auto& [key, member] : value) {
    // The key is zero-terminated text: it ends at its first zero byte.
    members.push_back(ownDataProperty(key.c_str(), napiValueFromNativeJsValue(env, member)));
  }
  ensure(napi_define_properties(env, object, members.size(), members.data()), env, VANTOR_FAILURE_SITE,
         "[napiValueFromJsonContainer] Unable to set property in created napi object.");
  return object;
}

napi_value convertToNapiValue(napi_env env, const JSArray& value) {
  napi_value array = nullptr;
  // A failure here returns undefined instead of throwing.
  if (napi_create_array_with_length(env, value.size(), &array) != napi_ok) return undefinedValue(env);
  if (value.empty()) return array;
  // Elements are named by their decimal index.
  std::vector<std::string> names(value.size());
  std::vector<napi_property_descriptor> elements;
  elements.reserve(value.size());
  // `names` is sized once and never grows, so the c_str pointers in the descriptors stay valid
  // until the properties are defined. ["a","b"] defines "0" and "1".
  for (size_t index = 0; index < value.size(); ++index) {
    names[index] = std::to_string(index);
    // Element conversion goes through the JSValue overload and may throw, which ends the whole
    // array.
    elements.push_back(ownDataProperty(names[index].c_str(), convertToNapiValue(env, value[index])));
  }
  if (napi_define_properties(env, array, elements.size(), elements.data()) != napi_ok) return undefinedValue(env);
  return array;
}

napi_value convertToNapiValue(napi_env env, Promise promise) {
  napi_deferred deferred = nullptr;
  napi_value value = nullptr;
  const napi_status status = napi_create_promise(env, &deferred, &value);
  // Refused once the environment is stopping (a worker being terminated): reported, and
  // the method call throws.
  if (status != napi_ok) {
    throwOnStatus(VANTOR_FAILURE_SITE, env, status, "[convertToNapiValue] napi_create_promise failed.");
  }
  // The bound Promise is shared, so the body can keep it and resolve later.
  auto bound = std::make_shared<Promise>(env, deferred);
  Promise::Body body = promise.takeBody();
  // An empty body is skipped, and the JavaScript promise is still returned.
  if (body) {
    try {
      body(bound);
    } catch (...) {
      // A throwing body leaves the promise abandoned before the exception goes on to the method
      // call.
      bound->abandon();
      throw;
    }
  }
  // The body is released before the local reference, so the deferred is then held only by copies
  // the body kept.
  body = nullptr;
  bound.reset();
  return value;
}

JSValue nativeJsValueFromNapiValue(const napi_env& env, const napi_value& value) {
  ReadBudget budget;
  // Each top-level value gets a fresh budget and starts at depth 0.
  return readValue(env, value, 0, budget);
}

napi_value napiValueFromNativeJsValue(const napi_env& env, const JSValue& value) {
  // The cases follow JSValueVariant's alternative order. Smaller integers widen to int32, and
  // int64 becomes a JavaScript number, which is exact only up to 2^53 in magnitude.
  switch (value.index()) {
    case 0: {
      napi_value null = nullptr;
      ensure(napi_get_null(env, &null), env, VANTOR_FAILURE_SITE,
             "[napiValueFromNativeJsValue] Unable to create null napi value.");
      return null;
    }
    case 12:
      return convertToNapiValue(env, std::get<JSArray>(value));
    case 1:
      return convertToNapiValue(env, std::get<bool>(value));
    case 2:
      return convertToNapiValue(env, static_cast<int32_t>(std::get<int8_t>(value)));
    case 3:
      return convertToNapiValue(env, static_cast<int32_t>(std::get<uint8_t>(value)));
    case 4:
      return convertToNapiValue(env, static_cast<int32_t>(std::get<int16_t>(value)));
    case 5:
      return convertToNapiValue(env, static_cast<int32_t>(std::get<uint16_t>(value)));
    case 6:
      return convertToNapiValue(env, std::get<int32_t>(value));
    case 7:
      return convertToNapiValue(env, std::get<uint32_t>(value));
    case 8:
      return convertToNapiValue(env, std::get<int64_t>(value));
    case 10:
      return convertToNapiValue(env, std::get<double>(value));
    case 9:
      return convertToNapiValue(env, std::get<float>(value));
    case 13:
      return convertToNapiValue(env, std::get<JSObject>(value));
    case 11:
      return convertToNapiValue(env, std::get<std::string>(value));
    default: {
      // Left valueless by a failed assignment.
      napi_value undefined = nullptr;
      ensure(napi_get_undefined(env, &undefined), env, VANTOR_FAILURE_SITE,
             "[napiValueFromJsonContainer] Unable to get undefined napi value.");
      return undefined;
    }
  }
}

}  // namespace com::tarsil::vantor::turbomodule
