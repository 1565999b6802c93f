// Linked with -Wl,--wrap=syslog: the logger's default writer lands in
// __wrap_syslog below instead of the system log.
#include "utils/json/JsonContainer.h"
#include "utils/json/SyslogLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct SyslogCall {
    int priority;
    std::string format;
    std::string text;
};

std::vector<SyslogCall> g_calls;

} // namespace

// Formats the arguments into a 1024-byte buffer, so vsnprintf cuts longer text, and records the
// format as passed; each test clears g_calls before use.
extern "C" void __wrap_syslog(int priority, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_calls.push_back({priority, format, text});
}

namespace utils::json::test {
namespace {

using ::testing::EndsWith;

// A writer that drops every line, used to show that a set writer keeps calls away from syslog.
void discard(int, const char*, ...) {}

struct DefaultCase {
    std::string name;
    void (*action)();
    int priority;
    std::string lineEnd;
};

// Each action must reach syslog exactly once with format "%s", so the message's own "%s" in "d %s"
// stays literal. Level 9 is logged at LOG_ERR as UNKNOWN. Only the line end is compared, since the
// time prefix varies.
TEST(SyslogDefaultWriter, CallsSyslogWithPriorityAndPercentSFormat) {
    const DefaultCase cases[] = {
        {"debug", [] { syslogMessage(0, "d %s", "Tag"); }, LOG_DEBUG | LOG_LOCAL0,
         ":Tag:DEBUG:d %s\n"},
        {"warn", [] { syslogMessage(2, "w", "Tag"); }, LOG_WARNING | LOG_LOCAL0, ":Tag:WARN:w\n"},
        {"out of range", [] { syslogMessage(9, "u", "Tag"); }, LOG_ERR | LOG_LOCAL0,
         ":Tag:UNKNOWN:u\n"},
        {"parse error", [] { JsonContainer::parseJson("{"); }, LOG_ERR | LOG_LOCAL0,
         ":JsonContainer:ERROR:Could not parse Json: {\n"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        c.action();
        ASSERT_EQ(g_calls.size(), 1U);
        EXPECT_EQ(g_calls[0].priority, c.priority);
        EXPECT_EQ(g_calls[0].format, "%s");
        EXPECT_THAT(g_calls[0].text, EndsWith(c.lineEnd));
    }
}

TEST(SyslogDefaultWriter, NullWriterRestoresSyslog) {
    setSyslogWriter(&discard);
    g_calls.clear();
    syslogError("elsewhere", "Tag");
    EXPECT_TRUE(g_calls.empty());

    // Passing nullptr puts the default writer back, so the next line reaches syslog again.
    setSyslogWriter(nullptr);
    syslogError("back", "Tag");
    ASSERT_EQ(g_calls.size(), 1U);
    EXPECT_THAT(g_calls[0].text, EndsWith(":Tag:ERROR:back\n"));
}

} // namespace
} // namespace utils::json::test
