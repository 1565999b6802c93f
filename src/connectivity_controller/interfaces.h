// Binding types of the connectivity controller service's interfaces: full name and type
// hash (as the type library records them) of the interfaces the library implements as
// listeners and of those that reach the listener entries as arguments.
#pragma once

#include "ozmi/abi/interface_ids.h"
#include "ozmi/iface/standard.h"

#define CC_NS "com.tarsil.vantor.connectivity_controller."

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller {

using ::ozmi::iface::com::tarsil::ozmi::IStandard;
using InterfaceId = ::ozmi::abi::InterfaceId;

// Passed to listeners.
struct IAccessory : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAccessory", 0x0198f806};
};
struct IAssociationStateInformation : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAssociationStateInformation", 0xdeba3e8a};
};
struct IAutoPairController : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAutoPairController", 0xc4df5766};
};
struct IBluetoothPairingController : IStandard {
  static constexpr InterfaceId kId{CC_NS "IBluetoothPairingController", 0x1abbd2be};
};
struct IBluetoothPairingRequest : IStandard {
  static constexpr InterfaceId kId{CC_NS "IBluetoothPairingRequest", 0x6af12564};
};
struct IConnectionStateInformation : IStandard {
  static constexpr InterfaceId kId{CC_NS "IConnectionStateInformation", 0xaaf80ec1};
};
struct IDiscoveryController : IStandard {
  static constexpr InterfaceId kId{CC_NS "IDiscoveryController", 0x2efe6f18};
};
struct IRemoteDfuController : IStandard {
  static constexpr InterfaceId kId{CC_NS "IRemoteDfuController", 0xc1d23e44};
};
struct IVisibilityController : IStandard {
  static constexpr InterfaceId kId{CC_NS "IVisibilityController", 0xfc126fca};
};

// Implemented by the client's listeners. A binding whose parent is not IStandard names
// it as `Parent`.
struct IErrorListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IErrorListener", 0x72571650};
};
struct IDiscoveryListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IDiscoveryListener", 0x31eda6c8};
};
struct IVisibilityListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IVisibilityListener", 0xbbc473d4};
};
struct IAutoPairListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAutoPairListener", 0x4cdb58a8};
};
struct IAssociationStateListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAssociationStateListener", 0x4c9e1883};
};
struct IConnectionStateListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IConnectionStateListener", 0x146ef284};
};
struct IAccessoryInformationListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IAccessoryInformationListener", 0x8d0b3bee};
};
struct IAccessoryInformationListener2 : IAccessoryInformationListener {
  using Parent = IAccessoryInformationListener;
  static constexpr InterfaceId kId{CC_NS "IAccessoryInformationListener2", 0xc6fe9245};
};
struct IRemoteDfuListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IRemoteDfuListener", 0x6a38e4f0};
};
struct IBluetoothPairingListener : IStandard {
  static constexpr InterfaceId kId{CC_NS "IBluetoothPairingListener", 0xdeef88ba};
};

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller

#undef CC_NS
