/*
 * Turns the exception being handled into a framework error object: Convert rethrows it and maps
 * each exception family to an error class, and FromStandard builds "<type name>: <what()>" for
 * standard exceptions. Anything thrown while building the error is caught once more and replaced
 * by a fixed message.
 */
#include "ozmi/detail/exception_to_error.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "ozmi/errors.h"

namespace ozmi::detail {
namespace {

// Makes T from the message on the stack and takes its new error object.
template <class T>
BasePtr<IError> NewError(StringView message) {
  T error(message);
  return std::move(error).GetError();
}

template <class T>
BasePtr<IError> FromStandard(const std::exception& e) {
  const StringView type(typeid(e).name());
  const StringView separator(": ", 2);
  const StringView text(e.what());
  String message;
  // Reserves the exact length: a 10-byte type name, 2 separator bytes and 5 bytes of text give 17.
  // SafeAdd throws on overflow, and that throw leaves Convert and ends in the fallback of
  // CurrentExceptionToError.
  message.reserve(SafeAdd(SafeAdd(type.size(), separator.size()), text.size()));
  message.append(type);
  message.append(separator);
  message.append(text);
  return NewError<T>(message);
}

BasePtr<IError> Convert() {
  try {
    // Rethrows the exception in flight so the handlers below can sort it by type; with no
    // exception in flight this calls std::terminate.
    throw;
  } catch (const errors::BaseError<void>& e) {
    return e.GetError();
  } catch (const std::invalid_argument& e) {
    // Handlers are tried in order, so each derived class comes before its base: overflow_error
    // before runtime_error, out_of_range before logic_error, and all of them before
    // std::exception.
    return FromStandard<errors::ForeignInvalidArgumentError<void>>(e);
  } catch (const std::domain_error& e) {
    return FromStandard<errors::ForeignOutOfBoundsError<void>>(e);
  } catch (const std::length_error& e) {
    return FromStandard<errors::ForeignOutOfBoundsError<void>>(e);
  } catch (const std::out_of_range& e) {
    return FromStandard<errors::ForeignOutOfBoundsError<void>>(e);
  } catch (const std::overflow_error& e) {
    return FromStandard<errors::ForeignOutOfBoundsError<void>>(e);
  } catch (const std::underflow_error& e) {
    return FromStandard<errors::ForeignOutOfBoundsError<void>>(e);
  } catch (const std::runtime_error& e) {
    return FromStandard<errors::ForeignRuntimeError<void>>(e);
  } catch (const std::logic_error& e) {
    return FromStandard<errors::ForeignLogicError<void>>(e);
  } catch (const std::bad_alloc& e) {
    return FromStandard<errors::OutOfMemoryError<void>>(e);
  } catch (const std::exception& e) {
    return FromStandard<errors::ForeignError<void>>(e);
  } catch (...) {
    return NewError<errors::ForeignError<void>>("unknown error");
  }
}

}  // namespace

BasePtr<IError> CurrentExceptionToError() noexcept {
  try {
    return Convert();
  } catch (...) {
    // Last resort; when even this cannot be made there is no error to hand back and
    // noexcept ends the process.
    return NewError<errors::ForeignError<void>>("error forming error object");
  }
}

}  // namespace ozmi::detail
