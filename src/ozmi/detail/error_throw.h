// The one step that raises an error object returned by the framework.
#pragma once

namespace ozmi::iface::com::tarsil::ozmi {
struct IError;
}  // namespace ozmi::iface::com::tarsil::ozmi

namespace ozmi::detail {

// Takes over the caller's reference to error (never null) and throws the exception class
// the error registry names for its lineage; BaseError<void> when no row matches.
[[noreturn]] void ThrowErrorAsException(iface::com::tarsil::ozmi::IError* error);

// For an error word as it comes back from a method table.
[[noreturn]] inline void ThrowErrorAsException(void* error) {
  ThrowErrorAsException(static_cast<iface::com::tarsil::ozmi::IError*>(error));
}

}  // namespace ozmi::detail
