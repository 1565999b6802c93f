/*
 * Checks isNapiValueOfNativeType, which says whether a Node-API value may be passed to a native
 * parameter of a given type. Each Kind builds a fake_napi value from its napi type, with flags
 * that mark an object as an array or an ArrayBuffer. Each Row lists the kinds a native type
 * accepts besides undefined and null, which every type accepts. The tests run the full matrix,
 * count which queries are made, and check that a failed query ends the process.
 */
#include "turbomodule/NativeToJSTypeMap.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "FakeNodeApi.h"
#include "turbomodule/BridgeTypes.h"
#include "turbomodule/Callback.h"
#include "turbomodule/JSValue.h"
#include "turbomodule/Promise.h"
#include "utils/json/JsonContainer.h"

namespace {

using namespace com::tarsil::vantor::turbomodule;
using fake_napi::FakeValue;
using utils::json::JsonContainer;

struct Kind {
  const char* name;
  FakeValue value;
};

const Kind kUndefined{"undefined", {napi_undefined}};
const Kind kNull{"null", {napi_null}};
const Kind kBoolean{"boolean", {napi_boolean}};
const Kind kNumber{"number", {napi_number}};
const Kind kString{"string", {napi_string}};
const Kind kSymbol{"symbol", {napi_symbol}};
const Kind kObject{"object", {napi_object}};
// The second and third fields mark an object as an array or an ArrayBuffer; its napi type stays
// napi_object for both.
const Kind kArray{"array", {napi_object, true}};
const Kind kArrayBuffer{"ArrayBuffer", {napi_object, false, true}};
const Kind kFunction{"function", {napi_function}};
const Kind kExternal{"external", {napi_external}};
const Kind kBigInt{"BigInt", {napi_bigint}};
const Kind kAllKinds[] = {kUndefined, kNull,     kBoolean,  kNumber,   kString, kSymbol,
                          kObject,    kArray,    kArrayBuffer, kFunction, kExternal, kBigInt};

struct Row {
  const std::type_info& type;
  std::vector<const char*> accepted;  // kinds accepted besides undefined and null
};

const std::vector<const char*> kOnlyNullish{};
const std::vector<const char*> kArraysOnly{"array"};
const std::vector<const char*> kAnyObject{"object", "array", "ArrayBuffer"};

// JSObject rows take arrays and ArrayBuffers too, since both are objects, while JsonContainer
// takes every kind.
const Row kRows[] = {
    {typeid(bool), {"boolean"}},
    {typeid(int), {"number"}},
    {typeid(long), {"number"}},
    {typeid(unsigned int), {"number"}},
    {typeid(float), {"number"}},
    {typeid(double), {"number"}},
    {typeid(std::string), {"string"}},
    {typeid(Callback), {"function"}},
    {typeid(JSObject), kAnyObject},
    {typeid(proxy::JSObject), kAnyObject},
    {typeid(JsonContainer),
     {"boolean", "number", "string", "symbol", "object", "array", "ArrayBuffer", "function", "external", "BigInt"}},
    {typeid(ArrayBuffer), {"ArrayBuffer"}},
    {typeid(BigInt), {"BigInt"}},
    {typeid(JSArray), kArraysOnly},
    {typeid(proxy::JSArray), kArraysOnly},
    {typeid(std::vector<int>), kArraysOnly},
    {typeid(std::vector<long>), kArraysOnly},
    {typeid(std::vector<float>), kArraysOnly},
    {typeid(std::vector<double>), kArraysOnly},
    {typeid(std::vector<bool>), kArraysOnly},
    {typeid(std::vector<std::string>), kArraysOnly},
    {typeid(std::vector<ArrayBuffer>), kArraysOnly},
    {typeid(std::vector<JSObject>), kArraysOnly},
    {typeid(std::vector<proxy::JSObject>), kArraysOnly},
    {typeid(std::vector<Callback>), kArraysOnly},
    {typeid(std::vector<Error>), kArraysOnly},
    {typeid(std::vector<JsonContainer>), kArraysOnly},
    {typeid(std::vector<BigInt>), kArraysOnly},
    // Types the check does not know: only undefined and null.
    {typeid(Error), kOnlyNullish},
    {typeid(short), kOnlyNullish},
    {typeid(int8_t), kOnlyNullish},
    {typeid(uint64_t), kOnlyNullish},
    {typeid(JSValue), kOnlyNullish},
    {typeid(Promise), kOnlyNullish},
};

class TypeMapTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_napi::reset(); }
};

TEST_F(TypeMapTest, EveryTypeAgainstEveryKindOfValue) {
  for (const Row& row : kRows) {
    for (const Kind& kind : kAllKinds) {
      // Starts from acceptance of undefined and null and then adds the row's kinds. For example,
      // typeid(int) stays false against kString and becomes true against kNumber.
      bool expected = kind.value.type == napi_undefined || kind.value.type == napi_null;
      for (const char* accepted : row.accepted) expected = expected || std::string(accepted) == kind.name;
      EXPECT_EQ(isNapiValueOfNativeType(fake_napi::kEnv, row.type, fake_napi::make(kind.value)), expected)
          << row.type.name() << " <- " << kind.name;
    }
  }
}

// Array and ArrayBuffer queries are made only when the value is an object and the type is an array
// or ArrayBuffer type. Each call makes one napi_typeof query, five in all.
TEST_F(TypeMapTest, ArrayQueriesOnlyForObjectsOfferedToArrayTypes) {
  const napi_value object = fake_napi::make(kObject.value);
  const napi_value number = fake_napi::make(kNumber.value);
  // Any object suits JSObject, so it needs no array query.
  isNapiValueOfNativeType(fake_napi::kEnv, typeid(JSObject), object);
  isNapiValueOfNativeType(fake_napi::kEnv, typeid(int), object);
  isNapiValueOfNativeType(fake_napi::kEnv, typeid(std::vector<std::string>), number);
  EXPECT_EQ(fake_napi::calls["napi_is_array"], 0);
  EXPECT_EQ(fake_napi::calls["napi_is_arraybuffer"], 0);
  isNapiValueOfNativeType(fake_napi::kEnv, typeid(std::vector<std::string>), object);
  isNapiValueOfNativeType(fake_napi::kEnv, typeid(ArrayBuffer), object);
  EXPECT_EQ(fake_napi::calls["napi_is_array"], 1);
  EXPECT_EQ(fake_napi::calls["napi_is_arraybuffer"], 1);
  EXPECT_EQ(fake_napi::calls["napi_typeof"], 5);
}

// Each query fails in turn. JSArray reaches napi_typeof and napi_is_array, and only ArrayBuffer
// reaches napi_is_arraybuffer.
TEST_F(TypeMapTest, AFailedQueryEndsTheProcess) {
  for (const char* call : {"napi_typeof", "napi_is_array", "napi_is_arraybuffer"}) {
    // The reset clears the previous iteration's failure so that only one call fails.
    fake_napi::reset();
    const napi_value object = fake_napi::make(kObject.value);
    fake_napi::failures[call] = napi_generic_failure;
    const std::type_info& type = std::string(call) == "napi_is_arraybuffer" ? typeid(ArrayBuffer) : typeid(JSArray);
    EXPECT_DEATH(isNapiValueOfNativeType(fake_napi::kEnv, type, object), "") << call;
  }
}

}  // namespace
