/*
 * Turns a caught framework or connectivity error into a status code by looking up its whole type
 * lineage, comma-joined, in a fixed table. Connectivity errors try their own table first and fall
 * back to the framework table when they come out as FAILURE. Any lineage that no row names gives
 * FAILURE, and each translation logs the message, the lineage and the status.
 */
#include <string>
#include <unordered_map>

#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

namespace {

// The whole lineage (IError::getTypes) of the error a caught exception wraps.
std::string lineageOf(const BaseError& error) { return error.GetError()->getTypes().str(); }

// Matches the lineage text exactly, so a lineage with extra or reordered types finds no row.
int lookUp(const std::unordered_map<std::string, int>& table, const std::string& lineage) {
  const auto found = table.find(lineage);
  return found == table.end() ? FAILURE : found->second;
}

}  // namespace

int QuorClientConnControl::translateBaseError(const BaseError& error) {
  const std::string lineage = lineageOf(error);
  // Rebuilt on each call; a NullPointerError lineage maps to FAILURE just as an unknown one does.
  const std::unordered_map<std::string, int> table = {
      {"com.tarsil.ozmi.TimeoutError", TIMEOUT},
      {"com.tarsil.ozmi.OutOfMemoryError", OUT_OF_MEMORY},
      {"com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError", FAILURE},
      {"com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError", INVALID_ARGUMENT},
      {"com.tarsil.ozmi.IoError", IO},
      {"com.tarsil.ozmi.InvalidArgumentError", INVALID_ARGUMENT},
      {"com.tarsil.ozmi.SecurityError", SECURITY},
      {"com.tarsil.ozmi.NotSupportedError", NOT_SUPPORTED},
  };
  const int status = lookUp(table, lineage);
  logger.error("%s: Base exception caught, error message:%s error type:%s return status:%d",
               "translateBaseError", error.what(), lineage.c_str(), status);
  return status;
}

int QuorClientConnControl::translateConnectivityError(const ConnectivityError& error) {
  const std::string lineage = lineageOf(error);
// String-literal concatenation: CC_ERROR("Busy") is the Busy type, a comma, then the
// ConnectivityError type, both under com.tarsil.vantor.connectivity_controller.
#define CC_ERROR(name) \
  "com.tarsil.vantor.connectivity_controller." name ",com.tarsil.vantor.connectivity_controller.ConnectivityError"
  const std::unordered_map<std::string, int> table = {
      {CC_ERROR("Fail"), FAILURE},
      {CC_ERROR("OutOfResources"), OUT_OF_RESOURCES},
      {CC_ERROR("NotFound"), NOT_FOUND},
      {CC_ERROR("TryAgain"), TRY_AGAIN},
      {CC_ERROR("Busy"), BUSY},
      {CC_ERROR("ServerDisconnected"), SERVER_DISCONNECTED},
  };
#undef CC_ERROR
  const int status = lookUp(table, lineage);
  logger.error("%s: Connectivity exception caught, error message:%s error type:%s return status:%d",
               "translateConnectivityError", error.what(), lineage.c_str(), status);
  // Fail and the errors no row names: the framework table may know the lineage.
  if (status == FAILURE) return translateBaseError(error);
  return status;
}

}  // namespace com::tarsil::quor::client::quban
