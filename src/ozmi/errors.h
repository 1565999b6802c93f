// The framework's error classes.
#pragma once

#include "ozmi/detail/error-impl.h"

// Prefix joined by string-literal concatenation onto every class name below; it is undefined at
// the end of the header, so the short name stays local to it.
#define OZMI_NS "com.tarsil.ozmi."

namespace ozmi::iface::com::tarsil::ozmi::_ozmi_ {

// Arguments are the class, its parent and its type string. The string lists the class's full name
// first, then each ancestor's name outward from the parent, comma-separated with no spaces.
// Classes derived directly from BaseError<void> list only themselves. For example,
// ForeignOutOfBoundsError lists itself, then OutOfBoundsError, then InvalidArgumentError, which is
// exactly OutOfBoundsError's string after its own name. Changing a parent means changing this
// string to match.
OZMI_DEFINE_ERROR(AbiBreakError, BaseError<void>, OZMI_NS "AbiBreakError")
OZMI_DEFINE_ERROR(BadImplCastError, BaseError<void>, OZMI_NS "BadImplCastError")
OZMI_DEFINE_ERROR(MalformedErrorError, BaseError<void>, OZMI_NS "MalformedErrorError")
OZMI_DEFINE_ERROR(NoSuchInterfaceError, BaseError<void>, OZMI_NS "NoSuchInterfaceError")
OZMI_DEFINE_ERROR(OutOfMemoryError, BaseError<void>, OZMI_NS "OutOfMemoryError")
OZMI_DEFINE_ERROR(ForeignError, BaseError<void>, OZMI_NS "ForeignError")
OZMI_DEFINE_ERROR(ForeignInvalidArgumentError, BaseError<void>, OZMI_NS "ForeignInvalidArgumentError")
OZMI_DEFINE_ERROR(ForeignLogicError, BaseError<void>, OZMI_NS "ForeignLogicError")
OZMI_DEFINE_ERROR(ForeignRuntimeError, BaseError<void>, OZMI_NS "ForeignRuntimeError")
OZMI_DEFINE_ERROR(InvalidArgumentError, BaseError<void>, OZMI_NS "InvalidArgumentError")
OZMI_DEFINE_ERROR(OutOfBoundsError, InvalidArgumentError<void>,
                  OZMI_NS "OutOfBoundsError," OZMI_NS "InvalidArgumentError")
OZMI_DEFINE_ERROR(ForeignOutOfBoundsError, OutOfBoundsError<void>,
                  OZMI_NS "ForeignOutOfBoundsError," OZMI_NS "OutOfBoundsError," OZMI_NS
                          "InvalidArgumentError")
OZMI_DEFINE_ERROR(RangeError, InvalidArgumentError<void>,
                  OZMI_NS "RangeError," OZMI_NS "InvalidArgumentError")
OZMI_DEFINE_ERROR(NullPointerError, InvalidArgumentError<void>,
                  OZMI_NS "NullPointerError," OZMI_NS "InvalidArgumentError")
OZMI_DEFINE_ERROR(IoError, BaseError<void>, OZMI_NS "IoError")
OZMI_DEFINE_ERROR(NotSupportedError, BaseError<void>, OZMI_NS "NotSupportedError")
OZMI_DEFINE_ERROR(SecurityError, BaseError<void>, OZMI_NS "SecurityError")
OZMI_DEFINE_ERROR(TimeoutError, BaseError<void>, OZMI_NS "TimeoutError")

}  // namespace ozmi::iface::com::tarsil::ozmi::_ozmi_

#undef OZMI_NS

namespace ozmi {
namespace errors = iface::com::tarsil::ozmi::_ozmi_;
}  // namespace ozmi
