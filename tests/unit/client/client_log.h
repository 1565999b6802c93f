// The program's log lines as the framework stand-in recorded them under the bridge's
// logger, each "LEVEL\t[Tag]function: text".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ozmi_stub/control.h"

namespace client_test {

// Where the log stands now: Lines(mark) gives what was written after it.
inline size_t LogMark() { return ozmi_stub::LogRecords().size(); }

inline std::vector<std::string> Lines(size_t from = 0) {
  static const char* const kLevels[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
  const std::vector<ozmi_stub::LogRecord> records = ozmi_stub::LogRecords();
  std::vector<std::string> lines;
  for (size_t i = from; i < records.size(); ++i) {
    if (records[i].logger != "root.VantorScript.TurboModule") continue;
    lines.push_back(std::string(kLevels[static_cast<int>(records[i].level)]) + "\t" +
                    records[i].message);
  }
  return lines;
}

// Lines at INFO level and above.
inline std::vector<std::string> LinesFromInfo(size_t from = 0) {
  std::vector<std::string> lines;
  for (std::string& line : Lines(from)) {
    if (!line.starts_with("DEBUG\t")) lines.push_back(std::move(line));
  }
  return lines;
}

// Lines whose text (after the level) starts with prefix, e.g. "[QuorClientConnControl]initialize:".
inline std::vector<std::string> LinesOf(std::string_view prefix, size_t from = 0) {
  std::vector<std::string> lines;
  for (std::string& line : Lines(from)) {
    const std::string_view text = std::string_view(line).substr(line.find('\t') + 1);
    if (text.starts_with(prefix)) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace client_test
