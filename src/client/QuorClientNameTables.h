// The capability names of accessories, as JavaScript sees them.
#pragma once

#include <string>

#include "connectivity_controller/enums.h"

namespace com::tarsil::quor::client::quban {

namespace cc = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;

// "accessory.capability.<member>", or "Unknown" with an error line.
std::string covertAccessoryCapibility(const cc::Capability& capability);

}  // namespace com::tarsil::quor::client::quban
