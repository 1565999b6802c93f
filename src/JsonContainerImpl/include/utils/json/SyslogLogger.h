#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace utils::json {

// Levels of the container's logger; the value is what syslogMessage takes.
enum class SyslogLevel : int {
    DEBUG = 0,
    INFO = 1,
    WARN = 2,
    ERROR = 3,
};

// Name of a level as written into a line; "UNKNOWN" for any other value.
std::string levelToString(int level);

// Local time as "%c" text. Empty when the text does not fit in 100 bytes;
// no value when the time cannot be converted to local time.
std::optional<std::string> syslogTimeText(std::time_t now);

// One line: "<time>:<tag>:<level>:<message>\n", or "Unknown time:<tag>:..." for an
// empty time text.
std::string syslogLine(const std::string& timeText, int level, const std::string& message,
                       const std::string& tag);

// Writes one line to the system log (facility local0). Levels above ERROR are
// written at error priority; levels below DEBUG are dropped. Any thread may call it.
void syslogMessage(int level, const std::string& message, const std::string& tag);

// syslogMessage at level ERROR.
void syslogError(const std::string& message, const std::string& tag);

// Receives every line as (priority | LOG_LOCAL0, "%s", line). The default is ::syslog.
using SyslogWriter = void (*)(int priority, const char* format, ...);

// Replaces the writer and returns the previous one; nullptr restores ::syslog.
SyslogWriter setSyslogWriter(SyslogWriter writer);

} // namespace utils::json
