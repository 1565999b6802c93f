// A few Node-API functions for tests that run without a JavaScript runtime. The bridge
// refers to Node-API weakly, so these definitions are the ones it calls here. A value is a
// FakeValue; an environment is any non-null pointer. Values are made and read on one
// thread only: the one that set jsThread, when it is set.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "turbomodule/private/NodeApi.h"

namespace fake_napi {

struct FakeValue {
  FakeValue(napi_valuetype type = napi_undefined, bool isArray = false, bool isArrayBuffer = false, double number = 0)
      : type(type), isArray(isArray), isArrayBuffer(isArrayBuffer), number(number) {}

  napi_valuetype type;
  bool isArray;
  bool isArrayBuffer;
  double number;  // also a boolean: 0 or 1
  std::vector<napi_value> elements;
  std::string text;
  std::vector<std::pair<std::string, napi_value>> members;  // in the order they were set
  // A function's body: its result, or null when it throws.
  std::function<napi_value(const std::vector<napi_value>&)> body;
};

inline const napi_env kEnv = reinterpret_cast<napi_env>(0x10);

napi_value make(FakeValue value);
const FakeValue& get(napi_value value);
napi_value makeString(std::string text);
napi_value makeFunction(std::function<napi_value(const std::vector<napi_value>&)> body);
// A value as compact JSON, members in the order they were set ("undefined" and "function"
// for those kinds).
std::string describe(napi_value value);

// Status a function answers instead of napi_ok, by function name.
extern std::map<std::string, napi_status> failures;

// What napi_get_last_error_info answers.
extern napi_status lastErrorCallStatus;
extern bool lastErrorHasRecord;
extern napi_extended_error_info lastError;

// Calls by function name.
extern std::map<std::string, int> calls;

// The JavaScript thread, when set; calls of value functions made on any other thread are
// named in offThreadCalls instead of being counted in `calls`.
extern std::thread::id jsThread;
std::vector<std::string> offThreadCalls();
// Counts a call of a JavaScript-thread function from another thread. Any thread.
void noteOffThread(const char* name);

// Back to: no failures, no calls, no values, no error record, no JavaScript thread.
void reset();

}  // namespace fake_napi
