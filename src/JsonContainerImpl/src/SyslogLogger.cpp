/*
 * Formats and writes log lines. syslogMessage drops levels below the minimum, stamps the local
 * time and builds "time:tag:LEVEL:message". It then hands the line to the current writer at the
 * level's syslog priority under facility LOCAL0. The writer is an atomic function pointer, so
 * setSyslogWriter can swap it while other threads log.
 */
#include "utils/json/SyslogLogger.h"

#include <syslog.h>

#include <array>
#include <atomic>

namespace utils::json {

namespace {

constexpr int kMinimumLevel = static_cast<int>(SyslogLevel::DEBUG);

struct LevelEntry {
    const char* name;
    int priority;
};

constexpr std::array<LevelEntry, 4> kLevels{{
    {"DEBUG", LOG_DEBUG},
    {"INFO", LOG_INFO},
    {"WARN", LOG_WARNING},
    {"ERROR", LOG_ERR},
}};

bool isKnownLevel(int level) {
    // Level values index kLevels directly, from 0 for DEBUG to 3 for ERROR.
    return level >= 0 && static_cast<std::size_t>(level) < kLevels.size();
}

// A level outside the table is written at error priority.
int priorityOf(int level) {
    return isKnownLevel(level) ? kLevels[static_cast<std::size_t>(level)].priority : LOG_ERR;
}

std::atomic<SyslogWriter> g_writer{&::syslog};

} // namespace

std::string levelToString(int level) {
    return isKnownLevel(level) ? kLevels[static_cast<std::size_t>(level)].name : "UNKNOWN";
}

std::optional<std::string> syslogTimeText(std::time_t now) {
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        // A time that cannot be converted drops the whole message.
        return std::nullopt;
    }
    std::array<char, 100> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), "%c", &local);
    // strftime returns 0 when the text does not fit, which gives an empty string and so "Unknown
    // time" in the line.
    return std::string(buffer.data(), length);
}

std::string syslogLine(const std::string& timeText, int level, const std::string& message,
                       const std::string& tag) {
    std::string line = timeText.empty() ? std::string("Unknown time") : timeText;
    line += ':';
    line += tag;
    line += ':';
    line += levelToString(level);
    line += ':';
    line += message;
    line += '\n';
    return line;
}

void syslogMessage(int level, const std::string& message, const std::string& tag) {
    if (level < kMinimumLevel) {
        return;
    }
    const std::optional<std::string> timeText = syslogTimeText(std::time(nullptr));
    if (!timeText) {
        return;
    }
    const std::string line = syslogLine(*timeText, level, message, tag);
    // The line goes through "%s", so percent signs in the message are printed as they are.
    g_writer.load()(priorityOf(level) | LOG_LOCAL0, "%s", line.c_str());
}

void syslogError(const std::string& message, const std::string& tag) {
    syslogMessage(static_cast<int>(SyslogLevel::ERROR), message, tag);
}

SyslogWriter setSyslogWriter(SyslogWriter writer) {
    // Null restores ::syslog; the previous writer is returned.
    return g_writer.exchange(writer != nullptr ? writer : &::syslog);
}

} // namespace utils::json
