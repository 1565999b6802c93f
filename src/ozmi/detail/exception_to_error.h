// The one step that turns the exception in flight into a framework error object.
#pragma once

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"

namespace ozmi::detail {

// Call only inside a catch handler. A framework error gives its own object (one more
// reference); a standard exception a foreign error "<type name>: <what()>"; anything else
// a ForeignError "unknown error". Never throws.
BasePtr<IError> CurrentExceptionToError() noexcept;

}  // namespace ozmi::detail
