/*
 * Decides once per process, from two environment variables, whether log records and call records
 * are kept. Function statics cache both answers, so later environment changes have no effect.
 */
#include "recording.h"

#include <cstdlib>
#include <string_view>

namespace ozmi_stand_in {
namespace {

// Unset counts as on; only exactly "0" turns it off, so "false" leaves it on.
bool SwitchedOn(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr || std::string_view(value) != "0";
}

}  // namespace

bool KeepLogRecords() {
  static const bool keep = SwitchedOn("OZMI_STUB_LOG_RECORDS");
  return keep;
}

bool KeepCallRecords() {
  static const bool keep = SwitchedOn("OZMI_STUB_CALL_RECORDS");
  return keep;
}

}  // namespace ozmi_stand_in
