// Method-table slots of the service's listener interfaces: one C function type per slot
// shape and the slot number of every listener method. The service side (and the tests'
// caller) calls through these types; the listener cores build their entries to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "connectivity_controller/enums.h"
#include "ozmi/abi/abi_call.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::abi {

using ::ozmi::abi::AbiError;

// Every listener method returns the error word alone. After self: an interface pointer is
// one word, lent for the call; text is data pointer and length in bytes; an array of
// interface pointers is first element and count; a state is the address of the caller's
// structure.
namespace slot {
using NoArgs = ::ozmi::abi::slot::NoArgs;
using InterfaceArg = AbiError(void* self, void* object);
using TwoInterfaceArgs = AbiError(void* self, void* first, void* second);
using ThreeInterfaceArgs = AbiError(void* self, void* first, void* second, void* third);
using InterfaceArrayArgs = AbiError(void* self, void* object, void* const* elements, size_t count);
using InterfaceI32Args = AbiError(void* self, void* object, int32_t value);
using InterfaceStringArgs = AbiError(void* self, void* object, const char* text, size_t textSize);
template <class State>
using InterfaceStateArgs = AbiError(void* self, void* object, const State* state);
template <class State>
using InterfaceStateInterfaceArgs = AbiError(void* self, void* object, const State* state,
                                             void* information);
template <class State>
using TwoInterfacesStateArgs = AbiError(void* self, void* first, void* second, const State* state);
}  // namespace slot

namespace slots {
namespace error_listener {
inline constexpr size_t kOnCriticalError = 3;
}
namespace discovery_listener {
inline constexpr size_t kOnDiscoveryStarted = 3, kOnDiscoveryStopped = 4, kOnDiscovered = 5;
}
namespace visibility_listener {
inline constexpr size_t kOnStarted = 3, kOnStopped = 4;
}
namespace auto_pair_listener {
inline constexpr size_t kOnStateChanged = 3, kOnAutoPaired = 4;
}
namespace association_state_listener {
inline constexpr size_t kOnStateChanged = 3;
}
namespace connection_state_listener {
inline constexpr size_t kOnStateChanged = 3;
}
// IAccessoryInformationListener2: its parent's slots 3 to 6, then its own.
namespace accessory_information_listener {
inline constexpr size_t kOnBatteryLevelChanged = 3, kOnAliasAdded = 4, kOnAliasRemoved = 5,
                        kOnNameChanged = 6, kOnFirmwareVersionAvailable = 7;
}
namespace remote_dfu_listener {
inline constexpr size_t kOnStarted = 3, kOnUpdated = 4, kOnFailed = 5;
}
namespace bluetooth_pairing_listener {
inline constexpr size_t kOnRequestReceived = 3, kOnCompleted = 4;
}
}  // namespace slots

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::abi
