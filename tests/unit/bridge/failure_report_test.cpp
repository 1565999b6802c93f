/*
 * Tests the helpers that report failures around Node-API calls. statusText describes a napi_status
 * with the environment's last-error message only when that record belongs to the same status, and
 * otherwise with the status number. statusReport and checkReport build one-line reports that keep
 * only the base file name of the site. throwOnCheck and throwOnStatus log that report at ERROR and
 * throw a NapiFailure that holds just the caller's text and status, while abortOnCheck and
 * abortOnStatus end the process.
 */
#include "turbomodule/private/FailureReport.h"

#include <gtest/gtest.h>

#include "BridgeLog.h"
#include "FakeNodeApi.h"

namespace {

using namespace com::tarsil::vantor::turbomodule;

class FailureReportTest : public ::testing::Test {
 protected:
  // Both are reset so that the fake_napi call counters and the log records read through ozmi_stub
  // start empty in each test.
  void SetUp() override {
    ozmi_stub::Reset();
    fake_napi::reset();
  }
  void TearDown() override { ozmi_stub::Reset(); }
};

// Reports drop the directory, so this site prints as (Source.cpp:42).
constexpr FailureSite kSite{"/some/dir/Source.cpp", 42};

TEST_F(FailureReportTest, StatusTextFollowsTheEnvironmentsErrorRecord) {
  struct Case {
    const char* name;
    napi_env env;
    napi_status callStatus;
    bool hasRecord;
    napi_status recordStatus;
    const char* message;
    std::string expected;
  };
  // Only the first case gets the message: an env must be given, the error-info call must succeed,
  // and a record must exist, match the status being described and carry a message. Every other
  // case falls back to the number, which is 3 for napi_string_expected.
  const Case kCases[] = {
      {"record of the failed status", fake_napi::kEnv, napi_ok, true, napi_string_expected, "A string was expected",
       "A string was expected"},
      {"record of another status", fake_napi::kEnv, napi_ok, true, napi_number_expected, "A number was expected", "3"},
      {"record without a message", fake_napi::kEnv, napi_ok, true, napi_string_expected, nullptr, "3"},
      {"no record", fake_napi::kEnv, napi_ok, false, napi_ok, nullptr, "3"},
      {"the error call fails", fake_napi::kEnv, napi_invalid_arg, true, napi_string_expected, "A string was expected",
       "3"},
      {"no environment", nullptr, napi_ok, true, napi_string_expected, "A string was expected", "3"},
  };
  for (const Case& c : kCases) {
    // Counters add up across calls, so each case resets them before the check for exactly one
    // error-info query.
    fake_napi::reset();
    fake_napi::lastErrorCallStatus = c.callStatus;
    fake_napi::lastErrorHasRecord = c.hasRecord;
    fake_napi::lastError.error_code = c.recordStatus;
    fake_napi::lastError.error_message = c.message;
    EXPECT_EQ(statusText(c.env, napi_string_expected), c.expected) << c.name;
    // Without an environment the record is not read at all.
    EXPECT_EQ(fake_napi::calls["napi_get_last_error_info"], c.env == nullptr ? 0 : 1) << c.name;
  }
}

TEST_F(FailureReportTest, ReportShapes) {
  fake_napi::lastErrorHasRecord = true;
  fake_napi::lastError.error_code = napi_pending_exception;
  fake_napi::lastError.error_message = "An exception is pending";
  EXPECT_EQ(statusReport(kSite, fake_napi::kEnv, napi_pending_exception, "[Class::fn] text"),
            "(Source.cpp:42) - napi_status: An exception is pending, [Class::fn] text (failed assertion: false)");
  // Without an env the record is never read, so napi_closing shows as its number, 16.
  EXPECT_EQ(statusReport(kSite, nullptr, napi_closing, "[Class::fn] text"),
            "(Source.cpp:42) - napi_status: 16, [Class::fn] text (failed assertion: false)");
  EXPECT_EQ(checkReport(kSite, "text", "env != nullptr"), "(Source.cpp:42) - text (failed assertion: env != nullptr)");
  // An empty text still leaves both spaces around it.
  EXPECT_EQ(checkReport(FailureSite{"NoDirectory.h", 7}, "", "false"), "(NoDirectory.h:7) -  (failed assertion: false)");
}

TEST_F(FailureReportTest, ThrownReportsAreLoggedAndCarryTheirText) {
  try {
    // what() holds only the caller's text while the full report goes to the log, and a check
    // failure carries napi_ok as its status.
    throwOnCheck(kSite, "[fn] refused", "x != 0");
    FAIL() << "no exception";
  } catch (const NapiFailure& failure) {
    EXPECT_STREQ(failure.what(), "[fn] refused");
    EXPECT_EQ(failure.status(), napi_ok);
  }
  try {
    throwOnStatus(kSite, nullptr, napi_invalid_arg, "[fn] failed");
    FAIL() << "no exception";
  } catch (const NapiFailure& failure) {
    EXPECT_STREQ(failure.what(), "[fn] failed");
    EXPECT_EQ(failure.status(), napi_invalid_arg);
  }
  EXPECT_EQ(bridge_test::bridgeLines(), (std::vector<std::string>{
                                            "ERROR\t(Source.cpp:42) - [fn] refused (failed assertion: x != 0)",
                                            "ERROR\t(Source.cpp:42) - napi_status: 1, [fn] failed (failed assertion: false)",
                                        }));
}

TEST_F(FailureReportTest, FatalReportsEndTheProcess) {
  // The empty pattern accepts any output, so only the end of the process is checked.
  EXPECT_DEATH(abortOnCheck(kSite, "text", "false"), "");
  EXPECT_DEATH(abortOnStatus(kSite, nullptr, napi_generic_failure, "text"), "");
}

}  // namespace
