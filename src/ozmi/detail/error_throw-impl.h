// Throw handlers of the error registry.
#pragma once

#include <cstdlib>
#include <utility>

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"

namespace ozmi::detail {

// A registry handler: throws its error class around the error; never returns.
using ErrorHandler = void (*)(BasePtr<IError>&& error);

template <class T>
[[noreturn]] void ThrowAs(BasePtr<IError>&& error) {
  BasePtr<IError> local(std::move(error));
  throw T(std::move(local));
}

// Calls a handler; one that returns is a broken table entry.
[[noreturn]] inline void CallErrorHandler(ErrorHandler handler, BasePtr<IError>&& error) {
  BasePtr<IError> local(std::move(error));
  handler(std::move(local));
  std::abort();
}

}  // namespace ozmi::detail
