/*
 * Checks logMessage, which maps levels 0 to 3 onto DEBUG, INFO, WARNING and ERROR and writes
 * through ozmi_stub, whose records bridgeLines shows as level, tab and text. Other levels throw
 * std::out_of_range before anything is written, and ozmi_stub's minimum level filters what is
 * written. Resetting before and after each test keeps that minimum and the records from leaking
 * between tests.
 */
#include "turbomodule/Logging.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "BridgeLog.h"

namespace {

using com::tarsil::vantor::turbomodule::logMessage;

class LogMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { ozmi_stub::Reset(); }
  void TearDown() override { ozmi_stub::Reset(); }
};

TEST_F(LogMessageTest, LevelsZeroToThreeAreDebugInfoWarningError) {
  logMessage(0, "zero");
  logMessage(1, "one");
  logMessage(2, "two");
  logMessage(3, "three");
  logMessage(3, "");
  EXPECT_EQ(bridge_test::bridgeLines(),
            (std::vector<std::string>{"DEBUG\tzero", "INFO\tone", "WARNING\ttwo", "ERROR\tthree", "ERROR\t"}));
}

TEST_F(LogMessageTest, LevelsOutsideTheTableThrowAndWriteNothing) {
  for (int level : {-1, 4, 1000}) {
    EXPECT_THROW(logMessage(level, "text"), std::out_of_range) << level;
  }
  EXPECT_TRUE(bridge_test::bridgeLines().empty());
}

TEST_F(LogMessageTest, TextIsWrittenUnchanged) {
  // The explicit length 8 keeps the embedded NUL and every byte after it in the text.
  const std::string text("a\nb\0c \xC3\xA9", 8);
  logMessage(1, text);
  const auto records = ozmi_stub::LogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, text);
}

TEST_F(LogMessageTest, ALevelBelowTheMinimumWritesNothing) {
  // With WARNING as the minimum, the level 1 message is dropped.
  ozmi_stub::SetMinimumLogLevel(ozmi_stub::LogLevel::WARNING);
  logMessage(1, "info");
  logMessage(2, "warning");
  EXPECT_EQ(bridge_test::bridgeLines(), (std::vector<std::string>{"WARNING\twarning"}));
}

}  // namespace
