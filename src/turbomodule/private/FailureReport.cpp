/*
 * Builds the one-line failure reports declared in the header and sends them to their three
 * outcomes. statusReport and checkReport both format through report, which writes the bare file
 * name and line of the site, then the status part only when a status string is passed, then the
 * message and the condition. statusText prefers the runtime's own wording for a status. Every sink
 * logs the report first and then returns, aborts or throws NapiFailure.
 */
#include "turbomodule/private/FailureReport.h"

#include <cstdlib>

#include "turbomodule/Logging.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

// Keeps what follows the last '/': "src/a/B.cpp" gives "B.cpp", and a path without a slash comes
// back whole. The view points into `path`, so `path` must outlive it.
std::string_view fileName(const char* path) {
  const std::string_view p(path);
  const size_t slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

std::string report(FailureSite site, const std::string* status, std::string_view text,
                   std::string_view condition) {
  std::string line = "(";
  line.append(fileName(site.file)).append(":").append(std::to_string(site.line)).append(") - ");
  // A null status pointer is how checkReport leaves out the "napi_status: ..., " part.
  if (status != nullptr) line.append("napi_status: ").append(*status).append(", ");
  line.append(text).append(" (failed assertion: ").append(condition).append(")");
  return line;
}

}  // namespace

std::string statusText(napi_env env, napi_status status) {
  if (env != nullptr) {
    const napi_extended_error_info* info = nullptr;
    // The last error record is used only when its code equals `status`, so a record left by a
    // different call is not reported as this one.
    if (napi_get_last_error_info(env, &info) == napi_ok && info != nullptr &&
        info->error_code == status && info->error_message != nullptr) {
      return info->error_message;
    }
  }
  return std::to_string(static_cast<int>(status));
}

std::string statusReport(FailureSite site, napi_env env, napi_status status, std::string_view text) {
  const std::string status_text = statusText(env, status);
  // A failed call has no assertion expression of its own, so the literal "false" fills the
  // condition part.
  return report(site, &status_text, text, "false");
}

std::string checkReport(FailureSite site, std::string_view text, std::string_view condition) {
  return report(site, nullptr, text, condition);
}

void logReport(const std::string& report) { logMessage(3, report); }

void abortWithReport(const std::string& report) {
  logReport(report);
  std::abort();
}

void throwWithReport(const std::string& report, std::string_view text, napi_status status) {
  logReport(report);
  throw NapiFailure(std::string(text), status);
}

}  // namespace com::tarsil::vantor::turbomodule
