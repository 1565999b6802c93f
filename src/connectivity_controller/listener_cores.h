// The implementation cores of the service's listener interfaces, generic over the
// implementing class: for each interface, the member of Impl that each slot calls.
//
//   class Listener : public Base<Core<Listener, IDiscoveryListener>>, public Delegate {
//    public:
//     void onDiscoveryStarted(View<IDiscoveryController> controller);
//     void onDiscoveryStopped(View<IDiscoveryController> controller);
//     void onDiscovered(View<IDiscoveryController> controller,
//                       ArrayView<const BasePtr<IAccessory>> accessories);
//   };
//
// Members return nothing; interface arguments arrive as views (no reference taken), text
// as StringView over the caller's bytes, states by reference to the caller's structure.
// The entries run on the service's threads.
#pragma once

#include "connectivity_controller/abi/listener_slots.h"
#include "connectivity_controller/enums.h"
#include "connectivity_controller/interfaces.h"
#include "ozmi/detail/ozmi_base-impl.h"

namespace ozmi::detail::ozmi_base {

namespace connectivity = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;
namespace listener_slot = connectivity::abi::slot;
namespace listener_slots = connectivity::abi::slots;

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IErrorListener> {
  using type = TypeList<Method<listener_slots::error_listener::kOnCriticalError,
                               listener_slot::NoArgs, &Impl::onCriticalError>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IDiscoveryListener> {
  using type = TypeList<Method<listener_slots::discovery_listener::kOnDiscoveryStarted,
                               listener_slot::InterfaceArg, &Impl::onDiscoveryStarted>,
                        Method<listener_slots::discovery_listener::kOnDiscoveryStopped,
                               listener_slot::InterfaceArg, &Impl::onDiscoveryStopped>,
                        Method<listener_slots::discovery_listener::kOnDiscovered,
                               listener_slot::InterfaceArrayArgs, &Impl::onDiscovered>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IVisibilityListener> {
  using type = TypeList<Method<listener_slots::visibility_listener::kOnStarted,
                               listener_slot::InterfaceArg, &Impl::onStarted>,
                        Method<listener_slots::visibility_listener::kOnStopped,
                               listener_slot::InterfaceArg, &Impl::onStopped>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAutoPairListener> {
  using type =
      TypeList<Method<listener_slots::auto_pair_listener::kOnStateChanged,
                      listener_slot::InterfaceStateArgs<connectivity::AutoPairState>,
                      &Impl::onStateChanged>,
               Method<listener_slots::auto_pair_listener::kOnAutoPaired,
                      listener_slot::TwoInterfaceArgs, &Impl::onAutoPaired>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAssociationStateListener> {
  using type =
      TypeList<Method<listener_slots::association_state_listener::kOnStateChanged,
                      listener_slot::InterfaceStateInterfaceArgs<connectivity::AssociationState>,
                      &Impl::onStateChanged>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IConnectionStateListener> {
  using type =
      TypeList<Method<listener_slots::connection_state_listener::kOnStateChanged,
                      listener_slot::InterfaceStateInterfaceArgs<connectivity::ConnectionState>,
                      &Impl::onStateChanged>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAccessoryInformationListener> {
  using type = TypeList<Method<listener_slots::accessory_information_listener::kOnBatteryLevelChanged,
                               listener_slot::InterfaceI32Args, &Impl::onBatteryLevelChanged>,
                        Method<listener_slots::accessory_information_listener::kOnAliasAdded,
                               listener_slot::TwoInterfaceArgs, &Impl::onAliasAdded>,
                        Method<listener_slots::accessory_information_listener::kOnAliasRemoved,
                               listener_slot::TwoInterfaceArgs, &Impl::onAliasRemoved>,
                        Method<listener_slots::accessory_information_listener::kOnNameChanged,
                               listener_slot::InterfaceStringArgs, &Impl::onNameChanged>>;
};

// The parent's methods first, in the same table.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAccessoryInformationListener2> {
  using type = Concat<
      typename InterfaceMethods<Impl, connectivity::IAccessoryInformationListener>::type,
      TypeList<Method<listener_slots::accessory_information_listener::kOnFirmwareVersionAvailable,
                      listener_slot::InterfaceStringArgs, &Impl::onFirmwareVersionAvailable>>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IRemoteDfuListener> {
  using type = TypeList<Method<listener_slots::remote_dfu_listener::kOnStarted,
                               listener_slot::InterfaceArg, &Impl::onStarted>,
                        Method<listener_slots::remote_dfu_listener::kOnUpdated,
                               listener_slot::InterfaceArg, &Impl::onUpdated>,
                        Method<listener_slots::remote_dfu_listener::kOnFailed,
                               listener_slot::InterfaceArg, &Impl::onFailed>>;
};

template <class Impl>
struct InterfaceMethods<Impl, connectivity::IBluetoothPairingListener> {
  using type =
      TypeList<Method<listener_slots::bluetooth_pairing_listener::kOnRequestReceived,
                      listener_slot::ThreeInterfaceArgs, &Impl::onRequestReceived>,
               Method<listener_slots::bluetooth_pairing_listener::kOnCompleted,
                      listener_slot::TwoInterfacesStateArgs<connectivity::AssociationState>,
                      &Impl::onCompleted>>;
};

}  // namespace ozmi::detail::ozmi_base
