/*
 * Captures the logger's output in memory. Constructing a LogCapture installs captureLine as the
 * syslog writer and keeps the previous writer, which the destructor puts back. Captured lines go
 * into one mutex-guarded list that all instances share and that each constructor clears.
 * messages() rebuilds the expected prefix for every second between construction and the call, and
 * strips it from a line that fits.
 */
#include "LogCapture.h"

#include <cstdarg>
#include <mutex>

namespace utils::json::test {

namespace {

std::mutex g_mutex;
std::vector<LoggedLine> g_lines;

// Takes only the first variadic argument, as the one string a "%s" format carries; messages()
// later checks that the format really was "%s".
void captureLine(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* line = va_arg(args, const char*);
    va_end(args);
    const std::lock_guard lock(g_mutex);
    g_lines.push_back({priority, format, line});
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LogCapture::LogCapture() : m_start(std::time(nullptr)), m_previous(setSyslogWriter(&captureLine)) {
    const std::lock_guard lock(g_mutex);
    g_lines.clear();
}

LogCapture::~LogCapture() {
    setSyslogWriter(m_previous);
}

std::vector<LoggedLine> LogCapture::lines() const {
    const std::lock_guard lock(g_mutex);
    return g_lines;
}

std::vector<std::string> LogCapture::messages(const std::string& tag, const std::string& level,
                                              int priority) const {
    const std::time_t end = std::time(nullptr);
    std::vector<std::string> result;
    for (const LoggedLine& logged : lines()) {
        std::string message = "unexpected: " + logged.line;
        const bool framed = logged.priority == priority && logged.format == "%s" &&
                            !logged.line.empty() && logged.line.back() == '\n';
        // The line's time may be any second from construction to now, so each second is tried. For
        // example, prefix "<t>:Tag:ERROR:" on "<t>:Tag:ERROR:x\n" leaves "x", with the closing
        // newline cut off.
        for (std::time_t t = m_start; framed && t <= end; ++t) {
            const std::string prefix = syslogTimeText(t).value() + ":" + tag + ":" + level + ":";
            if (startsWith(logged.line, prefix)) {
                message = logged.line.substr(prefix.size(), logged.line.size() - prefix.size() - 1);
                break;
            }
        }
        result.push_back(message);
    }
    return result;
}

} // namespace utils::json::test
