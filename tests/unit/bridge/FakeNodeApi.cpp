#include "FakeNodeApi.h"

#include <deque>

namespace fake_napi {
namespace {

std::deque<FakeValue> gValues;  // stable addresses

napi_status answer(const char* name) {
  ++calls[name];
  auto failure = failures.find(name);
  return failure == failures.end() ? napi_ok : failure->second;
}

}  // namespace

std::map<std::string, napi_status> failures;
uint32_t setElementFailsAt = 0;
napi_status lastErrorCallStatus = napi_ok;
bool lastErrorHasRecord = false;
napi_extended_error_info lastError{};
std::map<std::string, int> calls;

napi_value make(FakeValue value) {
  gValues.push_back(std::move(value));
  return reinterpret_cast<napi_value>(&gValues.back());
}

const FakeValue& get(napi_value value) { return *reinterpret_cast<const FakeValue*>(value); }

void reset() {
  failures.clear();
  setElementFailsAt = 0;
  lastErrorCallStatus = napi_ok;
  lastErrorHasRecord = false;
  lastError = {};
  calls.clear();
  gValues.clear();
}

}  // namespace fake_napi


using fake_napi::FakeValue;

extern "C" {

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

napi_status napi_get_last_error_info(napi_env, const napi_extended_error_info** result) {
  ++fake_napi::calls["napi_get_last_error_info"];
  *result = fake_napi::lastErrorHasRecord ? &fake_napi::lastError : nullptr;
  return fake_napi::lastErrorCallStatus;
}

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

napi_status napi_create_array_with_length(napi_env, size_t length, napi_value* result) {
  const napi_status status = fake_napi::answer("napi_create_array_with_length");
  if (status == napi_ok) {
    FakeValue array{napi_object, true};
    array.elements.resize(length);
    *result = fake_napi::make(std::move(array));
  }
  return status;
}

napi_status napi_set_element(napi_env, napi_value object, uint32_t index, napi_value value) {
  ++fake_napi::calls["napi_set_element"];
  auto failure = fake_napi::failures.find("napi_set_element");
  if (failure != fake_napi::failures.end() && index == fake_napi::setElementFailsAt) return failure->second;
  const_cast<FakeValue&>(fake_napi::get(object)).elements.at(index) = value;
  return napi_ok;
}

}  // extern "C"
