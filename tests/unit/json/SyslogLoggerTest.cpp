/*
 * Tests the logger's parts one by one: level names, the layout of a line, the time text, and the
 * priority each level is sent with. Tests that send messages do it inside a LogCapture. Its
 * messages() checks the time, tag, level, priority and format of each captured line and returns
 * only the message.
 */
#include "LogCapture.h"

#include "utils/json/SyslogLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <syslog.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace utils::json::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only levels 0 to 3 have names; every other value, negative or extreme, maps to UNKNOWN.
TEST(SyslogLogger, LevelNames) {
    const std::pair<int, std::string> cases[] = {
        {0, "DEBUG"},   {1, "INFO"},     {2, "WARN"},          {3, "ERROR"},
        {4, "UNKNOWN"}, {-1, "UNKNOWN"}, {INT_MAX, "UNKNOWN"}, {INT_MIN, "UNKNOWN"},
    };
    for (const auto& [level, name] : cases) {
        EXPECT_EQ(levelToString(level), name) << level;
    }
}

struct LineCase {
    std::string timeText;
    int level;
    std::string message;
    std::string tag;
    std::string expected;
};

// The layout is "<time>:<tag>:<level>:<message>" plus one newline, with the message copied
// verbatim. Colons, percent signs and its own newlines stay, so "one\ntwo\n" ends in two newlines.
// An empty time text becomes "Unknown time".
TEST(SyslogLogger, LineLayout) {
    const std::string time = "Thu Jan  1 00:00:00 1970";
    const LineCase cases[] = {
        {time, 3, "Could not parse Json: {", "JsonContainer",
         time + ":JsonContainer:ERROR:Could not parse Json: {\n"},
        {time, 0, "m", "T", time + ":T:DEBUG:m\n"},
        {time, 1, "", "", time + "::INFO:\n"},
        {time, 2, "a:b", "T", time + ":T:WARN:a:b\n"},
        {time, 7, "m", "T", time + ":T:UNKNOWN:m\n"},
        {time, 3, "100% %s %n", "T", time + ":T:ERROR:100% %s %n\n"},
        {time, 3, "one\ntwo\n", "T", time + ":T:ERROR:one\ntwo\n\n"},
        {"", 3, "m", "JsonContainer", "Unknown time:JsonContainer:ERROR:m\n"},
        {"", 2, "m", "T", "Unknown time:T:WARN:m\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(syslogLine(c.timeText, c.level, c.message, c.tag), c.expected);
    }
}

TEST(SyslogLogger, TimeTextIsLocalTimeInTheCurrentLocale) {
    // TZ is set to UTC and tzset() rereads it, so the local time text is fixed; -1 is one second
    // before the epoch.
    ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
    tzset();
    const std::pair<std::time_t, std::string> cases[] = {
        {0, "Thu Jan  1 00:00:00 1970"},
        {1700000000, "Tue Nov 14 22:13:20 2023"},
        {-1, "Wed Dec 31 23:59:59 1969"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(syslogTimeText(time), text) << time;
    }
}

TEST(SyslogLogger, TimeThatCannotBeLocalHasNoText) {
    // The largest time_t has no broken-down local time, so no text comes back.
    EXPECT_EQ(syslogTimeText(std::numeric_limits<std::time_t>::max()), std::nullopt);
}

struct MessageCase {
    int level;
    std::string levelName;
    int priority;
};

TEST(SyslogLogger, EachLevelIsOneLineAtItsPriorityInLocal0) {
    const MessageCase cases[] = {
        {0, "DEBUG", LOG_DEBUG | LOG_LOCAL0},    {1, "INFO", LOG_INFO | LOG_LOCAL0},
        {2, "WARN", LOG_WARNING | LOG_LOCAL0},   {3, "ERROR", LOG_ERR | LOG_LOCAL0},
        {4, "UNKNOWN", LOG_ERR | LOG_LOCAL0},    {1000, "UNKNOWN", LOG_ERR | LOG_LOCAL0},
        {INT_MAX, "UNKNOWN", LOG_ERR | LOG_LOCAL0},
    };
    // Pins the default priority of messages(): LOG_ERR is 3 and LOG_LOCAL0 is 0x80.
    EXPECT_EQ(LOG_ERR | LOG_LOCAL0, 3 | 0x80);
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.level);
        // A fresh capture per case clears the shared list, so only this call's line is checked;
        // levels above 3 go out at LOG_ERR as UNKNOWN.
        const LogCapture log;
        syslogMessage(c.level, "text", "Tag");
        EXPECT_THAT(log.messages("Tag", c.levelName, c.priority), ElementsAre("text"));
    }
}

TEST(SyslogLogger, LevelsBelowDebugAreDropped) {
    // Negative levels produce no line at all, unlike levels above 3, which still log.
    for (const int level : {-1, INT_MIN}) {
        const LogCapture log;
        syslogMessage(level, "text", "Tag");
        EXPECT_THAT(log.lines(), IsEmpty()) << level;
    }
}

TEST(SyslogLogger, MessageReachesTheLogUnchanged) {
    const std::string cases[] = {
        "100% %s %n %d%%",
        "first\nsecond",
        "trailing newline\n",
        "",
    };
    for (const std::string& message : cases) {
        SCOPED_TRACE(message);
        const LogCapture log;
        // syslogError logs at ERROR, which matches the defaults of messages(). "trailing
        // newline\n" arrives with a second newline appended, and messages() strips only the last
        // one.
        syslogError(message, "JsonContainer");
        EXPECT_THAT(log.messages(), ElementsAre(message));
    }
}

// Four threads write 50 lines each. A line that came out split or mixed would fail the framing
// check and return as "unexpected: ...", matching no thread, so that thread's count would fall
// short of 50.
TEST(SyslogLogger, ConcurrentCallersWriteWholeLines) {
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    const LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                syslogError("thread " + std::to_string(t), "JsonContainer");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<int> perThread(kThreads, 0);
    for (const std::string& message : log.messages()) {
        for (int t = 0; t < kThreads; ++t) {
            // The comparison adds 1 when the message is this thread's text, else 0.
            perThread[static_cast<std::size_t>(t)] += message == "thread " + std::to_string(t);
        }
    }
    EXPECT_THAT(perThread, ElementsAre(kLines, kLines, kLines, kLines));
}

} // namespace
} // namespace utils::json::test
