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

// One entry with no arguments: the kOnCriticalError slot calls Impl::onCriticalError, which must
// be a member of type void(). Each entry in these tables names its slot, its argument shape from
// listener_slot, the member's signature and the member in that order.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IErrorListener> {
  using type = TypeList<Method<listener_slots::error_listener::kOnCriticalError,
                               listener_slot::NoArgs, void(), &Impl::onCriticalError>>;
};

// The three entries use two argument shapes. The start and stop slots pass only the controller
// view. kOnDiscovered also passes the accessories as an ArrayView whose elements are const
// BasePtr, so Impl can read the entries but not reseat them.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IDiscoveryListener> {
  using Controller = View<connectivity::IDiscoveryController>;
  using Accessories = ArrayView<const BasePtr<connectivity::IAccessory>>;
  using type = TypeList<
      Method<listener_slots::discovery_listener::kOnDiscoveryStarted, listener_slot::InterfaceArg,
             void(Controller), &Impl::onDiscoveryStarted>,
      Method<listener_slots::discovery_listener::kOnDiscoveryStopped, listener_slot::InterfaceArg,
             void(Controller), &Impl::onDiscoveryStopped>,
      Method<listener_slots::discovery_listener::kOnDiscovered, listener_slot::InterfaceArrayArgs,
             void(Controller, Accessories), &Impl::onDiscovered>>;
};

// Started and stopped each carry only the visibility controller's view. IRemoteDfuListener's table
// below uses the same member names onStarted and onStopped with a different controller view type,
// so a class serving both listeners has these names overloaded.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IVisibilityListener> {
  using Controller = View<connectivity::IVisibilityController>;
  using type = TypeList<Method<listener_slots::visibility_listener::kOnStarted,
                               listener_slot::InterfaceArg, void(Controller), &Impl::onStarted>,
                        Method<listener_slots::visibility_listener::kOnStopped,
                               listener_slot::InterfaceArg, void(Controller), &Impl::onStopped>>;
};

// The state arrives by const reference to the caller's AutoPairState through the
// InterfaceStateArgs<State> shape, so Impl must copy it to keep it. kOnAutoPaired passes two views
// through TwoInterfaceArgs: the controller first, then the paired accessory.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAutoPairListener> {
  using Controller = View<connectivity::IAutoPairController>;
  using State = connectivity::AutoPairState;
  using type = TypeList<
      Method<listener_slots::auto_pair_listener::kOnStateChanged,
             listener_slot::InterfaceStateArgs<State>, void(Controller, const State&),
             &Impl::onStateChanged>,
      Method<listener_slots::auto_pair_listener::kOnAutoPaired, listener_slot::TwoInterfaceArgs,
             void(Controller, View<connectivity::IAccessory>), &Impl::onAutoPaired>>;
};

// onStateChanged(accessory, state, information): the one method of the association-state
// and connection-state listeners.
template <class Impl, size_t Slot, class State, class Information>
using StateChangedMethods =
    TypeList<Method<Slot, listener_slot::InterfaceStateInterfaceArgs<State>,
                    void(View<connectivity::IAccessory>, const State&, View<Information>),
                    &Impl::onStateChanged>>;

// Built from StateChangedMethods, so Impl::onStateChanged here takes an accessory view, a const
// AssociationState& and a view of IAssociationStateInformation. That information interface has an
// empty method table in the service's cores.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAssociationStateListener> {
  using type =
      StateChangedMethods<Impl, listener_slots::association_state_listener::kOnStateChanged,
                          connectivity::AssociationState,
                          connectivity::IAssociationStateInformation>;
};

// The same shape as the association table, with ConnectionState and IConnectionStateInformation
// instead. A class implementing both listeners therefore has two onStateChanged overloads that
// differ only in the state and information types.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IConnectionStateListener> {
  using type =
      StateChangedMethods<Impl, listener_slots::connection_state_listener::kOnStateChanged,
                          connectivity::ConnectionState, connectivity::IConnectionStateInformation>;
};

// Four entries, all led by the accessory's view. The battery level arrives as an int32_t by value.
// The alias entries pass two accessory views in the order the TwoInterfaceArgs shape delivers
// them. The new name is a StringView over the caller's bytes, so Impl must copy it to keep it past
// the call.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAccessoryInformationListener> {
  using Accessory = View<connectivity::IAccessory>;
  using type = TypeList<
      Method<listener_slots::accessory_information_listener::kOnBatteryLevelChanged,
             listener_slot::InterfaceI32Args, void(Accessory, int32_t),
             &Impl::onBatteryLevelChanged>,
      Method<listener_slots::accessory_information_listener::kOnAliasAdded,
             listener_slot::TwoInterfaceArgs, void(Accessory, Accessory), &Impl::onAliasAdded>,
      Method<listener_slots::accessory_information_listener::kOnAliasRemoved,
             listener_slot::TwoInterfaceArgs, void(Accessory, Accessory), &Impl::onAliasRemoved>,
      Method<listener_slots::accessory_information_listener::kOnNameChanged,
             listener_slot::InterfaceStringArgs, void(Accessory, StringView),
             &Impl::onNameChanged>>;
};

// The parent's methods first, in the same table.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IAccessoryInformationListener2> {
  using type = Concat<
      typename InterfaceMethods<Impl, connectivity::IAccessoryInformationListener>::type,
      TypeList<Method<listener_slots::accessory_information_listener::kOnFirmwareVersionAvailable,
                      listener_slot::InterfaceStringArgs,
                      void(View<connectivity::IAccessory>, StringView),
                      &Impl::onFirmwareVersionAvailable>>>;
};

// Three entries, each taking only the remote DFU controller's view: started, updated and failed.
// None carries a progress or error value, so Impl must query the controller for any detail.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IRemoteDfuListener> {
  using Controller = View<connectivity::IRemoteDfuController>;
  using type = TypeList<Method<listener_slots::remote_dfu_listener::kOnStarted,
                               listener_slot::InterfaceArg, void(Controller), &Impl::onStarted>,
                        Method<listener_slots::remote_dfu_listener::kOnUpdated,
                               listener_slot::InterfaceArg, void(Controller), &Impl::onUpdated>,
                        Method<listener_slots::remote_dfu_listener::kOnFailed,
                               listener_slot::InterfaceArg, void(Controller), &Impl::onFailed>>;
};

// kOnRequestReceived passes three views: the controller, the accessory and the pairing request.
// kOnCompleted passes the controller and the accessory, then an AssociationState by const
// reference. The outcome is reported in the association-state type, not a pairing-specific one.
template <class Impl>
struct InterfaceMethods<Impl, connectivity::IBluetoothPairingListener> {
  using Controller = View<connectivity::IBluetoothPairingController>;
  using Accessory = View<connectivity::IAccessory>;
  using State = connectivity::AssociationState;
  using type =
      TypeList<Method<listener_slots::bluetooth_pairing_listener::kOnRequestReceived,
                      listener_slot::ThreeInterfaceArgs,
                      void(Controller, Accessory, View<connectivity::IBluetoothPairingRequest>),
                      &Impl::onRequestReceived>,
               Method<listener_slots::bluetooth_pairing_listener::kOnCompleted,
                      listener_slot::TwoInterfacesStateArgs<State>,
                      void(Controller, Accessory, const State&), &Impl::onCompleted>>;
};

}  // namespace ozmi::detail::ozmi_base
