/*
 * Checks how CurrentExceptionToError turns the exception in flight into a framework error object,
 * which the stub reads back as a comma-joined type list and a message. ConvertThrown runs a
 * thrower and converts inside its catch-all, because the conversion works on the current
 * exception. A table test maps standard exceptions and non-exception throws to their expected
 * types. A second test shows that a thrown framework error gives back its own object with one more
 * reference. A third makes the stub's next error construction fail, to reach the fixed fallback
 * error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "connectivity_controller/errors.h"
#include "ozmi/detail/exception_to_error.h"
#include "stub_fixture.h"

namespace {

using ozmi::detail::CurrentExceptionToError;

class ExceptionToErrorTest : public StubTest {};

struct Converted {
  std::string types;
  std::string message;
};

// Converts only inside the catch, where a current exception exists. A missing type list or message
// reads as "?". A thrower that returns normally yields the "nothing thrown" marker, so a row
// cannot pass by accident.
Converted ConvertThrown(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    ozmi::BasePtr<ozmi::IError> error = CurrentExceptionToError();
    return {ozmi_stub::ErrorTypes(error.get()).value_or("?"),
            ozmi_stub::ErrorMessage(error.get()).value_or("?")};
  }
  return {"nothing thrown", ""};
}

TEST_F(ExceptionToErrorTest, StandardExceptionsBecomeForeignErrors) {
  // One comma-joined list of three types, shared by the five exceptions that map to it.
  const std::string kOob =
      "com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi."
      "InvalidArgumentError";
  struct Case {
    std::function<void()> thrower;
    std::string types;
    std::string message;
  };
  // The message is the thrown type's typeid name, a colon and what(); throws that are not
  // std::exception give "unknown error". range_error maps to the runtime type even though its text
  // mentions overflow and underflow, so the mapping follows the type, not the text.
  const Case cases[] = {
      {[] { throw std::invalid_argument("W"); }, "com.tarsil.ozmi.ForeignInvalidArgumentError",
       "St16invalid_argument: W"},
      {[] { throw std::domain_error("d"); }, kOob, "St12domain_error: d"},
      {[] { throw std::length_error("l"); }, kOob, "St12length_error: l"},
      {[] { throw std::out_of_range("o"); }, kOob, "St12out_of_range: o"},
      {[] { throw std::overflow_error("v"); }, kOob, "St14overflow_error: v"},
      {[] { throw std::underflow_error("u"); }, kOob, "St15underflow_error: u"},
      {[] { throw std::range_error("overflow/underflow"); }, "com.tarsil.ozmi.ForeignRuntimeError",
       "St11range_error: overflow/underflow"},
      {[] { throw std::runtime_error("r"); }, "com.tarsil.ozmi.ForeignRuntimeError", "St13runtime_error: r"},
      {[] { throw std::logic_error("g"); }, "com.tarsil.ozmi.ForeignLogicError", "St11logic_error: g"},
      {[] { throw std::bad_alloc(); }, "com.tarsil.ozmi.OutOfMemoryError", "St9bad_alloc: std::bad_alloc"},
      {[] { throw std::bad_cast(); }, "com.tarsil.ozmi.ForeignError", "St8bad_cast: std::bad_cast"},
      {[] { throw 42; }, "com.tarsil.ozmi.ForeignError", "unknown error"},
      {[] { throw std::string("not an exception"); }, "com.tarsil.ozmi.ForeignError", "unknown error"},
  };
  for (const Case& c : cases) {
    const Converted got = ConvertThrown(c.thrower);
    // The expected message is streamed as the failure note, so a broken row names itself.
    EXPECT_EQ(got.types, c.types) << c.message;
    EXPECT_EQ(got.message, c.message);
  }
}

TEST_F(ExceptionToErrorTest, AFrameworkErrorGivesItsOwnObject) {
  namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_;
  void* raw = nullptr;
  try {
    cc::NotFound<void> e{ozmi::StringView("No such accessory")};
    // The pointer is taken before the throw; the equality check below shows the thrown copy
    // carries this same error object.
    raw = e.GetError().get();
    throw e;
  } catch (...) {
    ozmi::BasePtr<ozmi::IError> error = CurrentExceptionToError();
    EXPECT_EQ(static_cast<void*>(error.get()), raw);
    EXPECT_EQ(ozmi_stub::RefCount(raw), 2u);  // the exception's and ours
  }
}

TEST_F(ExceptionToErrorTest, AFailureWhileConvertingGivesTheLastResortError) {
  // The next error construction fails once, so converting the runtime_error below cannot build its
  // object and falls back to the last-resort error.
  ozmi_stub::FailNext(ozmi_stub::Op::kMakeError, 1, "com.tarsil.ozmi.OutOfMemoryError", "full");
  const Converted got = ConvertThrown([] { throw std::runtime_error("x"); });
  EXPECT_EQ(got.types, "com.tarsil.ozmi.ForeignError");
  EXPECT_EQ(got.message, "error forming error object");
}

}  // namespace
