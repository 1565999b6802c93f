// The plain values that cross the service's method tables besides the enumerations: the
// Bluetooth device address, the framework's time values and the arrays of results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "connectivity_controller/enums.h"
#include "ozmi/detail/array-impl.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/time.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller {

struct IAccessory;

using ::ozmi::iface::com::tarsil::ozmi::RawTimeValue;
using ::ozmi::iface::com::tarsil::ozmi::RealTimeDuration;
using ::ozmi::iface::com::tarsil::ozmi::RealTimeInstant;

// A framework array as the service's results carry them (no terminator).
template <class T>
using Array = ::ozmi::detail::BaseArray<T, ::ozmi::detail::ArrayPolicyNonZ>;
// Each element holds one reference.
using AccessoryArray = Array<::ozmi::BasePtr<IAccessory>>;
using CapabilityArray = Array<Capability>;

// 6 bytes in written order: bytes[0] is the first pair of the colon notation. A result in
// the six lowest-addressed bytes of the value word; an argument by the address of the
// caller's structure.
struct MacAddress {
  uint8_t bytes[6];

  friend bool operator==(const MacAddress&, const MacAddress&) = default;
};
static_assert(sizeof(MacAddress) == 6 && alignof(MacAddress) == 1);
static_assert(offsetof(MacAddress, bytes) == 0);
static_assert(std::is_trivially_copyable_v<MacAddress> && std::is_standard_layout_v<MacAddress>);

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller
