/*
 * Formats each log record as one tab-separated line and appends it to the file named by
 * OZMI_STUB_LOG_FILE. The file is opened and closed for every record.
 */
#include "log_file.h"

#include <cstdio>
#include <cstdlib>

namespace ozmi_stand_in {

using ozmi::abi::LogLevel;

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::DEBUG:
      return "DEBUG";
    case LogLevel::INFO:
      return "INFO";
    case LogLevel::WARNING:
      return "WARNING";
    case LogLevel::ERROR:
      return "ERROR";
    case LogLevel::FATAL:
      return "FATAL";
  }
  // Reached only for a value outside the five levels.
  return "?";
}

std::string LogLine(std::string_view logger, LogLevel level, std::string_view message) {
  std::string line;
  // The extra 16 bytes cover the two tabs, the longest level name and the newline; escaping can
  // still grow the line. For example, "app", WARNING and "a\nb" give "app\tWARNING\ta\\nb\n".
  line.reserve(logger.size() + message.size() + 16);
  line.append(logger).append(1, '\t').append(LevelName(level)).append(1, '\t');
  for (char c : message) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        line += c;
    }
  }
  line += '\n';
  return line;
}

bool LogFileNamed() {
  const char* path = std::getenv("OZMI_STUB_LOG_FILE");
  return path != nullptr && *path != '\0';
}

void AppendToLogFile(std::string_view logger, LogLevel level, std::string_view message) {
  // The variable is read on every call, so the file can be named, changed or unset between
  // records. If the file cannot be opened, the record is dropped after a note on stderr.
  if (!LogFileNamed()) return;
  const char* path = std::getenv("OZMI_STUB_LOG_FILE");
  std::FILE* f = std::fopen(path, "a");
  if (f == nullptr) {
    std::fprintf(stderr, "ozmi stub: cannot open log file %s\n", path);
    return;
  }
  const std::string line = LogLine(logger, level, message);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace ozmi_stand_in
