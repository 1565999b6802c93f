// Contract checks end the process with one line on stderr: "<source>: assertion failed:
// <condition>". Each case breaks one contract on purpose.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ozmi/detail/array-impl.h"
#include "ozmi/detail/encoding-inl.h"
#include "ozmi/detail/error_throw.h"
#include "ozmi/detail/int_cast-inl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/log-inl.h"
#include "ozmi_stub/control.h"

namespace {

using CharArray = ozmi::detail::BaseArray<char, ozmi::detail::ArrayPolicyZ>;

// Reaches the hole opening of insertions directly.
struct HoleOpener : CharArray {
  using CharArray::OpenHole;
};

// Reaches the growth step of a message's buffer directly.
struct MessageBuffer : ozmi::LogMessage<void>::Stream::Buffer {
  using Buffer::overflow;
};

// Wraps the stub's root logger in a View, for the cases that need a valid logger and must fail on
// a later check.
ozmi::View<ozmi::ILogger> RootLogger() {
  return ozmi::View<ozmi::ILogger>::Adopt(static_cast<ozmi::ILogger*>(ozmi_stub::RootLogger()));
}

// The line as an extended regular expression that matches it as a whole line.
std::string WholeLine(const std::string& line) {
  // The pattern starts at the text's start or after a newline and must end with a newline, so only
  // the whole stderr line matches, not a longer line that contains it.
  std::string re = "(^|\n)";
  for (char c : line) {
    // Each extended-regex metacharacter is escaped, so "this->cbegin() <= first" becomes
    // "this->cbegin\(\) <= first".
    if (std::string_view(".[]{}()*+?^$|\\").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re + "\n";
}

// Pairs the exact stderr line with a call that breaks one contract.
struct Case {
  const char* line;
  std::function<void()> breach;
};

TEST(AssertionDeathTest, EachBrokenContractNamesItsSourceAndCondition) {
  // The threadsafe style runs each death in a freshly started copy of the test binary instead of a
  // plain fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"ozmi/detail/array-impl: assertion failed: final_hole_size <= initial_hole_size",
       [] {
         HoleOpener a;
         // The callback reports a final hole of 2 when only 1 was asked for, breaking the rule
         // checked in array-impl.
         a.OpenHole(0, 1, [](char*) { return size_t{2}; });
       }},
      {"ozmi/detail/array-impl: assertion failed: this->cbegin() <= first",
       [] {
         CharArray a;
         // The range starts one before begin.
         a.erase(a.cbegin() - 1, a.cbegin());
       }},
      {"ozmi/detail/array-impl: assertion failed: first <= last",
       [] {
         CharArray a;
         const char text[] = "ab";
         a.insert(a.cend(), text, text + 2);
         // The range runs backward, from index 1 to index 0.
         a.erase(a.cbegin() + 1, a.cbegin());
       }},
      {"ozmi/detail/array-impl: assertion failed: last <= this->cend()",
       [] {
         CharArray a;
         // The range ends one past end.
         a.erase(a.cbegin(), a.cend() + 1);
       }},
      {"ozmi/detail/array-impl: assertion failed: schema.elsz >= 1",
       [] { ozmi::detail::ArrayTe<void>::SmallCapacityRaw(ozmi::abi::SchemaFromWord(0x380000)); }},
      {"ozmi/detail/int_cast-inl: assertion failed: ret",
       [] { ozmi::detail::IntCastAssume<unsigned char>(256u); }},
      {"ozmi/detail/encoding-inl: assertion failed: end >= begin",
       [] {
         const char text[] = "ab";
         ozmi::detail::ReplaceInvalidUtf8(
             text + 1, text, [](ozmi::StringView, bool) { return false; }, ozmi::StringView("?"));
       }},
      {"ozmi/detail/error_throw-impl: assertion failed: error",
       [] { ozmi::detail::ThrowErrorAsException(static_cast<ozmi::IError*>(nullptr)); }},
      {"ozmi/detail/ptr-impl: assertion failed: *this",
       [] { ozmi::BasePtr<ozmi::IStandard>().TryQueryInterface<ozmi::ILogger>(); }},
      {"ozmi/log-inl: assertion failed: this->logger",
       [] { ozmi::LogMessage<void> message(ozmi::View<ozmi::ILogger>(), ozmi::LogLevel::INFO); }},
      {"ozmi/log-inl: assertion failed: !this->stream",
       [] {
         ozmi::LogMessage<void> message(RootLogger(), ozmi::LogLevel::INFO);
         message.GetStream();
         // The second GetStream fails the check that no stream has been taken yet.
         message.GetStream();
       }},
      {"ozmi/log-inl: assertion failed: this->pptr() == nullptr || this->pptr() == this->epptr()",
       [] {
         MessageBuffer buffer;
         buffer.overflow('x');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The output must match the whole line for this case, not only part of it.
    EXPECT_DEATH(c.breach(), WholeLine(c.line));
  }
}

}  // namespace
