// A few Node-API functions for tests that run without a JavaScript runtime. The bridge
// refers to Node-API weakly, so these definitions are the ones it calls here. A value is a
// FakeValue; an environment is any non-null pointer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "turbomodule/private/NodeApi.h"

namespace fake_napi {

struct FakeValue {
  FakeValue(napi_valuetype type = napi_undefined, bool isArray = false, bool isArrayBuffer = false, double number = 0)
      : type(type), isArray(isArray), isArrayBuffer(isArrayBuffer), number(number) {}

  napi_valuetype type;
  bool isArray;
  bool isArrayBuffer;
  double number;
  std::vector<napi_value> elements;
};

inline const napi_env kEnv = reinterpret_cast<napi_env>(0x10);

napi_value make(FakeValue value);
const FakeValue& get(napi_value value);

// Status a function answers instead of napi_ok, by function name ("napi_set_element" fails
// only for the element index in setElementFailsAt).
extern std::map<std::string, napi_status> failures;
extern uint32_t setElementFailsAt;

// What napi_get_last_error_info answers.
extern napi_status lastErrorCallStatus;
extern bool lastErrorHasRecord;
extern napi_extended_error_info lastError;

// Calls by function name.
extern std::map<std::string, int> calls;

// Back to: no failures, no calls, no values, no error record.
void reset();

}  // namespace fake_napi
