// Expected log lines of the client's operations, written out from their formats.
#pragma once

#include <string>
#include <vector>

namespace client_test {

using ExpectedLines = std::vector<std::string>;

// "LEVEL\t[QuorClientConnControl]text".
inline std::string ClientLine(const char* level, const std::string& text) {
  return std::string(level) + "\t[QuorClientConnControl]" + text;
}

// The lineage of the service's error `name` ("Busy").
inline std::string ServiceLineage(const std::string& name) {
  return "com.tarsil.vantor.connectivity_controller." + name + ",com.tarsil.vantor.connectivity_controller.ConnectivityError";
}

// What a framework error says: "[lineage]: message".
inline std::string What(const std::string& lineage, const std::string& message) {
  return "[" + lineage + "]: " + message;
}

// The translation of an error: the service table's line when serviceStatus is not 0 (a
// service error), then the framework table's when that gave 1 or for a framework error.
inline ExpectedLines TranslationLines(const std::string& lineage, const std::string& message, int serviceStatus,
                                      int status) {
  ExpectedLines lines;
  if (serviceStatus != 0) {
    lines.push_back(ClientLine("ERROR", "translateConnectivityError: Connectivity exception caught, error message:" +
                                            What(lineage, message) + " error type:" + lineage +
                                            " return status:" + std::to_string(serviceStatus)));
    if (serviceStatus != 1) return lines;
  }
  lines.push_back(ClientLine("ERROR", "translateBaseError: Base exception caught, error message:" +
                                          What(lineage, message) + " error type:" + lineage +
                                          " return status:" + std::to_string(status)));
  return lines;
}

// "<function>: failed, <what>", then the translation of a service error `name` that the
// service table gives `status` (not 1).
inline ExpectedLines ServiceFailureLines(const std::string& function, const std::string& name,
                                         const std::string& message, int status) {
  ExpectedLines lines = {ClientLine("ERROR", function + ": failed, " + What(ServiceLineage(name), message))};
  for (std::string& line : TranslationLines(ServiceLineage(name), message, status, status)) lines.push_back(line);
  return lines;
}

// The lineage of the framework's NullPointerError.
inline constexpr char kNullPointer[] = "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError";

// An operation meeting a client that is not initialised, up to its translation line: the line
// of the accessor that found nothing ("getConnController: connectivity controller not
// initialized"), the operation's failure line (`failure` followed by the error's text),
// `cleanUp` (the lines between the failure line and the translation), the translation to 1.
inline ExpectedLines UninitialisedLines(const std::string& accessor, const std::string& message,
                                        const std::string& failure, const ExpectedLines& cleanUp) {
  ExpectedLines lines = {ClientLine("ERROR", accessor + ": " + message),
                         ClientLine("ERROR", failure + What(kNullPointer, message))};
  lines.insert(lines.end(), cleanUp.begin(), cleanUp.end());
  for (std::string& line : TranslationLines(kNullPointer, message, 0, 1)) lines.push_back(line);
  return lines;
}

// An operation of a client that was never initialised, up to its translation line;
// `cleanUp`: lines between the failure line and the translation.
inline ExpectedLines NotInitializedLines(const std::string& function, const ExpectedLines& cleanUp = {}) {
  return UninitialisedLines("getConnController", "connectivity controller not initialized", function + ": failed, ",
                            cleanUp);
}

}  // namespace client_test
