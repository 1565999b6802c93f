// Loggers, the logger configurator and the log file.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "stub_test_support.h"

namespace stub_test {
namespace {

using ozmi::abi::LogLevel;

AbiResult GetChild(void* logger, std::string_view suffix) {
  // Calls the get-child slot of the logger's own table; the child pointer comes back in value.
  return SlotOf<slot::StringArgObject>(logger, slots::kLoggerGetChild)(logger, suffix.data(), suffix.size());
}

// Returns the error pointer, or null on success.
void* Log(void* logger, LogLevel level, std::string_view message, void* associated = nullptr) {
  return SlotOf<slot::LoggerLog>(logger, slots::kLoggerLog)(logger, level, message.data(), message.size(),
                                                             associated);
}

AbiResult IsEnabled(void* logger, LogLevel level) {
  return SlotOf<slot::LoggerIsEnabled>(logger, slots::kLoggerIsEnabled)(logger, level);
}

// Goes through the configurator object, so the call is recorded in ConfiguratorCalls.
void* SetMinimum(LogLevel level) {
  void* c = ozmi_stub::LoggerConfigurator();
  return SlotOf<slot::SetLogLevel>(c, slots::kConfiguratorSetMinimumLogLevel)(c, level);
}

void* SetDisabled() {
  void* c = ozmi_stub::LoggerConfigurator();
  return SlotOf<slot::NoArgs>(c, slots::kConfiguratorSetDisabled)(c);
}

class LoggerTest : public StubTest {
 protected:
  // Fetched in the constructor, before SetUp resets the runtime, so the tests rely on the root
  // logger surviving Reset.
  void* root_ = ozmi_stub::RootLogger();
};

TEST_F(LoggerTest, ChildrenAreNamedAfterTheirParentsAndRecordEachMessage) {
  const size_t alive = ozmi_stub::ChildLoggersAlive();
  // The child's name joins the parent's name and the suffix with a dot.
  const AbiResult child = GetChild(root_, "VantorScript.TurboModule");
  ASSERT_EQ(child.error, nullptr);
  void* tagged = AsPointer(child.value);
  // A new child starts with the one reference the caller owns.
  EXPECT_EQ(ozmi_stub::RefCount(tagged), 1u);
  const AbiResult grandchild = GetChild(tagged, "x");
  ASSERT_EQ(grandchild.error, nullptr);
  EXPECT_EQ(ozmi_stub::ChildLoggersCreated(), 2u);
  EXPECT_EQ(ozmi_stub::ChildLoggersAlive(), alive + 2);

  void* error = ozmi_stub::MakeErrorObject("t", "m");
  // 11 bytes with an embedded NUL and non-ASCII bytes; the message is passed by length and must be
  // recorded byte for byte.
  const std::string odd("nul\0 \xc3\x28 end", 11);
  EXPECT_EQ(Log(tagged, LogLevel::INFO, "abc"), nullptr);
  EXPECT_EQ(Log(AsPointer(grandchild.value), LogLevel::FATAL, odd, error), nullptr);
  EXPECT_EQ(Log(root_, LogLevel::DEBUG, ""), nullptr);
  // Only whether an error was associated is kept, so the error can be released straight after
  // logging.
  Release(error);

  const auto records = ozmi_stub::LogRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].logger, "root.VantorScript.TurboModule");
  EXPECT_EQ(records[0].level, LogLevel::INFO);
  EXPECT_EQ(records[0].message, "abc");
  EXPECT_FALSE(records[0].hasAssociatedError);
  // Each record notes the thread that logged it.
  EXPECT_EQ(records[0].thread, std::this_thread::get_id());
  EXPECT_EQ(records[1].logger, "root.VantorScript.TurboModule.x");
  EXPECT_EQ(records[1].level, LogLevel::FATAL);
  EXPECT_EQ(records[1].message, odd);
  EXPECT_TRUE(records[1].hasAssociatedError);
  EXPECT_EQ(records[2].logger, "root");
  EXPECT_EQ(records[2].message, "");

  Release(AsPointer(grandchild.value));
  Release(tagged);
  EXPECT_EQ(ozmi_stub::ChildLoggersAlive(), alive);
  // Releasing both children brings the live count back to where it started.
  EXPECT_EQ(ozmi_stub::RefCount(tagged), 0u);
}

TEST_F(LoggerTest, IsEnabledFollowsTheConfigurator) {
  struct Step {
    const char* what;
    void* (*configure)();
    bool enabled[5];  // DEBUG .. FATAL
  };
  // Steps apply one after another; the enabled array is indexed by the level's value.
  const Step steps[] = {
      {"default", nullptr, {true, true, true, true, true}},
      {"minimum WARNING", [] { return SetMinimum(LogLevel::WARNING); }, {false, false, true, true, true}},
      {"minimum DEBUG", [] { return SetMinimum(LogLevel::DEBUG); }, {true, true, true, true, true}},
      {"disabled", [] { return SetDisabled(); }, {false, false, false, false, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.configure != nullptr) {
      EXPECT_EQ(TakeError(s.configure()), TakeError(nullptr));
    }
    for (int level = 0; level <= 4; ++level) {
      const AbiResult r = IsEnabled(root_, static_cast<LogLevel>(level));
      EXPECT_EQ(r.error, nullptr);
      // The answer is carried in the low bit of value.
      EXPECT_EQ(r.value & 1, s.enabled[level] ? 1u : 0u) << "level " << level;
    }
  }
  EXPECT_TRUE(ozmi_stub::LoggingDisabled());
  const auto calls = ozmi_stub::ConfiguratorCalls();
  // The default step calls nothing, so three calls are recorded, not four.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, ozmi_stub::ConfiguratorCall::Kind::kSetMinimumLogLevel);
  EXPECT_EQ(calls[0].level, LogLevel::WARNING);
  EXPECT_EQ(calls[1].level, LogLevel::DEBUG);
  EXPECT_EQ(calls[2].kind, ozmi_stub::ConfiguratorCall::Kind::kSetDisabled);

  // Reset turns logging back on with DEBUG as the minimum.
  ozmi_stub::Reset();
  EXPECT_FALSE(ozmi_stub::LoggingDisabled());
  EXPECT_EQ(ozmi_stub::MinimumLogLevel(), LogLevel::DEBUG);
  // Sets the level directly, without a configurator call: WARNING is now below the minimum and
  // ERROR is not.
  ozmi_stub::SetMinimumLogLevel(LogLevel::ERROR);
  EXPECT_EQ(IsEnabled(root_, LogLevel::WARNING).value, 0u);
  EXPECT_EQ(IsEnabled(root_, LogLevel::ERROR).value, 1u);
}

TEST_F(LoggerTest, BadLevelsAndInjectedFailures) {
  // Level 5, one past FATAL, is rejected as a RangeError; -1 is rejected too, and its value
  // appears in the message.
  const ErrorText badLevel{"com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError",
                           "log level out of range: 5"};
  EXPECT_EQ(TakeError(Log(root_, static_cast<LogLevel>(5), "x")), badLevel);
  EXPECT_EQ(TakeError(IsEnabled(root_, static_cast<LogLevel>(5)).error), badLevel);
  EXPECT_EQ(TakeError(SetMinimum(static_cast<LogLevel>(5))), badLevel);
  EXPECT_EQ(TakeError(Log(root_, static_cast<LogLevel>(-1), "x")).message, "log level out of range: -1");

  const ErrorText injected{"com.tarsil.ozmi.IoError", "injected"};
  // Fails just the next call of the given operation.
  const auto inject = [](ozmi_stub::Op op) { ozmi_stub::FailNext(op, 1, "com.tarsil.ozmi.IoError", "injected"); };
  inject(ozmi_stub::Op::kLoggerLog);
  EXPECT_EQ(TakeError(Log(root_, LogLevel::INFO, "lost")), injected);
  inject(ozmi_stub::Op::kLoggerIsEnabled);
  EXPECT_EQ(TakeError(IsEnabled(root_, LogLevel::INFO).error), injected);
  inject(ozmi_stub::Op::kLoggerGetChild);
  const AbiResult noChild = GetChild(root_, "c");
  EXPECT_EQ(noChild.value, 0u);
  EXPECT_EQ(TakeError(noChild.error), injected);
  inject(ozmi_stub::Op::kConfigurator);
  EXPECT_EQ(TakeError(SetMinimum(LogLevel::ERROR)), injected);

  // Failed calls leave no log record, configurator call, level change or child behind.
  EXPECT_TRUE(ozmi_stub::LogRecords().empty());
  EXPECT_TRUE(ozmi_stub::ConfiguratorCalls().empty());
  EXPECT_EQ(ozmi_stub::MinimumLogLevel(), LogLevel::DEBUG);
  EXPECT_EQ(ozmi_stub::ChildLoggersCreated(), 0u);
}

TEST_F(LoggerTest, LogFileGetsOneEscapedLinePerRecord) {
  // The process id keeps the file apart from other test processes; any leftover from an earlier
  // run is removed first.
  const std::string path = ::testing::TempDir() + "ozmi_stub_log_" + std::to_string(::getpid()) + ".txt";
  std::remove(path.c_str());
  ASSERT_EQ(::setenv("OZMI_STUB_LOG_FILE", path.c_str(), 1), 0);
  const AbiResult child = GetChild(root_, "Tag");
  EXPECT_EQ(Log(AsPointer(child.value), LogLevel::WARNING, "two\nlines\r and a \\ backslash\tand tab"), nullptr);
  EXPECT_EQ(Log(root_, LogLevel::ERROR, "plain"), nullptr);
  ::unsetenv("OZMI_STUB_LOG_FILE");
  EXPECT_EQ(Log(root_, LogLevel::INFO, "not in the file"), nullptr);
  Release(AsPointer(child.value));

  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // One line per record: logger, level and message separated by tabs; newline, carriage return and
  // backslash are escaped, while a tab inside the message stays raw.
  EXPECT_EQ(content.str(),
            "root.Tag\tWARNING\ttwo\\nlines\\r and a \\\\ backslash\tand tab\n"
            "root\tERROR\tplain\n");
  std::remove(path.c_str());
}

TEST_F(LoggerTest, HeldGetChildLetsNoThreadGoBeforeAllArrive) {
  // GetChild callers wait until two have arrived.
  ozmi_stub::HoldGetChild(2);
  std::atomic<int> returned{0};
  void* children[2] = {};
  const auto fetch = [&](int i) {
    const AbiResult r = GetChild(root_, "VantorScript.TurboModule");
    children[i] = AsPointer(r.value);
    returned.fetch_add(1);
  };
  std::thread first(fetch, 0);
  // Gives the first thread 100 ms to finish; if it returns alone, the hold did not work.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(returned.load(), 0) << "the first thread went on alone";
  std::thread second(fetch, 1);
  first.join();
  second.join();
  EXPECT_EQ(returned.load(), 2);
  ASSERT_NE(children[0], nullptr);
  ASSERT_NE(children[1], nullptr);
  EXPECT_NE(children[0], children[1]) << "each call makes a new child";
  EXPECT_EQ(ozmi_stub::ChildLoggersCreated(), 2u);

  // The hold covered only those two calls, so this one returns at once.
  const AbiResult third = GetChild(root_, "after");  // the hold is over
  EXPECT_NE(third.value, 0u);
  Release(AsPointer(third.value));
  Release(children[0]);
  Release(children[1]);
}

}  // namespace
}  // namespace stub_test
