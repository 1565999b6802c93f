/*
 * Exercises the framework logger wrapper against the stub. LogText and LogMessage send text
 * through a named CxxLogger, which gets its child logger from the framework on first use and keeps
 * it. The stub records each message with its logger name, level and associated error. The tests
 * cover UTF-8 repair, a single buffer growth for a repaired message, level filtering, and
 * framework failures that are swallowed. They also check that racing first uses keep one child,
 * that valid text is passed without a copy, and that a fatal message ends the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ozmi/detail/encoding-inl.h"
#include "ozmi/detail/ozmi_base-impl.h"  // with the log header: one ArrayView for both
#include "ozmi/log-inl.h"
#include "stub_fixture.h"

namespace {

using ozmi::CxxLogger;
using ozmi::LogLevel;
using ozmi::LogText;

class LogTest : public StubTest {
 protected:
  // The named logger keeps its child for the rest of the process; a test's own logger
  // gives it back so the stand-in reports nothing alive.
  void TearDown() override {
    // Adopting the cached child hands back the reference the logger keeps, so the stub reports
    // nothing alive. The flag skips this when no test touched logger(), so teardown does not
    // create a child just to release it.
    if (logger_ready_) ozmi::BasePtr<ozmi::ILogger>::Adopt(logger_.GetLogger().get());
    StubTest::TearDown();
  }
  // Marks the logger as used, so TearDown returns its child.
  const CxxLogger<void>& logger() {
    logger_ready_ = true;
    return logger_;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& r : ozmi_stub::LogRecords()) out.push_back(r.message);
    return out;
  }

 private:
  CxxLogger<void> logger_{"Test.Tag"};
  bool logger_ready_ = false;
};

TEST_F(LogTest, InvalidUtf8IsRepairedAndValidTextKept) {
  // R is what each invalid sequence turns into.
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  // Each invalid sequence, whatever its length, becomes one R, and scanning resumes at the byte
  // that broke it, so "\xC3\x28" gives R + "(". Well-formed multi-byte text passes unchanged.
  const Case cases[] = {
      {"abc", "abc"},
      {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC3\x28", R + "("},
      {"\x80", R},
      {"\xFF", R},
      {"\xC0\x80", R},
      {"\xE0\x80\xAF", R},
      {"\xED\xA0\x80", R},
      {"\x61\x62\xE2\x82", "ab" + R},
      {"\xF4\x90\x80\x80", R},
      {"\xF5\x80\x80\x80", R},
      {"\xF0\x61\x62", R + "ab"},
      {"\xE2\x28\xA1", R + "(" + R},
      {"\xF0\x9F\x98", R},
      {"x\xC3", "x" + R},
  };
  for (const Case& c : cases) {
    // Reset per case, so Messages() holds only this case's single record.
    ozmi_stub::Reset();
    LogText(logger(), LogLevel::INFO, c.in);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.out);
  }
  const auto records = ozmi_stub::LogRecords();
  // Only the last case's record is left. It shows the name reaching the stub with a "root." prefix
  // and the level unchanged.
  EXPECT_EQ(records[0].logger, "root.Test.Tag");
  EXPECT_EQ(records[0].level, LogLevel::INFO);
}

TEST_F(LogTest, ARepairedMessageIsSizedOnceAndGrowsOnce) {
  // The child is fetched before Reset, so only the calls LogText makes are counted below.
  logger().GetLogger();
  ozmi_stub::Reset();
  std::string text(160000, 'a');
  // One bad byte in the middle makes the repaired text 160000 - 1 + 3 = 160002 bytes. The single
  // capacity change to exactly that size shows the length is worked out before the buffer grows.
  text[80000] = '\xFF';
  LogText(logger(), LogLevel::INFO, text);
  const std::string repaired = text.substr(0, 80000) + "\xEF\xBF\xBD" + text.substr(80001);
  EXPECT_EQ(Messages(), std::vector<std::string>{repaired});
  const auto calls = ozmi_stub::CapacityChangeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].schemaWord, 0x380001u);
  EXPECT_EQ(calls[0].newCapacity, 160002u);
  EXPECT_FALSE(calls[0].hasRequest);
}

TEST_F(LogTest, ADisabledLevelWritesNothing) {
  // With WARNING as the minimum, INFO is dropped and ERROR passes.
  ozmi_stub::SetMinimumLogLevel(LogLevel::WARNING);
  LogText(logger(), LogLevel::INFO, "quiet");
  LogText(logger(), LogLevel::ERROR, "loud");
  EXPECT_EQ(Messages(), std::vector<std::string>{"loud"});
}

TEST_F(LogTest, TheAssociatedErrorGoesWithItsMessageOnly) {
  // The stub error starts with one reference owned by the test, given back by the Adopt at the
  // end.
  void* error = ozmi_stub::MakeErrorObject("com.tarsil.ozmi.IoError", "disk");
  {
    ozmi::LogMessage<void> message = logger().Log(LogLevel::WARNING);
    // The view passes the error without a reference. The message is sent by the end of this scope,
    // with the error attached.
    message.GetStream(ozmi::View<ozmi::IError>::Adopt(static_cast<ozmi::IError*>(error))) << "with";
  }
  LogText(logger(), LogLevel::WARNING, "without");
  const auto records = ozmi_stub::LogRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "with");
  EXPECT_TRUE(records[0].hasAssociatedError);
  EXPECT_EQ(records[1].message, "without");
  EXPECT_FALSE(records[1].hasAssociatedError);
  ozmi::BasePtr<ozmi::IError>::Adopt(static_cast<ozmi::IError*>(error));
}

TEST_F(LogTest, LongMessagesGrowTheBufferAndKeepEveryByte) {
  std::string text;
  // A 1000-character repeating alphabet; each prefix length must come through byte for byte.
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
  for (size_t n : {size_t{64}, size_t{65}, size_t{1000}}) {
    ozmi_stub::Reset();
    LogText(logger(), LogLevel::DEBUG, std::string_view(text).substr(0, n));
    EXPECT_EQ(Messages(), std::vector<std::string>{text.substr(0, n)});
  }
  // A Stream with no logger shows the same growth directly in its own buffer.
  ozmi::LogMessage<void>::Stream stream;
  stream << std::string(65, 'z');
  const ozmi::ArrayView<const char> av = stream.buffer().GetAv();
  EXPECT_EQ(std::string(av.data(), av.size()), std::string(65, 'z'));
}

TEST_F(LogTest, FrameworkFailuresWhileLoggingStayInside) {
  using ozmi_stub::Op;
  // Each framework call on the logging path fails once in turn. The failed message is lost without
  // an exception reaching the caller. The next message goes through, so the failure is not
  // remembered.
  for (Op op : {Op::kLoggerGetChild, Op::kLoggerIsEnabled, Op::kLoggerLog, Op::kProcessQuery}) {
    ozmi_stub::Reset();
    // A fresh logger per case, so its child lookup runs again after Reset.
    CxxLogger<void> fresh("Fresh");
    ozmi_stub::FailNext(op, 1, "com.tarsil.ozmi.IoError", "down");
    LogText(fresh, LogLevel::ERROR, "lost");
    EXPECT_TRUE(Messages().empty());
    LogText(fresh, LogLevel::ERROR, "kept");
    EXPECT_EQ(Messages(), std::vector<std::string>{"kept"});
    // Returns the child this logger cached, as TearDown does for the fixture's logger.
    ozmi::BasePtr<ozmi::ILogger>::Adopt(fresh.GetLogger().get());
  }
}

TEST_F(LogTest, RacingFirstMessagesLeaveOneCachedChild) {
  // The stub holds GetChild until two callers are inside, so both threads create a child. The
  // logger keeps one and releases the other: two created, one alive, both threads seeing the same
  // pointer.
  ozmi_stub::HoldGetChild(2);
  void* seen[2] = {};
  const CxxLogger<void>& shared = logger();
  std::thread a([&] { seen[0] = shared.GetLogger().get(); });
  std::thread b([&] { seen[1] = shared.GetLogger().get(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(ozmi_stub::ChildLoggersCreated(), 2u);
  EXPECT_EQ(ozmi_stub::ChildLoggersAlive(), 1u);
}

// A logger face that notes where the text it is given lives.
struct ProbeLogger {
  // Sits where the framework expects the vtable pointer, so a ProbeLogger passes as a logger face.
  const void* const* vtable;
  const char* lastData = nullptr;
  std::string lastText;
};

// Keeps the data pointer, to compare with the stream's own buffer, and a copy of the text.
ozmi::abi::AbiError ProbeLog(void* self, LogLevel, const char* data, size_t size, void*) {
  auto* p = static_cast<ProbeLogger*>(self);
  p->lastData = data;
  p->lastText.assign(data, size);
  return nullptr;
}
void ProbeNoop(void*) {}
// Reports every level enabled, with no error.
ozmi::abi::AbiResult ProbeEnabled(void*, LogLevel) { return {1, nullptr}; }

TEST_F(LogTest, ValidTextReachesTheLoggerWithoutACopy) {
  static constexpr ozmi::abi::slot::AddRef* kAddRef = &ProbeNoop;
  static constexpr ozmi::abi::slot::LoggerLog* kLog = &ProbeLog;
  static constexpr ozmi::abi::slot::LoggerIsEnabled* kEnabled = &ProbeEnabled;
  // Both counting slots are no-ops because the probe lives on the stack and is never freed; the
  // third slot is left empty.
  static const void* const table[] = {reinterpret_cast<const void*>(kAddRef),
                                      reinterpret_cast<const void*>(kAddRef), nullptr,
                                      reinterpret_cast<const void*>(kLog),
                                      reinterpret_cast<const void*>(kEnabled)};
  ProbeLogger probe{table, nullptr, {}};
  // A View adopts without taking a reference.
  const auto view = ozmi::View<ozmi::ILogger>::Adopt(reinterpret_cast<ozmi::ILogger*>(&probe));
  const char* buffer = nullptr;
  {
    ozmi::LogMessage<void> message(view, LogLevel::INFO);
    ASSERT_TRUE(message.IsEnabled());
    auto& stream = static_cast<ozmi::LogMessage<void>::Stream&>(message.GetStream());
    stream << "valid text";
    // The buffer pointer is read while the message is alive; the message is sent when this scope
    // ends.
    buffer = stream.buffer().GetAv().data();
  }
  // The logger received the stream's own buffer, not a copy.
  EXPECT_EQ(probe.lastData, buffer);
  EXPECT_EQ(probe.lastText, "valid text");
  {
    ozmi::LogMessage<void> message(view, LogLevel::INFO);
    // An invalid byte forces a repaired copy. The next case adds a byte after the bad one, so both
    // a trailing and an inner bad byte are checked.
    message.GetStream() << "bad \xFF";
  }
  EXPECT_EQ(probe.lastText, "bad \xEF\xBF\xBD");
  {
    ozmi::LogMessage<void> message(view, LogLevel::INFO);
    message.GetStream() << "bad \xFF!";
  }
  EXPECT_EQ(probe.lastText, "bad \xEF\xBF\xBD!");
}

using LogDeathTest = LogTest;

TEST_F(LogDeathTest, AFatalMessageEndsTheProcess) {
  // The threadsafe style runs each death statement in a freshly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(LogText(logger(), LogLevel::FATAL, "the end"), "");
  // Even when the enabled check fails, a FATAL message still ends the process.
  ozmi_stub::SetMinimumLogLevel(LogLevel::FATAL);
  ozmi_stub::FailNext(ozmi_stub::Op::kLoggerIsEnabled, 1, "com.tarsil.ozmi.IoError", "down");
  EXPECT_DEATH(LogText(logger(), LogLevel::FATAL, "even so"), "");
}

}  // namespace
