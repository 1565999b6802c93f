/*
 * Backs the fake Node-API by keeping every value in a process-wide deque, with a napi_value being
 * the address of its FakeValue there. Most entry points go through answer(). answer() counts the
 * call by name, or notes it as off-thread when a JavaScript thread is set and the caller is
 * another thread, and returns any failure configured for that name. Most creators build their
 * value before reporting the status, while readers check the status before touching outputs.
 * reset() drops every value, so napi_values made before a reset must not be read after it.
 */
#include "FakeNodeApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace fake_napi {
namespace {

// push_back on a deque keeps existing element addresses, but reset's clear() invalidates every
// napi_value at once.
std::deque<FakeValue> gValues;  // stable addresses

// Guards only the off-thread list; the other globals here take no lock.
std::mutex gOffThreadMutex;
std::vector<std::string> gOffThreadCalls;

// An off-thread call is listed but not counted, and either way the failure configured for `name`
// is still returned. With jsThread unset, every call counts.
napi_status answer(const char* name) {
  if (jsThread != std::thread::id() && std::this_thread::get_id() != jsThread) {
    noteOffThread(name);
  } else {
    ++calls[name];
  }
  auto failure = failures.find(name);
  return failure == failures.end() ? napi_ok : failure->second;
}

}  // namespace

std::map<std::string, napi_status> failures;
napi_status lastErrorCallStatus = napi_ok;
bool lastErrorHasRecord = false;
napi_extended_error_info lastError{};
std::map<std::string, int> calls;
std::thread::id jsThread;

// gValues takes no lock, so values are made from one thread only.
napi_value make(FakeValue value) {
  gValues.push_back(std::move(value));
  return reinterpret_cast<napi_value>(&gValues.back());
}

// No check is made: the napi_value must come from make and postdate the last reset.
const FakeValue& get(napi_value value) { return *reinterpret_cast<const FakeValue*>(value); }

napi_value makeString(std::string text) {
  FakeValue value{napi_string};
  value.text = std::move(text);
  return make(std::move(value));
}

napi_value makeFunction(std::function<napi_value(const std::vector<napi_value>&)> body) {
  FakeValue value{napi_function};
  value.body = std::move(body);
  return make(std::move(value));
}

// Example: an object with members x set to 1 then y set to null gives {"x":1,"y":null}. Numbers
// use %.17g, so 2 gives "2" and 0.1 gives "0.10000000000000001". napi_undefined and any other
// unlisted type give "undefined".
std::string describe(napi_value value) {
  const FakeValue& fake = get(value);
  switch (fake.type) {
    case napi_null:
      return "null";
    case napi_boolean:
      return fake.number != 0 ? "true" : "false";
    case napi_number: {
      char text[32];
      std::snprintf(text, sizeof text, "%.17g", fake.number);
      return text;
    }
    case napi_string:
      return '"' + fake.text + '"';
    case napi_function:
      return "function";
    case napi_object: {
      std::string text(fake.isArray ? "[" : "{");
      if (fake.isArray) {
        // The separator depends on whether anything follows the opening bracket, so only the first
        // element goes without a comma.
        for (napi_value element : fake.elements) text += (text.size() > 1 ? "," : "") + describe(element);
        return text + "]";
      }
      for (const auto& [key, member] : fake.members) {
        text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + describe(member);
      }
      return text + "}";
    }
    default:
      return "undefined";
  }
}

// Copies under the lock, so the caller gets a snapshot.
std::vector<std::string> offThreadCalls() {
  std::lock_guard<std::mutex> lock(gOffThreadMutex);
  return gOffThreadCalls;
}

void noteOffThread(const char* name) {
  std::lock_guard<std::mutex> lock(gOffThreadMutex);
  gOffThreadCalls.emplace_back(name);
}

// Clears the JavaScript thread as well, which FakeEventLoop's constructor sets again after calling
// this.
void reset() {
  failures.clear();
  lastErrorCallStatus = napi_ok;
  lastErrorHasRecord = false;
  lastError = {};
  calls.clear();
  gValues.clear();
  jsThread = std::thread::id();
  std::lock_guard<std::mutex> lock(gOffThreadMutex);
  gOffThreadCalls.clear();
}

}  // namespace fake_napi


using fake_napi::FakeValue;

extern "C" {

// Like the other readers, it leaves *result untouched when a configured failure is returned.
napi_status napi_typeof(napi_env, napi_value value, napi_valuetype* result) {
  const napi_status status = fake_napi::answer("napi_typeof");
  if (status == napi_ok) *result = fake_napi::get(value).type;
  return status;
}

napi_status napi_is_array(napi_env, napi_value value, bool* result) {
  const napi_status status = fake_napi::answer("napi_is_array");
  if (status == napi_ok) *result = fake_napi::get(value).isArray;
  return status;
}

napi_status napi_is_arraybuffer(napi_env, napi_value value, bool* result) {
  const napi_status status = fake_napi::answer("napi_is_arraybuffer");
  if (status == napi_ok) *result = fake_napi::get(value).isArrayBuffer;
  return status;
}

// Bypasses answer(). It is counted even off the JavaScript thread, cannot be failed through
// `failures`, and answers whatever the lastError globals say, with null info when no record is
// set.
napi_status napi_get_last_error_info(napi_env, const napi_extended_error_info** result) {
  ++fake_napi::calls["napi_get_last_error_info"];
  *result = fake_napi::lastErrorHasRecord ? &fake_napi::lastError : nullptr;
  return fake_napi::lastErrorCallStatus;
}

// The value is made before the status is known, so *result is written even when a failure is
// configured.
napi_status napi_get_undefined(napi_env, napi_value* result) {
  *result = fake_napi::make(FakeValue{napi_undefined});
  return fake_napi::answer("napi_get_undefined");
}

napi_status napi_get_null(napi_env, napi_value* result) {
  *result = fake_napi::make(FakeValue{napi_null});
  return fake_napi::answer("napi_get_null");
}

napi_status napi_create_double(napi_env, double value, napi_value* result) {
  *result = fake_napi::make(FakeValue{napi_number, false, false, value});
  return fake_napi::answer("napi_create_double");
}

// Unlike the creators around it, this one leaves *result unset on a configured failure. Elements
// start as null napi_values until napi_define_properties sets them by index.
napi_status napi_create_array_with_length(napi_env, size_t length, napi_value* result) {
  const napi_status status = fake_napi::answer("napi_create_array_with_length");
  if (status == napi_ok) {
    FakeValue array{napi_object, true};
    array.elements.resize(length);
    *result = fake_napi::make(std::move(array));
  }
  return status;
}

// NAPI_AUTO_LENGTH means `text` is NUL-terminated. Otherwise exactly `length` bytes are taken,
// embedded NULs included.
napi_status napi_create_string_utf8(napi_env, const char* text, size_t length, napi_value* result) {
  *result = fake_napi::makeString(std::string(text, length == NAPI_AUTO_LENGTH ? std::strlen(text) : length));
  return fake_napi::answer("napi_create_string_utf8");
}

// A null buffer reports only the length. Otherwise at most size - 1 bytes are copied and
// terminated: "hello" into size 4 gives "hel" with *result 3, and size 0 copies nothing and writes
// no terminator.
napi_status napi_get_value_string_utf8(napi_env, napi_value value, char* buffer, size_t size, size_t* result) {
  const napi_status status = fake_napi::answer("napi_get_value_string_utf8");
  if (status != napi_ok) return status;
  const FakeValue& string = fake_napi::get(value);
  if (string.type != napi_string) return napi_string_expected;
  if (buffer == nullptr) {
    *result = string.text.size();
    return napi_ok;
  }
  const size_t copied = size == 0 ? 0 : std::min(size - 1, string.text.size());
  string.text.copy(buffer, copied);
  if (size != 0) buffer[copied] = '\0';
  *result = copied;
  return napi_ok;
}

// Booleans are stored as 1.0 or 0.0 in `number`.
napi_status napi_get_boolean(napi_env, bool value, napi_value* result) {
  *result = fake_napi::make(FakeValue{napi_boolean, false, false, value ? 1.0 : 0.0});
  return fake_napi::answer("napi_get_boolean");
}

napi_status napi_get_value_bool(napi_env, napi_value value, bool* result) {
  const napi_status status = fake_napi::answer("napi_get_value_bool");
  if (status != napi_ok) return status;
  if (fake_napi::get(value).type != napi_boolean) return napi_boolean_expected;
  *result = fake_napi::get(value).number != 0;
  return napi_ok;
}

// The integer creators store doubles and are counted under "napi_create_double", so failures must
// be configured under that name.
napi_status napi_create_int32(napi_env env, int32_t value, napi_value* result) {
  return napi_create_double(env, value, result);
}

napi_status napi_create_uint32(napi_env env, uint32_t value, napi_value* result) {
  return napi_create_double(env, value, result);
}

napi_status napi_create_int64(napi_env env, int64_t value, napi_value* result) {
  return napi_create_double(env, static_cast<double>(value), result);
}

napi_status napi_get_value_double(napi_env, napi_value value, double* result) {
  const napi_status status = fake_napi::answer("napi_get_value_double");
  if (status != napi_ok) return status;
  if (fake_napi::get(value).type != napi_number) return napi_number_expected;
  *result = fake_napi::get(value).number;
  return napi_ok;
}

napi_status napi_create_object(napi_env, napi_value* result) {
  *result = fake_napi::make(FakeValue{napi_object});
  return fake_napi::answer("napi_create_object");
}

// Value properties only, named by utf8name; an array's elements by their decimal index.
napi_status napi_define_properties(napi_env, napi_value object, size_t count,
                                   const napi_property_descriptor* properties) {
  const napi_status status = fake_napi::answer("napi_define_properties");
  if (status != napi_ok) return status;
  // The value is changed in place, so every napi_value referring to it sees the new members.
  auto& target = const_cast<FakeValue&>(fake_napi::get(object));
  for (size_t i = 0; i < count; ++i) {
    const napi_property_descriptor& property = properties[i];
    // A descriptor with a method, an accessor, or a missing name or value fails the whole call
    // with napi_invalid_arg. Descriptors applied before it stay applied.
    if (property.utf8name == nullptr || property.value == nullptr || property.method != nullptr ||
        property.getter != nullptr || property.setter != nullptr) {
      return napi_invalid_arg;
    }
    const std::string name = property.utf8name;
    if (target.isArray) {
      // at() throws std::out_of_range for an index at or past the length given at creation, and
      // stoul throws for a non-numeric name.
      target.elements.at(std::stoul(name)) = property.value;
      continue;
    }
    // Redefining a name replaces its value in place, keeping the first-set order that describe and
    // napi_get_property_names follow.
    auto member = std::find_if(target.members.begin(), target.members.end(),
                               [&](const auto& m) { return m.first == name; });
    if (member != target.members.end()) {
      member->second = property.value;
    } else {
      target.members.emplace_back(name, property.value);
    }
  }
  return napi_ok;
}

// Answers a fresh array of fresh strings in member order; an array's elements are not listed, as
// arrays keep no members.
napi_status napi_get_property_names(napi_env, napi_value object, napi_value* result) {
  const napi_status status = fake_napi::answer("napi_get_property_names");
  if (status != napi_ok) return status;
  FakeValue names{napi_object, true};
  for (const auto& member : fake_napi::get(object).members) {
    names.elements.push_back(fake_napi::makeString(member.first));
  }
  *result = fake_napi::make(std::move(names));
  return napi_ok;
}

// Matches on the key's text. A missing member answers a new undefined, and that inner call is
// counted as napi_get_undefined too.
napi_status napi_get_property(napi_env env, napi_value object, napi_value key, napi_value* result) {
  const napi_status status = fake_napi::answer("napi_get_property");
  if (status != napi_ok) return status;
  for (const auto& member : fake_napi::get(object).members) {
    if (member.first == fake_napi::get(key).text) {
      *result = member.second;
      return napi_ok;
    }
  }
  return napi_get_undefined(env, result);
}

napi_status napi_get_array_length(napi_env, napi_value array, uint32_t* result) {
  const napi_status status = fake_napi::answer("napi_get_array_length");
  if (status != napi_ok) return status;
  if (!fake_napi::get(array).isArray) return napi_array_expected;
  *result = static_cast<uint32_t>(fake_napi::get(array).elements.size());
  return napi_ok;
}

// at() throws std::out_of_range for an index past the end.
napi_status napi_get_element(napi_env, napi_value array, uint32_t index, napi_value* result) {
  const napi_status status = fake_napi::answer("napi_get_element");
  if (status == napi_ok) *result = fake_napi::get(array).elements.at(index);
  return status;
}

// A function whose body returns null has thrown: the exception is left pending.
napi_status napi_call_function(napi_env, napi_value, napi_value function, size_t argc, const napi_value* argv,
                               napi_value* result) {
  const napi_status status = fake_napi::answer("napi_call_function");
  if (status != napi_ok) return status;
  const FakeValue& callee = fake_napi::get(function);
  if (callee.type != napi_function) return napi_function_expected;
  // The body receives a copy of the arguments, and the receiver argument is ignored.
  napi_value returned = callee.body(std::vector<napi_value>(argv, argv + argc));
  // On napi_pending_exception, *result is left unset.
  if (returned == nullptr) return napi_pending_exception;
  *result = returned;
  return napi_ok;
}

}  // extern "C"
