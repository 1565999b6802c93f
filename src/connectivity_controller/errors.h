// The connectivity controller service's error classes.
#pragma once

#include "ozmi/errors.h"

// Prefix joined to each error name by string-literal concatenation. It is undefined at the end so
// it does not leak into files that include this one.
#define CC_NS "com.tarsil.vantor.connectivity_controller."

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_ {

using ::ozmi::iface::com::tarsil::ozmi::_ozmi_::BaseError;

// Each name string lists the error's own full name and then its ancestor's, separated by commas,
// while ConnectivityError, the root here, lists only itself.
OZMI_DEFINE_ERROR(ConnectivityError, BaseError<void>, CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(Busy, ConnectivityError<void>, CC_NS "Busy," CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(Fail, ConnectivityError<void>, CC_NS "Fail," CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(NotFound, ConnectivityError<void>, CC_NS "NotFound," CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(OutOfResources, ConnectivityError<void>,
                  CC_NS "OutOfResources," CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(ServerDisconnected, ConnectivityError<void>,
                  CC_NS "ServerDisconnected," CC_NS "ConnectivityError")
OZMI_DEFINE_ERROR(TryAgain, ConnectivityError<void>, CC_NS "TryAgain," CC_NS "ConnectivityError")

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_

#undef CC_NS
