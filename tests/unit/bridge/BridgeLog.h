// The bridge's log records in the stand-in framework library, as "LEVEL\tmessage".
#pragma once

#include <string>
#include <vector>

#include "ozmi_stub/control.h"

namespace bridge_test {

inline std::vector<std::string> bridgeLines() {
  std::vector<std::string> lines;
  for (const auto& record : ozmi_stub::LogRecords()) {
    if (record.logger != "root.VantorScript.TurboModule") continue;
    static const char* const kLevels[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    lines.push_back(std::string(kLevels[static_cast<int>(record.level)]) + "\t" + record.message);
  }
  return lines;
}

}  // namespace bridge_test
