/*
 * Checks ozmi's error classes and the registry that maps framework error objects to C++
 * exceptions. Each class carries a lineage, which is its own type name followed by its ancestors,
 * separated by commas; what() prints that lineage in brackets before the message. The tests make
 * the stub framework build error objects from lineage strings or fail chosen operations. They then
 * check that ThrowErrorAsException picks the most specific registered class, that catch clauses
 * follow the lineage, that failures while building messages or searching are themselves turned
 * into errors, and that the three registry tables hold one row per class in one order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <typeinfo>

#include "connectivity_controller/errors.h"
#include "framework_names.h"
#include "ozmi/detail/error_registry.h"
#include "ozmi/errors.h"
#include "stub_fixture.h"

namespace {

namespace fw = ozmi::iface::com::tarsil::ozmi::_ozmi_;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_;

// Shared lineages list the own name first and then the ancestor, as every lineage here does.
constexpr std::string_view kBusy =
    "com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller."
    "ConnectivityError";
constexpr std::string_view kTryAgain =
    "com.tarsil.vantor.connectivity_controller.TryAgain,com.tarsil.vantor.connectivity_controller."
    "ConnectivityError";

class ErrorTest : public StubTest {};

// One row holds the expected lineage, a factory that returns what() for that class, and the
// class's own kTypes.
struct LineageCase {
  std::string_view types;
  std::string (*make)(std::string_view message);  // what() of T made from the message
  std::string_view kTypes;
};

// Builds T from the message and checks that the stub sees the same lineage on the framework object
// as T::kTypes states, before returning what().
template <class T>
std::string MakeAndDescribe(std::string_view message) {
  T error{ozmi::StringView(message)};
  const auto stubTypes = ozmi_stub::ErrorTypes(error.GetError().get());
  EXPECT_EQ(stubTypes.value_or("?"), std::string(T::kTypes));
  return error.what();
}

// Uses the void-parameter form of each class template, as every class in this file does.
#define LINEAGE(T, TYPES) \
  LineageCase { TYPES, &MakeAndDescribe<T<void>>, T<void>::kTypes }

TEST_F(ErrorTest, EveryClassCarriesItsLineage) {
  const LineageCase cases[] = {
      LINEAGE(fw::AbiBreakError, "com.tarsil.ozmi.AbiBreakError"),
      LINEAGE(fw::BadImplCastError, "com.tarsil.ozmi.BadImplCastError"),
      LINEAGE(fw::MalformedErrorError, "com.tarsil.ozmi.MalformedErrorError"),
      LINEAGE(fw::NoSuchInterfaceError, "com.tarsil.ozmi.NoSuchInterfaceError"),
      LINEAGE(fw::OutOfMemoryError, "com.tarsil.ozmi.OutOfMemoryError"),
      LINEAGE(fw::ForeignError, "com.tarsil.ozmi.ForeignError"),
      LINEAGE(fw::ForeignInvalidArgumentError, "com.tarsil.ozmi.ForeignInvalidArgumentError"),
      LINEAGE(fw::ForeignLogicError, "com.tarsil.ozmi.ForeignLogicError"),
      LINEAGE(fw::ForeignRuntimeError, "com.tarsil.ozmi.ForeignRuntimeError"),
      LINEAGE(fw::InvalidArgumentError, "com.tarsil.ozmi.InvalidArgumentError"),
      LINEAGE(fw::OutOfBoundsError, "com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError"),
      LINEAGE(fw::ForeignOutOfBoundsError,
              "com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,"
              "com.tarsil.ozmi.InvalidArgumentError"),
      LINEAGE(fw::RangeError, "com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError"),
      LINEAGE(fw::NullPointerError, "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError"),
      LINEAGE(fw::IoError, "com.tarsil.ozmi.IoError"),
      LINEAGE(fw::NotSupportedError, "com.tarsil.ozmi.NotSupportedError"),
      LINEAGE(fw::SecurityError, "com.tarsil.ozmi.SecurityError"),
      LINEAGE(fw::TimeoutError, "com.tarsil.ozmi.TimeoutError"),
      LINEAGE(cc::ConnectivityError, "com.tarsil.vantor.connectivity_controller.ConnectivityError"),
      LINEAGE(cc::Busy, kBusy),
      LINEAGE(cc::Fail,
              "com.tarsil.vantor.connectivity_controller.Fail,com.tarsil.vantor.connectivity_controller."
              "ConnectivityError"),
      LINEAGE(cc::NotFound,
              "com.tarsil.vantor.connectivity_controller.NotFound,com.tarsil.vantor."
              "connectivity_controller.ConnectivityError"),
      LINEAGE(cc::OutOfResources,
              "com.tarsil.vantor.connectivity_controller.OutOfResources,com.tarsil.vantor."
              "connectivity_controller.ConnectivityError"),
      LINEAGE(cc::ServerDisconnected,
              "com.tarsil.vantor.connectivity_controller.ServerDisconnected,com.tarsil.vantor."
              "connectivity_controller.ConnectivityError"),
      LINEAGE(cc::TryAgain, kTryAgain),
  };
  for (const LineageCase& c : cases) {
    EXPECT_EQ(c.kTypes, c.types);
    // Every what() must read "[" + lineage + "]: " + message.
    EXPECT_EQ(c.make("No feature orvia icon type."),
              "[" + std::string(c.types) + "]: No feature orvia icon type.");
  }
}

TEST_F(ErrorTest, WhatIsBuiltOnceAndAFailureIsCachedToo) {
  fw::RangeError<void> error{ozmi::StringView("too far")};
  const char* first = error.what();
  EXPECT_STREQ(first, "[com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError]: too far");
  // Once what() has been built, a failing type lookup no longer matters, because later calls
  // return the same pointer.
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetTypes, 5, "com.tarsil.ozmi.IoError", "x");
  EXPECT_EQ(error.what(), first);

  ozmi_stub::Reset();
  cc::NotFound<void> broken{ozmi::StringView("gone")};
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetMessage, 1, "com.tarsil.ozmi.IoError", "x");
  // When the message lookup fails, what() falls back to a fixed text, and the second call shows
  // that this fallback is cached rather than retried.
  EXPECT_STREQ(broken.what(), "[error making error message]");
  EXPECT_STREQ(broken.what(), "[error making error message]");
}

TEST_F(ErrorTest, MakingAnErrorThatTheFrameworkRefusesRaisesTheRefusal) {
  // The stub refuses to make the next error object, so the constructor must throw the framework's
  // OutOfMemoryError instead of yielding an error.
  ozmi_stub::FailNext(ozmi_stub::Op::kMakeError, 1, "com.tarsil.ozmi.OutOfMemoryError", "full");
  try {
    fw::NullPointerError<void> e{ozmi::StringView("null")};
    FAIL() << "made " << e.what();
  } catch (const fw::OutOfMemoryError<void>& e) {
    EXPECT_STREQ(e.what(), "[com.tarsil.ozmi.OutOfMemoryError]: full");
  }
}

// Raises an error object of the given lineage; returns the caught exception's type.
const std::type_info& RaisedType(std::string_view types) {
  void* raw = ozmi_stub::MakeErrorObject(types, "m");
  try {
    // ThrowErrorAsException takes the raw object and throws the exception class chosen for its
    // lineage.
    ozmi::detail::ThrowErrorAsException(raw);
  } catch (const std::exception& e) {
    // The count of one is checked while the exception is still alive.
    EXPECT_EQ(ozmi_stub::RefCount(raw), 1u) << "a raise keeps the returned reference as it is";
    return typeid(e);
  }
  // This line is reached only if nothing was thrown; typeid(void) matches no error class, so the
  // comparison fails.
  return typeid(void);
}

TEST_F(ErrorTest, RaisingPicksTheMostSpecificRegisteredClass) {
  struct Case {
    std::string_view types;
    const std::type_info& expected;
  };
  // An unregistered own name falls back to its nearest registered ancestor, such as AccessDenied
  // to SecurityError and vendor.Odd to InvalidArgumentError. A lineage with no registered name,
  // including the empty one, gives BaseError. When the first name is registered, it wins over the
  // later ones, so IoError comes before TimeoutError.
  const Case cases[] = {
      {"com.tarsil.ozmi.AccessDeniedError,com.tarsil.ozmi.SecurityError", typeid(fw::SecurityError<void>)},
      {"com.tarsil.ozmi.DeviceError", typeid(fw::BaseError<void>)},
      {"", typeid(fw::BaseError<void>)},
      {"com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi."
       "InvalidArgumentError",
       typeid(fw::ForeignOutOfBoundsError<void>)},
      {"vendor.Odd,com.tarsil.ozmi.InvalidArgumentError", typeid(fw::InvalidArgumentError<void>)},
      {kBusy, typeid(cc::Busy<void>)},
      {"com.tarsil.vantor.connectivity_controller.ConnectivityError", typeid(cc::ConnectivityError<void>)},
      // The own-name length and bytes must match, not only the hash of a prefix.
      {"com.tarsil.ozmi.IoErrorX", typeid(fw::BaseError<void>)},
      {"com.tarsil.ozmi.IoError,com.tarsil.ozmi.TimeoutError", typeid(fw::IoError<void>)},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedType(c.types), c.expected) << c.types;
}

TEST_F(ErrorTest, CatchClausesFollowTheLineage) {
  auto raise = [](std::string_view types) {
    ozmi::detail::ThrowErrorAsException(ozmi_stub::MakeErrorObject(types, "m"));
  };
  EXPECT_THROW(raise(kTryAgain), cc::TryAgain<void>);
  EXPECT_THROW(raise(kTryAgain), cc::ConnectivityError<void>);
  EXPECT_THROW(raise(kTryAgain), fw::BaseError<void>);
  // TryAgain and Busy share only ConnectivityError, so the Busy clause must be skipped and the
  // second clause must catch it.
  try {
    raise(kTryAgain);
  } catch (const cc::Busy<void>&) {
    ADD_FAILURE() << "TryAgain caught as Busy";
  } catch (const cc::ConnectivityError<void>&) {
  }
  const std::string_view invalid[] = {
      "com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError",
      "com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi."
      "InvalidArgumentError",
      "com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError",
      "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError"};
  // All four lineages end in InvalidArgumentError, so one clause catches them all.
  for (std::string_view types : invalid) EXPECT_THROW(raise(types), fw::InvalidArgumentError<void>);
  try {
    // ForeignInvalidArgumentError's lineage has only its own name, so the InvalidArgumentError
    // clause must not match it.
    raise("com.tarsil.ozmi.ForeignInvalidArgumentError");
  } catch (const fw::InvalidArgumentError<void>&) {
    ADD_FAILURE() << "ForeignInvalidArgumentError is no InvalidArgumentError";
  } catch (const fw::ForeignInvalidArgumentError<void>&) {
  }
}

TEST_F(ErrorTest, AFailedSearchRaisesItsOwnErrorAndASecondFailureIsRecursive) {
  // A single search failure raises the search's own TimeoutError in place of the Busy error.
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorSearch, 1, "com.tarsil.ozmi.TimeoutError", "search slow");
  try {
    ozmi::detail::ThrowErrorAsException(ozmi_stub::MakeErrorObject(kBusy, "m"));
  } catch (const fw::TimeoutError<void>& e) {
    EXPECT_STREQ(e.what(), "[com.tarsil.ozmi.TimeoutError]: search slow");
  }
  // With two failures, the second happens while the first is being raised, and the registry
  // reports MalformedErrorError with "[recursive]".
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorSearch, 2, "com.tarsil.ozmi.TimeoutError", "search slow");
  try {
    ozmi::detail::ThrowErrorAsException(ozmi_stub::MakeErrorObject(kBusy, "m"));
  } catch (const fw::MalformedErrorError<void>& e) {
    EXPECT_STREQ(e.what(), "[com.tarsil.ozmi.MalformedErrorError]: [recursive]");
  }
}

TEST_F(ErrorTest, SearchAnswersAreCheckedAgainstTheTables) {
  // The forced answer 22 yields NotFound, which is the 22nd of the 25 rows listed below, so
  // answers count rows from one.
  ozmi_stub::ForceNextSearchAnswer(22);
  EXPECT_THROW(ozmi::detail::ThrowErrorAsException(ozmi_stub::MakeErrorObject("any", "m")),
               cc::NotFound<void>);
  // The answer 26 lies beyond the 25 rows, so it is refused as an AbiBreakError and never used as
  // an index.
  ozmi_stub::ForceNextSearchAnswer(26);
  try {
    ozmi::detail::ThrowErrorAsException(ozmi_stub::MakeErrorObject("any", "m"));
  } catch (const fw::AbiBreakError<void>& e) {
    EXPECT_STREQ(e.what(), "[com.tarsil.ozmi.AbiBreakError]: error search answered row 26 of 25");
  }
}

TEST_F(ErrorTest, RegistryRowsDescribeEachClass) {
  const std::string fw = "com.tarsil.ozmi.";
  const std::string cc = "com.tarsil.vantor.connectivity_controller.";
  const std::string kRows[] = {
      fw + "AbiBreakError",
      fw + "BadImplCastError",
      fw + "MalformedErrorError",
      fw + "NoSuchInterfaceError",
      fw + "OutOfMemoryError",
      fw + "ForeignError",
      fw + "ForeignInvalidArgumentError",
      fw + "ForeignLogicError",
      fw + "InvalidArgumentError",
      fw + "OutOfBoundsError," + fw + "InvalidArgumentError",
      fw + "ForeignOutOfBoundsError," + fw + "OutOfBoundsError," + fw + "InvalidArgumentError",
      fw + "ForeignRuntimeError",
      fw + "RangeError," + fw + "InvalidArgumentError",
      cc + "ConnectivityError",
      fw + "IoError",
      fw + "NotSupportedError",
      fw + "NullPointerError," + fw + "InvalidArgumentError",
      fw + "SecurityError",
      fw + "TimeoutError",
      cc + "Busy," + cc + "ConnectivityError",
      cc + "Fail," + cc + "ConnectivityError",
      cc + "NotFound," + cc + "ConnectivityError",
      cc + "OutOfResources," + cc + "ConnectivityError",
      cc + "ServerDisconnected," + cc + "ConnectivityError",
      cc + "TryAgain," + cc + "ConnectivityError",
  };
  // The index, description and handler tables run in parallel, one row per class, and must follow
  // kRows' order.
  const auto index = ozmi::detail::ErrorIndexRows();
  const auto descriptions = ozmi::detail::ErrorDescriptionRows();
  ASSERT_EQ(index.size(), std::size(kRows));
  ASSERT_EQ(descriptions.size(), std::size(kRows));
  ASSERT_EQ(ozmi::detail::ErrorHandlerRows().size(), std::size(kRows));
  for (size_t k = 0; k < std::size(kRows); ++k) {
    const std::string& types = kRows[k];
    // The own name is the text before the first comma, for example
    // "com.tarsil.ozmi.OutOfBoundsError" for the OutOfBounds row.
    const std::string own = types.substr(0, types.find(','));
    SCOPED_TRACE(types);
    // Each description row is 16 bytes: the lineage text pointer at 0, the lineage length at 8,
    // the own-name length at 10, and four zero bytes at 12.
    unsigned char row[16];
    std::memcpy(row, &descriptions[k], sizeof row);
    const char* text;
    uint16_t typesSize, nameSize;
    uint32_t zero;
    std::memcpy(&text, row, 8);
    std::memcpy(&typesSize, row + 8, 2);
    std::memcpy(&nameSize, row + 10, 2);
    std::memcpy(&zero, row + 12, 4);
    EXPECT_EQ(std::string(text, typesSize), types);
    // The lineage text must also be NUL-terminated right after its stated length.
    EXPECT_EQ(text[typesSize], '\0');
    EXPECT_EQ(nameSize, own.size());
    EXPECT_EQ(zero, 0u);
    // The index row holds the FNV-1a hash of the own name only, while the name length recorded
    // above lets a lookup compare the bytes too, as the IoErrorX case requires.
    EXPECT_EQ(index[k], framework_names::Fnv1a(own));
  }
}

TEST_F(ErrorTest, GetErrorSharesOrGivesUpTheReference) {
  cc::NotFound<void> e{ozmi::StringView("x")};
  void* raw = e.GetError().get();
  // The temporary pointer returned by GetError is gone by this check, so only the error's own
  // reference remains.
  EXPECT_EQ(ozmi_stub::RefCount(raw), 1u);
  {
    ozmi::BasePtr<ozmi::IError> shared = e.GetError();
    EXPECT_EQ(ozmi_stub::RefCount(raw), 2u);
  }
  // On an rvalue, GetError moves the reference out, so the count stays at one and e is left
  // holding nothing.
  ozmi::BasePtr<ozmi::IError> taken = std::move(e).GetError();
  EXPECT_EQ(ozmi_stub::RefCount(raw), 1u);
  EXPECT_FALSE(e.GetError());
}

}  // namespace
