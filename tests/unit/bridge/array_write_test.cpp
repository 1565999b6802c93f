// Writing a JSArray: a failure of Node-API gives undefined for the whole array and is
// not reported.
#include <gtest/gtest.h>

#include "BridgeLog.h"
#include "FakeNodeApi.h"
#include "turbomodule/NapiConversions.h"

namespace {

using namespace com::tarsil::vantor::turbomodule;

class ArrayWriteTest : public ::testing::Test {
 protected:
  // Both stubs are reset before each test, so counts, failures, values and log records start
  // empty.
  void SetUp() override {
    ozmi_stub::Reset();
    fake_napi::reset();
  }
  void TearDown() override { ozmi_stub::Reset(); }

  const JSArray array{JSValue(1.0), JSValue(2.0), JSValue(3.0)};
};

TEST_F(ArrayWriteTest, ElementsAreWrittenInOrder) {
  const fake_napi::FakeValue& written = fake_napi::get(convertToNapiValue(fake_napi::kEnv, array));
  ASSERT_TRUE(written.isArray);
  ASSERT_EQ(written.elements.size(), 3u);
  // Element i holds 1.0 + i, e.g. index 2 holds 3.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fake_napi::get(written.elements[i]).number, 1.0 + i);
}

TEST_F(ArrayWriteTest, FailuresGiveUndefinedUnreported) {
  struct Case {
    const char* call;
    int defineCalls;
  };
  for (const Case c : {Case{"napi_create_array_with_length", 0}, Case{"napi_define_properties", 1}}) {
    // Reset per case, so the previous case's failure and counts do not carry over.
    fake_napi::reset();
    ozmi_stub::Reset();
    fake_napi::failures[c.call] = napi_generic_failure;
    EXPECT_EQ(fake_napi::get(convertToNapiValue(fake_napi::kEnv, array)).type, napi_undefined) << c.call;
    // A failed array creation makes no define call. A failed define counts its single call, which
    // shows all three elements are written by one napi_define_properties call.
    EXPECT_EQ(fake_napi::calls["napi_define_properties"], c.defineCalls) << c.call;
    EXPECT_TRUE(bridge_test::bridgeLines().empty()) << c.call;
  }
}

}  // namespace
