// The stand-in run with OZMI_STUB_LOG_RECORDS=0 and OZMI_STUB_CALL_RECORDS=0: it works as
// always and keeps no record of messages, capacity changes or configurator calls.
#include <cstdlib>

#include "stub_test_support.h"

namespace stub_test {
namespace {

// The stand-in reads the switches when it first records, which is after this runs.
const bool kSwitchedOff = [] {
  setenv("OZMI_STUB_LOG_RECORDS", "0", 1);
  setenv("OZMI_STUB_CALL_RECORDS", "0", 1);
  return true;
}();

using ozmi::abi::LogLevel;

class RecordingSwitchTest : public StubTest {};

TEST_F(RecordingSwitchTest, NothingIsRecordedAndEverythingStillWorks) {
  ASSERT_TRUE(kSwitchedOff);
  void* root = ozmi_stub::RootLogger();
  for (int i = 0; i < 3; ++i) {
    const std::string_view message = "kept nowhere";
    EXPECT_EQ(SlotOf<slot::LoggerLog>(root, slots::kLoggerLog)(root, LogLevel::INFO, message.data(), message.size(),
                                                                 nullptr),
              nullptr);
  }
  void* configurator = ozmi_stub::LoggerConfigurator();
  EXPECT_EQ(SlotOf<slot::SetLogLevel>(configurator, slots::kConfiguratorSetMinimumLogLevel)(configurator,
                                                                                            LogLevel::WARNING),
            nullptr);
  EXPECT_EQ(ozmi_stub::MinimumLogLevel(), LogLevel::WARNING);
  OzmiAbiArray a{};
  ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, 40, nullptr, 0)), TakeError(nullptr));
  EXPECT_EQ(OzmiArrayGetLargeCapacity(&a), 40u);
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 1u);
  OzmiArrayFinishDestroy(&a, kCharSchema);

  EXPECT_TRUE(ozmi_stub::LogRecords().empty());
  EXPECT_TRUE(ozmi_stub::CapacityChangeCalls().empty());
  EXPECT_TRUE(ozmi_stub::ConfiguratorCalls().empty());
}

}  // namespace
}  // namespace stub_test
