#pragma once

#include "utils/json/SyslogLogger.h"

#include <syslog.h>

#include <ctime>
#include <string>
#include <vector>

namespace utils::json::test {

struct LoggedLine {
    int priority;
    std::string format;
    std::string line;
};

// Routes the logger's writer into memory while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const;

    // The message of every captured line after checking the rest of it exactly:
    // "<time>:<tag>:<level>:" with the time of the call, the closing newline, the
    // priority and the "%s" format. A line that does not match comes back whole,
    // prefixed "unexpected: ".
    std::vector<std::string> messages(const std::string& tag = "JsonContainer",
                                      const std::string& level = "ERROR",
                                      int priority = LOG_ERR | LOG_LOCAL0) const;

private:
    std::time_t m_start;
    SyslogWriter m_previous;
};

} // namespace utils::json::test
