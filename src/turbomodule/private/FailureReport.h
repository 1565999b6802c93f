// Failure reports of the bridge: one error line
//   "(<file>:<line>) - napi_status: <status>, <text> (failed assertion: <condition>)"
// where the status part is present only after a failed Node-API call. A site then ends
// the process, throws NapiFailure (when JavaScript input or environment teardown can cause
// the failure, so that the caller turns it into a JavaScript error or a failed future), or
// just goes on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

// Where a check stands: __FILE__ (only its last component is written) and __LINE__.
struct FailureSite {
  const char* file;
  int line;
};

#define VANTOR_FAILURE_SITE \
  ::com::tarsil::vantor::turbomodule::FailureSite { __FILE__, __LINE__ }

// A failure that has been reported; what() is the report's text without the decoration.
class NapiFailure : public std::runtime_error {
 public:
  explicit NapiFailure(const std::string& text, napi_status status = napi_ok)
      : std::runtime_error(text), status_(status) {}
  // The failed Node-API call's status; napi_ok after a failed check.
  napi_status status() const { return status_; }

 private:
  napi_status status_;
};

// The status as the runtime words it when the environment's last error record belongs to
// it, else as a decimal number. A null env always gives the number: pass null for the
// thread-safe function calls (they do not record their status in the environment) and
// off the JavaScript thread (the record is state of that thread).
std::string statusText(napi_env env, napi_status status);

std::string statusReport(FailureSite site, napi_env env, napi_status status, std::string_view text);
std::string checkReport(FailureSite site, std::string_view text, std::string_view condition);

// Writes the report at error level.
void logReport(const std::string& report);
// Writes the report and ends the process.
[[noreturn]] void abortWithReport(const std::string& report);
// Writes the report and throws NapiFailure(text, status).
[[noreturn]] void throwWithReport(const std::string& report, std::string_view text, napi_status status = napi_ok);

// The usual shapes of the three above.
[[noreturn]] inline void abortOnStatus(FailureSite site, napi_env env, napi_status status,
                                       std::string_view text) {
  abortWithReport(statusReport(site, env, status, text));
}
[[noreturn]] inline void throwOnStatus(FailureSite site, napi_env env, napi_status status,
                                       std::string_view text) {
  throwWithReport(statusReport(site, env, status, text), text, status);
}
[[noreturn]] inline void abortOnCheck(FailureSite site, std::string_view text, std::string_view condition) {
  abortWithReport(checkReport(site, text, condition));
}
[[noreturn]] inline void throwOnCheck(FailureSite site, std::string_view text, std::string_view condition) {
  throwWithReport(checkReport(site, text, condition), text);
}

}  // namespace com::tarsil::vantor::turbomodule
