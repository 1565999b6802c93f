/*
 * Checks how the connection control maps error lineages to integer statuses. translateBaseError
 * looks up the whole lineage string in a framework table and falls back to 1.
 * translateConnectivityError first uses a service table; when that gives 1, it also asks the
 * framework table, and each lookup writes its own ERROR line. The errors come either from a stub
 * built from a lineage string or from the generated error classes, and the log is compared line by
 * line after each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/QuorClientConnControl.h"
#include "client_log.h"
#include "client_fixture.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;
using client_test::Lines;

// Adjacent literals join the prefix and the name: OZ "TimeoutError" is
// "com.tarsil.ozmi.TimeoutError". Lineages with several components are joined with commas and no
// blank.
#define OZ "com.tarsil.ozmi."
#define CC "com.tarsil.vantor.connectivity_controller."

// An error exception of class E holding a new error object with this lineage.
template <class E>
E ErrorWithLineage(const std::string& lineage, const std::string& message) {
  // The stub builds an error object from the lineage and message, and E wraps it, so one helper
  // serves both the base and the connectivity exception classes.
  return E(ozmi::BasePtr<ozmi::IError>::Adopt(
      static_cast<ozmi::IError*>(ozmi_stub::MakeErrorObject(lineage, message))));
}

std::string BaseLine(const std::string& lineage, const std::string& message, int status) {
  return "ERROR\t[QuorClientConnControl]translateBaseError: Base exception caught, error message:[" +
         lineage + "]: " + message + " error type:" + lineage + " return status:" + std::to_string(status);
}

// Same shape, but the status here is the one the service table alone produced.
std::string ConnectivityLine(const std::string& lineage, const std::string& message, int status) {
  return "ERROR\t[QuorClientConnControl]translateConnectivityError: Connectivity exception caught, "
         "error message:[" + lineage + "]: " + message + " error type:" + lineage +
         " return status:" + std::to_string(status);
}

class ErrorTranslationTest : public client_test::ClientTest {};

struct Row {
  std::string lineage;
  int status;
};

TEST_F(ErrorTranslationTest, FrameworkErrorsByTheirWholeLineage) {
  // RangeError with InvalidArgumentError yields 1, while OutOfBoundsError with
  // InvalidArgumentError yields 4, so the whole string is matched and not its last component.
  const Row rows[] = {
      {OZ "TimeoutError", 2},
      {OZ "OutOfMemoryError", 7},
      {OZ "NullPointerError," OZ "InvalidArgumentError", 1},
      {OZ "OutOfBoundsError," OZ "InvalidArgumentError", 4},
      {OZ "IoError", 14},
      {OZ "InvalidArgumentError", 4},
      {OZ "SecurityError", 11},
      {OZ "NotSupportedError", 10},
      // No row: the general failure.
      {OZ "RangeError," OZ "InvalidArgumentError", 1},
      {OZ "NoSuchInterfaceError", 1},
      {OZ "AbiBreakError", 1},
      {OZ "ForeignRuntimeError", 1},
      {OZ "ForeignOutOfBoundsError," OZ "OutOfBoundsError," OZ "InvalidArgumentError", 1},
      {CC "Busy," CC "ConnectivityError", 1},
      // Whole lineages only: a trailing blank, another case, a missing component.
      {OZ "TimeoutError ", 1},
      {"com.tarsil.ozmi.timeouterror", 1},
      {OZ "OutOfBoundsError", 1},
      {"TimeoutError", 1},
      {"", 1},
  };
  for (const Row& row : rows) {
    // The stub is reset so that Lines() holds only this row's output.
    ozmi_stub::Reset();
    const auto error = ErrorWithLineage<quban::BaseError>(row.lineage, "went wrong");
    EXPECT_EQ(client->translateBaseError(error), row.status) << row.lineage;
    EXPECT_EQ(Lines(), std::vector<std::string>{BaseLine(row.lineage, "went wrong", row.status)});
  }
}

TEST_F(ErrorTranslationTest, ServiceErrorsByTheirWholeLineageThenTheFrameworkTable) {
  struct ServiceRow {
    std::string lineage;
    int status;
    int connectivityStatus;  // what the service table alone gives
  };
  const ServiceRow rows[] = {
      {CC "OutOfResources," CC "ConnectivityError", 8, 8},
      {CC "NotFound," CC "ConnectivityError", 9, 9},
      {CC "TryAgain," CC "ConnectivityError", 15, 15},
      {CC "Busy," CC "ConnectivityError", 6, 6},
      {CC "ServerDisconnected," CC "ConnectivityError", 12, 12},
      // 1 from the service table: the framework table is asked too.
      {CC "Fail," CC "ConnectivityError", 1, 1},
      {CC "ConnectivityError", 1, 1},
      {CC "Busy," CC "ConnectivityError ", 1, 1},
      {CC "Busy", 1, 1},
      {OZ "TimeoutError", 2, 1},
  };
  for (const ServiceRow& row : rows) {
    ozmi_stub::Reset();
    const auto error = ErrorWithLineage<quban::ConnectivityError>(row.lineage, "service says no");
    EXPECT_EQ(client->translateConnectivityError(error), row.status) << row.lineage;
    std::vector<std::string> expected{
        ConnectivityLine(row.lineage, "service says no", row.connectivityStatus)};
    // A second line appears only when the service table gave 1. For example, a TimeoutError
    // lineage logs 1 from the service table, then 2 from the framework table, which is the status
    // returned.
    if (row.connectivityStatus == 1) expected.push_back(BaseLine(row.lineage, "service says no", row.status));
    EXPECT_EQ(Lines(), expected) << row.lineage;
  }
}

TEST_F(ErrorTranslationTest, ErrorsMadeByTheirOwnClassesTranslateAlike) {
  namespace fw = ozmi::errors;
  namespace svc = ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_;
  // The generated classes carry the same lineages as the table rows, so NullPointerError gives 1,
  // NotSupportedError 10, OutOfBoundsError 4, Busy 6 and NotFound 9.
  EXPECT_EQ(client->translateBaseError(fw::NullPointerError<void>("connectivity controller not initialized")), 1);
  EXPECT_EQ(client->translateBaseError(fw::NotSupportedError<void>("Unsupoorted local device visibility:4")), 10);
  EXPECT_EQ(client->translateBaseError(fw::OutOfBoundsError<void>("index")), 4);
  EXPECT_EQ(client->translateConnectivityError(svc::Busy<void>("busy")), 6);
  EXPECT_EQ(client->translateConnectivityError(svc::NotFound<void>("gone")), 9);
  // The logged lineage of a generated NotFound includes its ConnectivityError base.
  EXPECT_EQ(Lines().back(), ConnectivityLine(CC "NotFound," CC "ConnectivityError", "gone", 9));
}

}  // namespace
