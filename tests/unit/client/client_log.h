// The program's log lines as the framework stand-in recorded them under the bridge's
// logger, each "LEVEL\t[Tag]function: text".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../bridge/BridgeLog.h"

namespace client_test {

inline std::vector<std::string> Lines() { return bridge_test::bridgeLines(); }

// Lines at INFO level and above.
inline std::vector<std::string> LinesFromInfo() {
  std::vector<std::string> lines;
  for (std::string& line : Lines()) {
    if (!line.starts_with("DEBUG\t")) lines.push_back(std::move(line));
  }
  return lines;
}

// Lines whose text (after the level) starts with prefix, e.g. "[QuorClientConnControl]initialize:".
inline std::vector<std::string> LinesOf(std::string_view prefix) {
  std::vector<std::string> lines;
  for (std::string& line : Lines()) {
    const std::string_view text = std::string_view(line).substr(line.find('\t') + 1);
    if (text.starts_with(prefix)) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace client_test
