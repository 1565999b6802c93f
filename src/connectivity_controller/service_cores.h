// The implementation cores of the service's own interfaces, generic over the implementing
// class: for each interface, the member of Impl that each slot calls. This is the service's
// side of the bindings (the stand-in service and tests build their objects on it).
//
//   class Accessory : public Base<Core<Accessory, IAccessory3>> {
//    public:
//     String getName();                     // a result object, moved into the caller's
//     int32_t getVendorId();                // the value word
//     BasePtr<IBluetoothInformation> getBluetoothInformation();  // detached into the word
//     ...
//   };
//
// Members have the interface method's name, result and parameters: interfaces arrive as
// views (no reference taken), text as StringView over the caller's bytes, enumeration
// values and MacAddress by reference to the caller's structure, durations by value, bools
// and int32 as values. An interface with parents lists its ancestors' methods first.
#pragma once

#include <type_traits>

#include "connectivity_controller/abi/service_slots.h"
#include "connectivity_controller/enums.h"
#include "connectivity_controller/interfaces.h"
#include "connectivity_controller/values.h"
#include "ozmi/detail/ozmi_base-impl.h"

namespace ozmi::detail::ozmi_base {

namespace service = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;
namespace service_slots = service::abi::slots;

// Interfaces without methods of their own.
template <class Impl, class J>
  requires(std::is_same_v<J, service::IAccessoryFilter> ||
           std::is_same_v<J, service::IDiscoverySettings> ||
           std::is_same_v<J, service::IVisibilitySettings> ||
           std::is_same_v<J, service::IAutoPairSettings> ||
           std::is_same_v<J, service::IBluetoothPairingResponse> ||
           std::is_same_v<J, service::IAssociationStateInformation>)
struct InterfaceMethods<Impl, J> {
  using type = TypeList<>;
};

// The framework's subscription handle, as the service's registrations return it.
template <class Impl>
struct InterfaceMethods<Impl, ISubscription> {
  using type = TypeList<
      Method<abi::slots::kSubscriptionUnsubscribe, abi::slot::NoArgs, void(), &Impl::unsubscribe>>;
};

// A single getter whose slot has no arguments. Impl returns a BasePtr to the connectivity
// controller, which the binding detaches into the caller's word. Unlike the listener tables,
// SlotMethod takes the slot's declaration object by reference and no separate argument-shape tag.
template <class Impl>
struct InterfaceMethods<Impl, service::IConnectivityManager> {
  using type = TypeList<
      SlotMethod<service_slots::connectivity_manager::kGetConnectivityController,
                 BasePtr<service::IConnectivityController>(), &Impl::getConnectivityController>>;
};

// Sixteen entries: ten interface getters, three filtered accessory lists, two lookups and one
// listener registration. The address lookup takes the caller's MacAddress by const reference, and
// the identity lookup takes a StringView over the caller's bytes. Both return a
// BasePtr<IAccessory>.
template <class Impl>
struct InterfaceMethods<Impl, service::IConnectivityController> {
  // A slot with no arguments whose result is BasePtr<J>. The template takes the interface type J
  // rather than the full pointer type.
  template <const auto& Decl, class J, auto Member>
  using Getter = SlotMethod<Decl, BasePtr<J>(), Member>;
  // A slot that takes a view of an accessory filter and returns a service::AccessoryArray object.
  // All three accessory-list entries share this signature.
  template <const auto& Decl, auto Member>
  using List = SlotMethod<Decl, service::AccessoryArray(View<service::IAccessoryFilter>), Member>;
  using type = TypeList<
      Getter<service_slots::connectivity_controller::kGetProjectionController,
             service::IProjectionController, &Impl::getProjectionController>,
      Getter<service_slots::connectivity_controller::kMakeDiscoveryController,
             service::IDiscoveryController, &Impl::makeDiscoveryController>,
      Getter<service_slots::connectivity_controller::kGetProtocolController,
             service::IProtocolController, &Impl::getProtocolController>,
      Getter<service_slots::connectivity_controller::kGetAutoPairController,
             service::IAutoPairController, &Impl::getAutoPairController>,
      Getter<service_slots::connectivity_controller::kGetMonitor, service::IMonitor,
             &Impl::getMonitor>,
      Getter<service_slots::connectivity_controller::kGetConnectionController,
             service::IConnectionController, &Impl::getConnectionController>,
      Getter<service_slots::connectivity_controller::kGetVisibilityController,
             service::IVisibilityController, &Impl::getVisibilityController>,
      Getter<service_slots::connectivity_controller::kGetRemoteControlController,
             service::IRemoteController, &Impl::getRemoteControlController>,
      Getter<service_slots::connectivity_controller::kGetAssociationController,
             service::IAssociationController, &Impl::getAssociationController>,
      Getter<service_slots::connectivity_controller::kMakeAccessoryFilterBuilder,
             service::IAccessoryFilterBuilder, &Impl::makeAccessoryFilterBuilder>,
      List<service_slots::connectivity_controller::kGetConnectedAccessories,
           &Impl::getConnectedAccessories>,
      List<service_slots::connectivity_controller::kGetAssociatedAccessories,
           &Impl::getAssociatedAccessories>,
      List<service_slots::connectivity_controller::kGetDiscoveredAccessories,
           &Impl::getDiscoveredAccessories>,
      SlotMethod<service_slots::connectivity_controller::kGetAccessoryByAddress,
                 BasePtr<service::IAccessory>(const service::MacAddress&),
                 &Impl::getAccessoryByAddress>,
      SlotMethod<service_slots::connectivity_controller::kGetAccessoryByIdentity,
                 BasePtr<service::IAccessory>(StringView), &Impl::getAccessoryByIdentity>,
      SlotMethod<service_slots::connectivity_controller::kAddErrorListener,
                 BasePtr<ISubscription>(View<service::IErrorListener>), &Impl::addErrorListener>>;
};

// Six registrations, each taking a listener view and returning the subscription handle. Every
// member is of the form addXListener, and the entry kAddConnectionListListener is paired with
// IConnectedListListener.
template <class Impl>
struct InterfaceMethods<Impl, service::IMonitor> {
  // Each registration takes a view, which takes no reference. An Impl that must call the listener
  // after the registration returns has to hold its own reference. The returned ISubscription is
  // what the caller later passes through the unsubscribe slot.
  template <const auto& Decl, class Listener, auto Member>
  using Add = SlotMethod<Decl, BasePtr<ISubscription>(View<Listener>), Member>;
  using type =
      TypeList<Add<service_slots::monitor::kAddAccessoryInformationListener,
                   service::IAccessoryInformationListener, &Impl::addAccessoryInformationListener>,
               Add<service_slots::monitor::kAddConnectionStateListener,
                   service::IConnectionStateListener, &Impl::addConnectionStateListener>,
               Add<service_slots::monitor::kAddAssociationStateListener,
                   service::IAssociationStateListener, &Impl::addAssociationStateListener>,
               Add<service_slots::monitor::kAddCapabilityStateListener,
                   service::ICapabilityStateListener, &Impl::addCapabilityStateListener>,
               Add<service_slots::monitor::kAddCapabilitySupportedListener,
                   service::ICapabilitySupportedListener, &Impl::addCapabilitySupportedListener>,
               Add<service_slots::monitor::kAddConnectionListListener,
                   service::IConnectedListListener, &Impl::addConnectionListListener>>;
};

// Unlike visibility and auto-pair, discovery takes its listener as an argument to start, alongside
// the settings view. A discovery controller therefore has no separate subscription, and stop takes
// no arguments.
template <class Impl>
struct InterfaceMethods<Impl, service::IDiscoveryController> {
  using type = TypeList<
      SlotMethod<service_slots::discovery_controller::kMakeSettingsBuilder,
                 BasePtr<service::IDiscoverySettingsBuilder>(), &Impl::makeSettingsBuilder>,
      SlotMethod<service_slots::discovery_controller::kStart,
                 void(View<service::IDiscoverySettings>, View<service::IDiscoveryListener>),
                 &Impl::start>,
      SlotMethod<service_slots::discovery_controller::kStop, void(), &Impl::stop>>;
};

// Each setter returns a BasePtr to the builder itself, so calls can be chained. build returns the
// settings interface, which has no methods of its own. The protocol and category arrive by const
// reference to the caller's structure, and the duration arrives by value.
template <class Impl>
struct InterfaceMethods<Impl, service::IDiscoverySettingsBuilder> {
  using Self = BasePtr<service::IDiscoverySettingsBuilder>;
  using type =
      TypeList<SlotMethod<service_slots::discovery_settings_builder::kAddProtocol,
                          Self(const service::Protocol&), &Impl::addProtocol>,
               SlotMethod<service_slots::discovery_settings_builder::kDuration,
                          Self(service::RealTimeDuration), &Impl::duration>,
               SlotMethod<service_slots::discovery_settings_builder::kAddAccessoryCategory,
                          Self(const service::AccessoryCategory&), &Impl::addAccessoryCategory>,
               SlotMethod<service_slots::discovery_settings_builder::kBuild,
                          BasePtr<service::IDiscoverySettings>(), &Impl::build>>;
};

// The state listener is registered separately through addStateListener and returns a subscription,
// so start takes only the settings view. getState returns an IVisibilityState object whose three
// flags are read through its own table.
template <class Impl>
struct InterfaceMethods<Impl, service::IVisibilityController> {
  using type =
      TypeList<SlotMethod<service_slots::visibility_controller::kMakeVisibilitySettingsBuilder,
                          BasePtr<service::IVisibilitySettingsBuilder>(),
                          &Impl::makeVisibilitySettingsBuilder>,
               SlotMethod<service_slots::visibility_controller::kAddStateListener,
                          BasePtr<ISubscription>(View<service::IVisibilityListener>),
                          &Impl::addStateListener>,
               SlotMethod<service_slots::visibility_controller::kStart,
                          void(View<service::IVisibilitySettings>), &Impl::start>,
               SlotMethod<service_slots::visibility_controller::kStop, void(), &Impl::stop>,
               SlotMethod<service_slots::visibility_controller::kGetState,
                          BasePtr<service::IVisibilityState>(), &Impl::getState>>;
};

// The same chaining pattern as the discovery builder. discoverable and connectable take a bool by
// value, and there is no category setter.
template <class Impl>
struct InterfaceMethods<Impl, service::IVisibilitySettingsBuilder> {
  using Self = BasePtr<service::IVisibilitySettingsBuilder>;
  using type = TypeList<SlotMethod<service_slots::visibility_settings_builder::kAddProtocol,
                                   Self(const service::Protocol&), &Impl::addProtocol>,
                        SlotMethod<service_slots::visibility_settings_builder::kDiscoverable,
                                   Self(bool), &Impl::discoverable>,
                        SlotMethod<service_slots::visibility_settings_builder::kConnectable,
                                   Self(bool), &Impl::connectable>,
                        SlotMethod<service_slots::visibility_settings_builder::kDuration,
                                   Self(service::RealTimeDuration), &Impl::duration>,
                        SlotMethod<service_slots::visibility_settings_builder::kBuild,
                                   BasePtr<service::IVisibilitySettings>(), &Impl::build>>;
};

// Three no-argument flags, each returned as a bool value. They are read from the object getState
// returned.
template <class Impl>
struct InterfaceMethods<Impl, service::IVisibilityState> {
  using type = TypeList<
      SlotMethod<service_slots::visibility_state::kIsConnectable, bool(), &Impl::isConnectable>,
      SlotMethod<service_slots::visibility_state::kIsDiscoverable, bool(), &Impl::isDiscoverable>,
      SlotMethod<service_slots::visibility_state::kIsStarted, bool(), &Impl::isStarted>>;
};

// The listener is added through its own slot and returns a subscription, as with visibility. start
// takes only the settings view, and stop takes no arguments.
template <class Impl>
struct InterfaceMethods<Impl, service::IAutoPairController> {
  using type = TypeList<
      SlotMethod<service_slots::auto_pair_controller::kMakeSettingsBuilder,
                 BasePtr<service::IAutoPairSettingsBuilder>(), &Impl::makeSettingsBuilder>,
      SlotMethod<service_slots::auto_pair_controller::kAddListener,
                 BasePtr<ISubscription>(View<service::IAutoPairListener>), &Impl::addListener>,
      SlotMethod<service_slots::auto_pair_controller::kStart,
                 void(View<service::IAutoPairSettings>), &Impl::start>,
      SlotMethod<service_slots::auto_pair_controller::kStop, void(), &Impl::stop>>;
};

// The same three setters as the discovery settings builder, listed with the category before the
// duration instead of after it. Each entry names its slot explicitly.
template <class Impl>
struct InterfaceMethods<Impl, service::IAutoPairSettingsBuilder> {
  using Self = BasePtr<service::IAutoPairSettingsBuilder>;
  using type =
      TypeList<SlotMethod<service_slots::auto_pair_settings_builder::kAddProtocol,
                          Self(const service::Protocol&), &Impl::addProtocol>,
               SlotMethod<service_slots::auto_pair_settings_builder::kAddAccessoryCategory,
                          Self(const service::AccessoryCategory&), &Impl::addAccessoryCategory>,
               SlotMethod<service_slots::auto_pair_settings_builder::kDuration,
                          Self(service::RealTimeDuration), &Impl::duration>,
               SlotMethod<service_slots::auto_pair_settings_builder::kBuild,
                          BasePtr<service::IAutoPairSettings>(), &Impl::build>>;
};

// Two no-argument entries: a getter for the pairing controller and a bool flag that reports
// whether association is in progress.
template <class Impl>
struct InterfaceMethods<Impl, service::IAssociationController> {
  using type =
      TypeList<SlotMethod<service_slots::association_controller::kGetBluetoothPairingController,
                          BasePtr<service::IBluetoothPairingController>(),
                          &Impl::getBluetoothPairingController>,
               SlotMethod<service_slots::association_controller::kIsAssociationInProgress, bool(),
                          &Impl::isAssociationInProgress>>;
};

// start, stop and unpair each take a single accessory view. sendResponse takes the accessory and a
// response view. IBluetoothPairingResponse has an empty method table, so sendResponse cannot read
// the response through interface slots.
template <class Impl>
struct InterfaceMethods<Impl, service::IBluetoothPairingController> {
  using Accessory = View<service::IAccessory>;
  using type = TypeList<
      SlotMethod<service_slots::bluetooth_pairing_controller::kAddRequestListener,
                 BasePtr<ISubscription>(View<service::IBluetoothPairingListener>),
                 &Impl::addRequestListener>,
      SlotMethod<service_slots::bluetooth_pairing_controller::kMakeResponseBuilder,
                 BasePtr<service::IBluetoothPairingResponseBuilder>(), &Impl::makeResponseBuilder>,
      SlotMethod<service_slots::bluetooth_pairing_controller::kSendResponse,
                 void(Accessory, View<service::IBluetoothPairingResponse>), &Impl::sendResponse>,
      SlotMethod<service_slots::bluetooth_pairing_controller::kStart, void(Accessory),
                 &Impl::start>,
      SlotMethod<service_slots::bluetooth_pairing_controller::kStop, void(Accessory), &Impl::stop>,
      SlotMethod<service_slots::bluetooth_pairing_controller::kUnpair, void(Accessory),
                 &Impl::unpair>>;
};

// connect and disconnect take an accessory view. The maximum-connection setter and getter are
// keyed by the caller's Protocol, passed by const reference. The setter takes the count as an
// int32_t by value, and the getter returns it as the value word.
template <class Impl>
struct InterfaceMethods<Impl, service::IConnectionController> {
  using Accessory = View<service::IAccessory>;
  using type = TypeList<
      SlotMethod<service_slots::connection_controller::kConnect, void(Accessory), &Impl::connect>,
      SlotMethod<service_slots::connection_controller::kDisconnect, void(Accessory),
                 &Impl::disconnect>,
      SlotMethod<service_slots::connection_controller::kSetMaximumConnections,
                 void(const service::Protocol&, int32_t), &Impl::setMaximumConnections>,
      SlotMethod<service_slots::connection_controller::kGetMaximumConnections,
                 int32_t(const service::Protocol&), &Impl::getMaximumConnections>>;
};

// The DFU controller is obtained per accessory: the slot takes an accessory view and returns a
// BasePtr<IRemoteDfuController>.
template <class Impl>
struct InterfaceMethods<Impl, service::IRemoteController> {
  using type =
      TypeList<SlotMethod<service_slots::remote_controller::kGetRemoteDfuController,
                          BasePtr<service::IRemoteDfuController>(View<service::IAccessory>),
                          &Impl::getRemoteDfuController>>;
};

// The one method returns a DisconnectionReason enumeration value as its result. The
// association-state information interface, by contrast, has an empty method table.
template <class Impl>
struct InterfaceMethods<Impl, service::IConnectionStateInformation> {
  using type =
      TypeList<SlotMethod<service_slots::connection_state_information::kGetDisconnectionReason,
                          service::DisconnectionReason(), &Impl::getDisconnectionReason>>;
};

// Twenty getters, none taking an argument. Their results are String objects, enumeration values,
// capability and accessory arrays, int32_t values, BasePtr information interfaces, bools and
// RealTimeInstant values.
template <class Impl>
struct InterfaceMethods<Impl, service::IAccessory> {
  // Unlike the controller's Getter, R is the full result type as written, so both values and
  // BasePtr results pass through unchanged.
  template <const auto& Decl, class R, auto Member>
  using Getter = SlotMethod<Decl, R(), Member>;
  using type = TypeList<
      Getter<service_slots::accessory::kGetName, String, &Impl::getName>,
      Getter<service_slots::accessory::kGetIdentity, String, &Impl::getIdentity>,
      Getter<service_slots::accessory::kGetCategory, service::AccessoryCategory,
             &Impl::getCategory>,
      Getter<service_slots::accessory::kGetCapabilities, service::CapabilityArray,
             &Impl::getCapabilities>,
      Getter<service_slots::accessory::kGetProtocol, service::Protocol, &Impl::getProtocol>,
      Getter<service_slots::accessory::kGetAliases, service::AccessoryArray, &Impl::getAliases>,
      Getter<service_slots::accessory::kGetSerialNumber, String, &Impl::getSerialNumber>,
      Getter<service_slots::accessory::kGetFirmwareVersion, String, &Impl::getFirmwareVersion>,
      Getter<service_slots::accessory::kGetVendorId, int32_t, &Impl::getVendorId>,
      Getter<service_slots::accessory::kGetProductId, int32_t, &Impl::getProductId>,
      Getter<service_slots::accessory::kGetSkuId, String, &Impl::getSkuId>,
      Getter<service_slots::accessory::kGetBatteryLevelInPercent, int32_t,
             &Impl::getBatteryLevelInPercent>,
      Getter<service_slots::accessory::kGetBluetoothInformation,
             BasePtr<service::IBluetoothInformation>, &Impl::getBluetoothInformation>,
      Getter<service_slots::accessory::kGetUsbInformation, BasePtr<service::IUsbInformation>,
             &Impl::getUsbInformation>,
      Getter<service_slots::accessory::kIsConnected, bool, &Impl::isConnected>,
      Getter<service_slots::accessory::kIsAssociated, bool, &Impl::isAssociated>,
      Getter<service_slots::accessory::kGetCapabilitiesConnected, service::CapabilityArray,
             &Impl::getCapabilitiesConnected>,
      Getter<service_slots::accessory::kGetLastConnectedDate, service::RealTimeInstant,
             &Impl::getLastConnectedDate>,
      Getter<service_slots::accessory::kGetLastDisconnectedDate, service::RealTimeInstant,
             &Impl::getLastDisconnectedDate>,
      Getter<service_slots::accessory::kGetLastAssociationDate, service::RealTimeInstant,
             &Impl::getLastAssociationDate>>;
};

// Concat puts all twenty IAccessory entries first, then adds getAvailableFirmwareVersion. Its slot
// lives in the same service_slots::accessory group as the parent's slots.
template <class Impl>
struct InterfaceMethods<Impl, service::IAccessory2> {
  using type = Concat<typename InterfaceMethods<Impl, service::IAccessory>::type,
                      TypeList<SlotMethod<service_slots::accessory::kGetAvailableFirmwareVersion,
                                          String(), &Impl::getAvailableFirmwareVersion>>>;
};

// Built on IAccessory2's table rather than IAccessory's, so this table holds all twenty-two
// entries, ending with getConfiguration.
template <class Impl>
struct InterfaceMethods<Impl, service::IAccessory3> {
  using type = Concat<
      typename InterfaceMethods<Impl, service::IAccessory2>::type,
      TypeList<SlotMethod<service_slots::accessory::kGetConfiguration,
                          BasePtr<service::IConfigurationEntry>(), &Impl::getConfiguration>>>;
};

// The MAC address is returned as a service::MacAddress value; no argument is passed.
template <class Impl>
struct InterfaceMethods<Impl, service::IBluetoothInformation> {
  using type = TypeList<SlotMethod<service_slots::bluetooth_information::kGetMacAddress,
                                   service::MacAddress(), &Impl::getMacAddress>>;
};

// The USB serial number is returned as a String object, which the binding moves into the caller's
// result.
template <class Impl>
struct InterfaceMethods<Impl, service::IUsbInformation> {
  using type = TypeList<SlotMethod<service_slots::usb_information::kGetUsbSerialNumber, String(),
                                   &Impl::getUsbSerialNumber>>;
};

// Returns a BasePtr to the IFeatureOrvia interface, whose three bool flags are read through its
// own table below.
template <class Impl>
struct InterfaceMethods<Impl, service::IConfigurationEntry> {
  using type = TypeList<SlotMethod<service_slots::configuration_entry::kGetFeatureOrvia,
                                   BasePtr<service::IFeatureOrvia>(), &Impl::getFeatureOrvia>>;
};

// Three no-argument flags, each returned as a bool.
template <class Impl>
struct InterfaceMethods<Impl, service::IFeatureOrvia> {
  using type = TypeList<
      SlotMethod<service_slots::feature_orvia::kIsIconOrvia, bool(), &Impl::isIconOrvia>,
      SlotMethod<service_slots::feature_orvia::kIsIconMic, bool(), &Impl::isIconMic>,
      SlotMethod<service_slots::feature_orvia::kIsIconOrviaMic, bool(), &Impl::isIconOrviaMic>>;
};

// The key is returned as a String object and the variant as a BluetoothPairingVariant enumeration
// value. Both are read by the listener that received the request view.
template <class Impl>
struct InterfaceMethods<Impl, service::IBluetoothPairingRequest> {
  using type = TypeList<
      SlotMethod<service_slots::bluetooth_pairing_request::kGetKey, String(), &Impl::getKey>,
      SlotMethod<service_slots::bluetooth_pairing_request::kGetVariant,
                 service::BluetoothPairingVariant(), &Impl::getVariant>>;
};

// The setters chain by returning the builder itself. key takes a StringView over the caller's
// bytes, so Impl must copy the text to keep it. variant takes the enumeration by const reference,
// and build yields the response that sendResponse accepts.
template <class Impl>
struct InterfaceMethods<Impl, service::IBluetoothPairingResponseBuilder> {
  using Self = BasePtr<service::IBluetoothPairingResponseBuilder>;
  using type = TypeList<SlotMethod<service_slots::bluetooth_pairing_response_builder::kAccept,
                                   Self(bool), &Impl::accept>,
                        SlotMethod<service_slots::bluetooth_pairing_response_builder::kKey,
                                   Self(StringView), &Impl::key>,
                        SlotMethod<service_slots::bluetooth_pairing_response_builder::kVariant,
                                   Self(const service::BluetoothPairingVariant&), &Impl::variant>,
                        SlotMethod<service_slots::bluetooth_pairing_response_builder::kBuild,
                                   BasePtr<service::IBluetoothPairingResponse>(), &Impl::build>>;
};

// The listener is added through its own slot and returns a subscription. start takes no arguments,
// because the accessory was already chosen when getRemoteDfuController was called.
template <class Impl>
struct InterfaceMethods<Impl, service::IRemoteDfuController> {
  using type = TypeList<
      SlotMethod<service_slots::remote_dfu_controller::kAddListener,
                 BasePtr<ISubscription>(View<service::IRemoteDfuListener>), &Impl::addListener>,
      SlotMethod<service_slots::remote_dfu_controller::kStart, void(), &Impl::start>>;
};

// Concat keeps the parent's two entries first, then adds startForcedDfu. Its slot is declared in
// the same remote_dfu_controller group as the parent's.
template <class Impl>
struct InterfaceMethods<Impl, service::IRemoteDfuController2> {
  using type = Concat<typename InterfaceMethods<Impl, service::IRemoteDfuController>::type,
                      TypeList<SlotMethod<service_slots::remote_dfu_controller::kStartForcedDfu,
                                          void(), &Impl::startForcedDfu>>>;
};

}  // namespace ozmi::detail::ozmi_base
