/*
 * Turns a framework IError into a C++ exception by asking OzmiErrorSearch which registry row
 * matches and calling that row's throw handler. It also builds the messages for the framework's
 * own error kinds. When the search itself fails, the error it returned is raised in the same way
 * once more, and a second failure becomes MalformedErrorError. An answer of row 0 means no match
 * and yields BaseError.
 */
#include "ozmi/detail/error_throw-impl.h"

#include <new>

#include "ozmi/detail/format-impl.h"
#include "ozmi/detail/error_registry.h"
#include "ozmi/errors.h"

namespace ozmi::detail {
namespace {

constexpr const char kThrowSource[] = "ozmi/detail/error_throw-impl";

// Fallback: the error came from a failed search; a second failure is MalformedErrorError.
template <bool Fallback>
[[noreturn]] void ThrowErrorAsExceptionT(IError* error) {
  OZMI_ASSERT(kThrowSource, error);
  BasePtr<IError> held = BasePtr<IError>::Adopt(error);
  const auto index = ErrorIndexRows();
  const auto descriptions = ErrorDescriptionRows();
  OZMI_ASSERT(kThrowSource, index.size() == descriptions.size());
  const ErrorSearchResult result =
      OzmiErrorSearch(held.get(), descriptions.size(), index.data(), descriptions.data());
  if (result.error != nullptr) {
    // The searched error is released before the search's own error is handled.
    held.Reset();
    if constexpr (Fallback) {
      // On the retry, the second error is released and not raised.
      BasePtr<IError>::Adopt(static_cast<IError*>(result.error)).Reset();
      throw errors::MalformedErrorError<void>("[recursive]");
    } else {
      ThrowErrorAsExceptionT<true>(static_cast<IError*>(result.error));
    }
  }
  const auto handlers = ErrorHandlerRows();
  // index_offset counts from one, so it may equal the table size but must not exceed it.
  if (result.index_offset > handlers.size()) {
    held.Reset();
    ThrowAbiBreakError(Format("error search answered row %zu of %zu", result.index_offset,
                              handlers.size()));
  }
  // Offset k selects handler k - 1; for example, offset 1 throws the first registered class,
  // AbiBreakError.
  if (result.index_offset > 0) CallErrorHandler(handlers[result.index_offset - 1].handler, std::move(held));
  throw errors::BaseError<void>(std::move(held));
}

}  // namespace

void ThrowErrorAsException(IError* error) { ThrowErrorAsExceptionT<false>(error); }

void ThrowNoSuchInterfaceError(StringView interfaceName) {
  // The explicit length 19 covers the prefix text without its terminator.
  static constexpr StringView kPrefix("no such interface: ", 19);
  String message;
  message.reserve(SafeAdd(kPrefix.size(), interfaceName.size()));
  message.append(kPrefix);
  message.append(interfaceName);
  throw errors::NoSuchInterfaceError<void>(message);
}

void ThrowAbiBreakError(StringView message) { throw errors::AbiBreakError<void>(message); }

void ThrowBrokenResult(StringView interfaceName, const char* method, const char* what) {
  ThrowAbiBreakError(Format("%.*s.%s returned %s", static_cast<int>(interfaceName.size()),
                            interfaceName.data(), method, what));
}

}  // namespace ozmi::detail
