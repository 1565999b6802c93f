// Expected lines of the client's own logger (tag "QuorClientConnControl"), as client_log.h
// reads them: "LEVEL\t[QuorClientConnControl]function: text".
#pragma once

#include <string>
#include <vector>

namespace client_test {

inline std::string ClientLine(const char* level, const std::string& text) {
  return std::string(level) + "\t[QuorClientConnControl]" + text;
}

// The translation lines of an error of this lineage and message that the service table gives
// `serviceStatus` (0: a framework error, which only the framework table sees).
inline std::vector<std::string> TranslationLines(const std::string& lineage, const std::string& message,
                                                 int serviceStatus, int status) {
  const std::string what = "[" + lineage + "]: " + message;
  std::vector<std::string> lines;
  if (serviceStatus != 0) {
    lines.push_back(ClientLine("ERROR", "translateConnectivityError: Connectivity exception caught, error message:" +
                                            what + " error type:" + lineage +
                                            " return status:" + std::to_string(serviceStatus)));
    if (serviceStatus != 1) return lines;
  }
  lines.push_back(ClientLine("ERROR", "translateBaseError: Base exception caught, error message:" + what +
                                          " error type:" + lineage + " return status:" + std::to_string(status)));
  return lines;
}

}  // namespace client_test
