// Binding types of the connectivity controller service's interfaces: full name and type
// hash (generated from the type library), the parent where it is not IStandard (as
// `Parent`), and one binding function per method the library calls, named after the
// method. A binding function runs on the caller's thread until the service returns:
// arguments are passed as they are (text as data and length, interfaces as lent views,
// enumeration values by address, durations by value); a returned error is raised as the
// exception its lineage names; an interface result is an owning pointer, and one that the
// type library declares never null raises AbiBreakError when it is null, as does an
// accessory list holding a null element.
#pragma once

#include <cstdint>

#include "connectivity_controller/abi/service_slots.h"
#include "connectivity_controller/detail/binding_call.h"
#include "connectivity_controller/enums.h"
#include "connectivity_controller/interface_ids.h"
#include "connectivity_controller/values.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/iface/standard.h"
#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller {

using ::ozmi::BasePtr;
using ::ozmi::String;
using ::ozmi::StringView;
using ::ozmi::View;
using ::ozmi::abi::InterfaceId;
using ::ozmi::iface::com::tarsil::ozmi::IStandard;
using ::ozmi::iface::com::tarsil::ozmi::ISubscription;

// Forward declarations let a binding name an interface that is defined further down, such as
// IConnectivityController inside IConnectivityManager.
struct IAccessory;
struct IAccessoryFilter;
struct IAccessoryFilterBuilder;
struct IAccessoryInformationListener;
struct IAssociationController;
struct IAssociationStateListener;
struct IAutoPairController;
struct IAutoPairListener;
struct IAutoPairSettings;
struct IAutoPairSettingsBuilder;
struct IBluetoothInformation;
struct IBluetoothPairingController;
struct IBluetoothPairingListener;
struct IBluetoothPairingResponse;
struct IBluetoothPairingResponseBuilder;
struct ICapabilityStateListener;
struct ICapabilitySupportedListener;
struct IConfigurationEntry;
struct IConnectedListListener;
struct IConnectionController;
struct IConnectionStateListener;
struct IConnectivityController;
struct IDiscoveryController;
struct IDiscoveryListener;
struct IDiscoverySettings;
struct IDiscoverySettingsBuilder;
struct IErrorListener;
struct IFeatureOrvia;
struct IMonitor;
struct IProjectionController;
struct IProtocolController;
struct IRemoteController;
struct IRemoteDfuController;
struct IRemoteDfuListener;
struct IUsbInformation;
struct IVisibilityController;
struct IVisibilityListener;
struct IVisibilitySettings;
struct IVisibilitySettingsBuilder;
struct IVisibilityState;

// Connectivity manager, controller and monitor.

struct IConnectivityManager : IStandard {
  // kId supplies the interface name used in broken-result messages, so a null answer here raises
  // "<this interface's name>.getConnectivityController returned null".
  static constexpr InterfaceId kId = ids::kIConnectivityManager;

  // Never null. A returned error is raised as its lineage's exception first, and a null word with
  // no error then raises AbiBreakError.
  BasePtr<IConnectivityController> getConnectivityController() {
    return binding_detail::InterfaceCall<IConnectivityController>(
        this, abi::slots::connectivity_manager::kGetConnectivityController);
  }
};

// Every getter and maker below takes the never-null path, so a caller never has to test the
// pointers they return.
struct IConnectivityController : IStandard {
  static constexpr InterfaceId kId = ids::kIConnectivityController;

  BasePtr<IDiscoveryController> makeDiscoveryController() {
    return binding_detail::InterfaceCall<IDiscoveryController>(
        this, abi::slots::connectivity_controller::kMakeDiscoveryController);
  }
  // The owning pointer holds the one reference the service handed over with the value word.
  BasePtr<IAutoPairController> getAutoPairController() {
    return binding_detail::InterfaceCall<IAutoPairController>(
        this, abi::slots::connectivity_controller::kGetAutoPairController);
  }
  // The monitor returned is where listeners for accessory information, connection state and
  // association state are added.
  BasePtr<IMonitor> getMonitor() {
    return binding_detail::InterfaceCall<IMonitor>(
        this, abi::slots::connectivity_controller::kGetMonitor);
  }
  BasePtr<IConnectionController> getConnectionController() {
    return binding_detail::InterfaceCall<IConnectionController>(
        this, abi::slots::connectivity_controller::kGetConnectionController);
  }
  BasePtr<IVisibilityController> getVisibilityController() {
    return binding_detail::InterfaceCall<IVisibilityController>(
        this, abi::slots::connectivity_controller::kGetVisibilityController);
  }
  BasePtr<IRemoteController> getRemoteControlController() {
    return binding_detail::InterfaceCall<IRemoteController>(
        this, abi::slots::connectivity_controller::kGetRemoteControlController);
  }
  BasePtr<IAssociationController> getAssociationController() {
    return binding_detail::InterfaceCall<IAssociationController>(
        this, abi::slots::connectivity_controller::kGetAssociationController);
  }
  // A null filter is passed as the word 0.
  AccessoryArray getConnectedAccessories(const View<IAccessoryFilter>& filter) {
    // The service fills the array in place, then each element is tested. With [a, null] the array
    // is replaced by an empty one, which releases a, and AbiBreakError reports "a null element".
    return binding_detail::InterfaceArrayCall<AccessoryArray>(
        this, abi::slots::connectivity_controller::kGetConnectedAccessories, filter.get());
  }
  // Same path as getConnectedAccessories: the filter word may be 0, and a null element raises
  // AbiBreakError.
  AccessoryArray getAssociatedAccessories(const View<IAccessoryFilter>& filter) {
    return binding_detail::InterfaceArrayCall<AccessoryArray>(
        this, abi::slots::connectivity_controller::kGetAssociatedAccessories, filter.get());
  }
  AccessoryArray getDiscoveredAccessories(const View<IAccessoryFilter>& filter) {
    return binding_detail::InterfaceArrayCall<AccessoryArray>(
        this, abi::slots::connectivity_controller::kGetDiscoveredAccessories, filter.get());
  }
  // The identity goes as its bytes and length, so a view into a longer buffer passes only its own
  // range. The accessory returned is never null.
  BasePtr<IAccessory> getAccessoryByIdentity(const StringView& identity) {
    return binding_detail::InterfaceCall<IAccessory>(
        this, abi::slots::connectivity_controller::kGetAccessoryByIdentity, identity.data(),
        identity.size());
  }
  // The listener is lent only for the call, and the subscription returned is owned by the caller
  // and never null.
  BasePtr<ISubscription> addErrorListener(const View<IErrorListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::connectivity_controller::kAddErrorListener, listener.get());
  }
};

// Binds three of the six monitor slots; the other three take listener types declared at the end of
// this file.
struct IMonitor : IStandard {
  static constexpr InterfaceId kId = ids::kIMonitor;

  BasePtr<ISubscription> addAccessoryInformationListener(
      const View<IAccessoryInformationListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::monitor::kAddAccessoryInformationListener, listener.get());
  }
  BasePtr<ISubscription> addConnectionStateListener(
      const View<IConnectionStateListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::monitor::kAddConnectionStateListener, listener.get());
  }
  BasePtr<ISubscription> addAssociationStateListener(
      const View<IAssociationStateListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::monitor::kAddAssociationStateListener, listener.get());
  }
};

// Opaque objects and results of methods the library never calls: names and hashes only.
struct IAccessoryFilter : IStandard {
  // No methods: these types carry only their id, so they can appear as the argument and result
  // types of other bindings.
  static constexpr InterfaceId kId = ids::kIAccessoryFilter;
};
struct IAccessoryFilterBuilder : IStandard {
  static constexpr InterfaceId kId = ids::kIAccessoryFilterBuilder;
};
struct IProjectionController : IStandard {
  static constexpr InterfaceId kId = ids::kIProjectionController;
};
struct IProtocolController : IStandard {
  static constexpr InterfaceId kId = ids::kIProtocolController;
};
struct IDiscoverySettings : IStandard {
  static constexpr InterfaceId kId = ids::kIDiscoverySettings;
};
struct IVisibilitySettings : IStandard {
  static constexpr InterfaceId kId = ids::kIVisibilitySettings;
};
struct IAutoPairSettings : IStandard {
  static constexpr InterfaceId kId = ids::kIAutoPairSettings;
};
struct IBluetoothPairingResponse : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothPairingResponse;
};
struct IAssociationStateInformation : IStandard {
  static constexpr InterfaceId kId = ids::kIAssociationStateInformation;
};
// Its methods (isConnectable, isDiscoverable, isStarted) are never called.
struct IVisibilityState : IStandard {
  static constexpr InterfaceId kId = ids::kIVisibilityState;
};
// Its method (getUsbSerialNumber) is never called.
struct IUsbInformation : IStandard {
  static constexpr InterfaceId kId = ids::kIUsbInformation;
};

// Feature controllers and settings builders. Every setter returns the builder to call next.

struct IDiscoveryController : IStandard {
  static constexpr InterfaceId kId = ids::kIDiscoveryController;

  // Builder chain: makeSettingsBuilder, then the setters, then build, whose settings are passed to
  // start.
  BasePtr<IDiscoverySettingsBuilder> makeSettingsBuilder() {
    return binding_detail::InterfaceCall<IDiscoverySettingsBuilder>(
        this, abi::slots::discovery_controller::kMakeSettingsBuilder);
  }
  // Settings, then listener, the order of the slot's two words, with View::get passing each as one
  // raw word.
  void start(const View<IDiscoverySettings>& settings, const View<IDiscoveryListener>& listener) {
    binding_detail::Call(this, abi::slots::discovery_controller::kStart, settings.get(),
                         listener.get());
  }
  // A failed stop raises its error as an exception, and nothing is returned.
  void stop() { binding_detail::Call(this, abi::slots::discovery_controller::kStop); }
};

struct IDiscoverySettingsBuilder : IStandard {
  static constexpr InterfaceId kId = ids::kIDiscoverySettingsBuilder;

  // Passes the address of the caller's value. The binding returns only after the service does, so
  // a temporary such as Protocol{"USB"} lives long enough.
  BasePtr<IDiscoverySettingsBuilder> addProtocol(const Protocol& protocol) {
    return binding_detail::InterfaceCall<IDiscoverySettingsBuilder>(
        this, abi::slots::discovery_settings_builder::kAddProtocol, &protocol);
  }
  // The 16-byte duration is copied into the call by value.
  BasePtr<IDiscoverySettingsBuilder> duration(RealTimeDuration duration) {
    return binding_detail::InterfaceCall<IDiscoverySettingsBuilder>(
        this, abi::slots::discovery_settings_builder::kDuration, duration);
  }
  // Category goes by address, and the builder returned is never null.
  BasePtr<IDiscoverySettingsBuilder> addAccessoryCategory(const AccessoryCategory& category) {
    return binding_detail::InterfaceCall<IDiscoverySettingsBuilder>(
        this, abi::slots::discovery_settings_builder::kAddAccessoryCategory, &category);
  }
  // Never null, and the settings returned are what start expects.
  BasePtr<IDiscoverySettings> build() {
    return binding_detail::InterfaceCall<IDiscoverySettings>(
        this, abi::slots::discovery_settings_builder::kBuild);
  }
};

struct IVisibilityController : IStandard {
  static constexpr InterfaceId kId = ids::kIVisibilityController;

  BasePtr<IVisibilitySettingsBuilder> makeVisibilitySettingsBuilder() {
    return binding_detail::InterfaceCall<IVisibilitySettingsBuilder>(
        this, abi::slots::visibility_controller::kMakeVisibilitySettingsBuilder);
  }
  // The subscription is never null, and the listener is lent for the call only.
  BasePtr<ISubscription> addStateListener(const View<IVisibilityListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::visibility_controller::kAddStateListener, listener.get());
  }
  // Settings are lent for the call, and errors become exceptions.
  void start(const View<IVisibilitySettings>& settings) {
    binding_detail::Call(this, abi::slots::visibility_controller::kStart, settings.get());
  }
  void stop() { binding_detail::Call(this, abi::slots::visibility_controller::kStop); }
};

struct IVisibilitySettingsBuilder : IStandard {
  static constexpr InterfaceId kId = ids::kIVisibilitySettingsBuilder;

  BasePtr<IVisibilitySettingsBuilder> addProtocol(const Protocol& protocol) {
    return binding_detail::InterfaceCall<IVisibilitySettingsBuilder>(
        this, abi::slots::visibility_settings_builder::kAddProtocol, &protocol);
  }
  // The flag is wrapped into one word with bit 0 set for true, so true goes as 1 and false as 0.
  BasePtr<IVisibilitySettingsBuilder> discoverable(bool discoverable) {
    return binding_detail::InterfaceCall<IVisibilitySettingsBuilder>(
        this, abi::slots::visibility_settings_builder::kDiscoverable,
        binding_detail::AbiValue<bool>::Wrap(discoverable));
  }
  BasePtr<IVisibilitySettingsBuilder> connectable(bool connectable) {
    return binding_detail::InterfaceCall<IVisibilitySettingsBuilder>(
        this, abi::slots::visibility_settings_builder::kConnectable,
        binding_detail::AbiValue<bool>::Wrap(connectable));
  }
  // Duration goes by value, and a null builder answer raises AbiBreakError naming this interface
  // and duration.
  BasePtr<IVisibilitySettingsBuilder> duration(RealTimeDuration duration) {
    return binding_detail::InterfaceCall<IVisibilitySettingsBuilder>(
        this, abi::slots::visibility_settings_builder::kDuration, duration);
  }
  BasePtr<IVisibilitySettings> build() {
    return binding_detail::InterfaceCall<IVisibilitySettings>(
        this, abi::slots::visibility_settings_builder::kBuild);
  }
};

struct IAutoPairController : IStandard {
  static constexpr InterfaceId kId = ids::kIAutoPairController;

  // Never null, and this builder's build result is what start takes.
  BasePtr<IAutoPairSettingsBuilder> makeSettingsBuilder() {
    return binding_detail::InterfaceCall<IAutoPairSettingsBuilder>(
        this, abi::slots::auto_pair_controller::kMakeSettingsBuilder);
  }
  BasePtr<ISubscription> addListener(const View<IAutoPairListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::auto_pair_controller::kAddListener, listener.get());
  }
  void start(const View<IAutoPairSettings>& settings) {
    binding_detail::Call(this, abi::slots::auto_pair_controller::kStart, settings.get());
  }
  // Stop takes no settings, and any error it returns is raised.
  void stop() { binding_detail::Call(this, abi::slots::auto_pair_controller::kStop); }
};

struct IAutoPairSettingsBuilder : IStandard {
  static constexpr InterfaceId kId = ids::kIAutoPairSettingsBuilder;

  // Same shape as the discovery builder: the Protocol goes by address and the answer is a
  // never-null builder.
  BasePtr<IAutoPairSettingsBuilder> addProtocol(const Protocol& protocol) {
    return binding_detail::InterfaceCall<IAutoPairSettingsBuilder>(
        this, abi::slots::auto_pair_settings_builder::kAddProtocol, &protocol);
  }
  BasePtr<IAutoPairSettingsBuilder> addAccessoryCategory(const AccessoryCategory& category) {
    return binding_detail::InterfaceCall<IAutoPairSettingsBuilder>(
        this, abi::slots::auto_pair_settings_builder::kAddAccessoryCategory, &category);
  }
  BasePtr<IAutoPairSettingsBuilder> duration(RealTimeDuration duration) {
    return binding_detail::InterfaceCall<IAutoPairSettingsBuilder>(
        this, abi::slots::auto_pair_settings_builder::kDuration, duration);
  }
  BasePtr<IAutoPairSettings> build() {
    return binding_detail::InterfaceCall<IAutoPairSettings>(
        this, abi::slots::auto_pair_settings_builder::kBuild);
  }
};

struct IAssociationController : IStandard {
  static constexpr InterfaceId kId = ids::kIAssociationController;

  // Never null: a null pairing controller raises AbiBreakError naming this interface and method.
  BasePtr<IBluetoothPairingController> getBluetoothPairingController() {
    return binding_detail::InterfaceCall<IBluetoothPairingController>(
        this, abi::slots::association_controller::kGetBluetoothPairingController);
  }
};

struct IBluetoothPairingController : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothPairingController;

  BasePtr<ISubscription> addRequestListener(const View<IBluetoothPairingListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::bluetooth_pairing_controller::kAddRequestListener, listener.get());
  }
  // The builder made here produces the response that sendResponse takes.
  BasePtr<IBluetoothPairingResponseBuilder> makeResponseBuilder() {
    return binding_detail::InterfaceCall<IBluetoothPairingResponseBuilder>(
        this, abi::slots::bluetooth_pairing_controller::kMakeResponseBuilder);
  }
  // Accessory first, then response, both lent for the call, and any error the service returns is
  // raised here.
  void sendResponse(const View<IAccessory>& accessory,
                    const View<IBluetoothPairingResponse>& response) {
    binding_detail::Call(this, abi::slots::bluetooth_pairing_controller::kSendResponse,
                         accessory.get(), response.get());
  }
  // Takes the accessory as one lent word and returns nothing but a possible error.
  void start(const View<IAccessory>& accessory) {
    binding_detail::Call(this, abi::slots::bluetooth_pairing_controller::kStart, accessory.get());
  }
  // Same one-word shape as start.
  void unpair(const View<IAccessory>& accessory) {
    binding_detail::Call(this, abi::slots::bluetooth_pairing_controller::kUnpair, accessory.get());
  }
};

struct IConnectionController : IStandard {
  static constexpr InterfaceId kId = ids::kIConnectionController;

  // Connect and disconnect answer only with the error word, which is raised here as an exception
  // when it is set.
  void connect(const View<IAccessory>& accessory) {
    binding_detail::Call(this, abi::slots::connection_controller::kConnect, accessory.get());
  }
  void disconnect(const View<IAccessory>& accessory) {
    binding_detail::Call(this, abi::slots::connection_controller::kDisconnect, accessory.get());
  }
};

struct IRemoteController : IStandard {
  static constexpr InterfaceId kId = ids::kIRemoteController;

  // Never null: the DFU controller for the given accessory, which is lent for the call.
  BasePtr<IRemoteDfuController> getRemoteDfuController(const View<IAccessory>& accessory) {
    return binding_detail::InterfaceCall<IRemoteDfuController>(
        this, abi::slots::remote_controller::kGetRemoteDfuController, accessory.get());
  }
};

// Accessories and their companions.

struct IAccessory : IStandard {
  static constexpr InterfaceId kId = ids::kIAccessory;

  // The String is made empty here and filled in place by the service, and on an error it is
  // destroyed before the exception leaves.
  String getName() {
    return binding_detail::ObjectCall<String>(this, abi::slots::accessory::kGetName);
  }
  String getIdentity() {
    return binding_detail::ObjectCall<String>(this, abi::slots::accessory::kGetIdentity);
  }
  // Any name the service sends is kept, and one that names no member compares equal to no
  // constant.
  AccessoryCategory getCategory() {
    return binding_detail::ObjectCall<AccessoryCategory>(this, abi::slots::accessory::kGetCategory);
  }
  // The capability array is a result object filled in place, and its elements are enumeration
  // values, so no null test applies.
  CapabilityArray getCapabilities() {
    return binding_detail::ObjectCall<CapabilityArray>(this,
                                                       abi::slots::accessory::kGetCapabilities);
  }
  // An enumeration result object, to be compared with constants such as Protocol::BLUETOOTH or
  // Protocol::USB.
  Protocol getProtocol() {
    return binding_detail::ObjectCall<Protocol>(this, abi::slots::accessory::kGetProtocol);
  }
  String getSerialNumber() {
    return binding_detail::ObjectCall<String>(this, abi::slots::accessory::kGetSerialNumber);
  }
  String getFirmwareVersion() {
    return binding_detail::ObjectCall<String>(this, abi::slots::accessory::kGetFirmwareVersion);
  }
  // Read from the low half of the value word.
  int32_t getVendorId() {
    return binding_detail::ValueCall<int32_t>(this, abi::slots::accessory::kGetVendorId);
  }
  int32_t getProductId() {
    return binding_detail::ValueCall<int32_t>(this, abi::slots::accessory::kGetProductId);
  }
  int32_t getBatteryLevelInPercent() {
    return binding_detail::ValueCall<int32_t>(this,
                                              abi::slots::accessory::kGetBatteryLevelInPercent);
  }
  // Null for an accessory without Bluetooth information: the one interface result that is
  // handed on without a test, since callers read null as "no address".
  BasePtr<IBluetoothInformation> getBluetoothInformation() {
    return binding_detail::ValueCall<BasePtr<IBluetoothInformation>>(
        this, abi::slots::accessory::kGetBluetoothInformation);
  }
  // Read from bit 0 of the value word.
  bool isConnected() {
    return binding_detail::ValueCall<bool>(this, abi::slots::accessory::kIsConnected);
  }
  bool isAssociated() {
    return binding_detail::ValueCall<bool>(this, abi::slots::accessory::kIsAssociated);
  }
  // Instant result object, filled in place; the last-disconnected and last-association dates below
  // work the same way.
  RealTimeInstant getLastConnectedDate() {
    return binding_detail::ObjectCall<RealTimeInstant>(
        this, abi::slots::accessory::kGetLastConnectedDate);
  }
  RealTimeInstant getLastDisconnectedDate() {
    return binding_detail::ObjectCall<RealTimeInstant>(
        this, abi::slots::accessory::kGetLastDisconnectedDate);
  }
  RealTimeInstant getLastAssociationDate() {
    return binding_detail::ObjectCall<RealTimeInstant>(
        this, abi::slots::accessory::kGetLastAssociationDate);
  }
};

// Parent names IAccessory as the interface this one extends, and its one method sits at slot 23 of
// the same accessory table.
struct IAccessory2 : IAccessory {
  using Parent = IAccessory;
  static constexpr InterfaceId kId = ids::kIAccessory2;

  String getAvailableFirmwareVersion() {
    return binding_detail::ObjectCall<String>(this,
                                              abi::slots::accessory::kGetAvailableFirmwareVersion);
  }
};

struct IAccessory3 : IAccessory2 {
  using Parent = IAccessory2;
  static constexpr InterfaceId kId = ids::kIAccessory3;

  // Never null: a null configuration raises AbiBreakError.
  BasePtr<IConfigurationEntry> getConfiguration() {
    return binding_detail::InterfaceCall<IConfigurationEntry>(
        this, abi::slots::accessory::kGetConfiguration);
  }
};

struct IBluetoothInformation : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothInformation;

  // The address is read from the low six bytes of the value word.
  MacAddress getMacAddress() {
    return binding_detail::ValueCall<MacAddress>(this,
                                                 abi::slots::bluetooth_information::kGetMacAddress);
  }
};

struct IConfigurationEntry : IStandard {
  static constexpr InterfaceId kId = ids::kIConfigurationEntry;

  // Never null, unlike getBluetoothInformation.
  BasePtr<IFeatureOrvia> getFeatureOrvia() {
    return binding_detail::InterfaceCall<IFeatureOrvia>(
        this, abi::slots::configuration_entry::kGetFeatureOrvia);
  }
};

struct IFeatureOrvia : IStandard {
  static constexpr InterfaceId kId = ids::kIFeatureOrvia;

  // The three icon flags each come back in bit 0 of a value word.
  bool isIconOrvia() {
    return binding_detail::ValueCall<bool>(this, abi::slots::feature_orvia::kIsIconOrvia);
  }
  bool isIconMic() {
    return binding_detail::ValueCall<bool>(this, abi::slots::feature_orvia::kIsIconMic);
  }
  bool isIconOrviaMic() {
    return binding_detail::ValueCall<bool>(this, abi::slots::feature_orvia::kIsIconOrviaMic);
  }
};

struct IBluetoothPairingRequest : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothPairingRequest;

  // The key comes back as a String result object.
  String getKey() {
    return binding_detail::ObjectCall<String>(this, abi::slots::bluetooth_pairing_request::kGetKey);
  }
  // The variant is an enumeration result object, so compare it with the constants, for example ==
  // BluetoothPairingVariant::COMPARE.
  BluetoothPairingVariant getVariant() {
    return binding_detail::ObjectCall<BluetoothPairingVariant>(
        this, abi::slots::bluetooth_pairing_request::kGetVariant);
  }
};

struct IBluetoothPairingResponseBuilder : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothPairingResponseBuilder;

  // Chain accept, key and variant, then build, and pass the result to sendResponse.
  BasePtr<IBluetoothPairingResponseBuilder> accept(bool accept) {
    return binding_detail::InterfaceCall<IBluetoothPairingResponseBuilder>(
        this, abi::slots::bluetooth_pairing_response_builder::kAccept,
        binding_detail::AbiValue<bool>::Wrap(accept));
  }
  // The key text goes as data and byte length, so a 6-byte key is passed as (data, 6).
  BasePtr<IBluetoothPairingResponseBuilder> key(const StringView& key) {
    return binding_detail::InterfaceCall<IBluetoothPairingResponseBuilder>(
        this, abi::slots::bluetooth_pairing_response_builder::kKey, key.data(), key.size());
  }
  // The variant goes by address, like the enumeration arguments of the settings builders.
  BasePtr<IBluetoothPairingResponseBuilder> variant(const BluetoothPairingVariant& variant) {
    return binding_detail::InterfaceCall<IBluetoothPairingResponseBuilder>(
        this, abi::slots::bluetooth_pairing_response_builder::kVariant, &variant);
  }
  // Never null, and it is the response that sendResponse takes.
  BasePtr<IBluetoothPairingResponse> build() {
    return binding_detail::InterfaceCall<IBluetoothPairingResponse>(
        this, abi::slots::bluetooth_pairing_response_builder::kBuild);
  }
};

struct IRemoteDfuController : IStandard {
  static constexpr InterfaceId kId = ids::kIRemoteDfuController;

  BasePtr<ISubscription> addListener(const View<IRemoteDfuListener>& listener) {
    return binding_detail::InterfaceCall<ISubscription>(
        this, abi::slots::remote_dfu_controller::kAddListener, listener.get());
  }
  // Takes nothing but self, and only the error word comes back.
  void start() { binding_detail::Call(this, abi::slots::remote_dfu_controller::kStart); }
};

// Parent names IRemoteDfuController, and startForcedDfu uses slot 5 of the same table.
struct IRemoteDfuController2 : IRemoteDfuController {
  using Parent = IRemoteDfuController;
  static constexpr InterfaceId kId = ids::kIRemoteDfuController2;

  void startForcedDfu() {
    binding_detail::Call(this, abi::slots::remote_dfu_controller::kStartForcedDfu);
  }
};

// Information that reaches the state listeners as arguments.
struct IConnectionStateInformation : IStandard {
  static constexpr InterfaceId kId = ids::kIConnectionStateInformation;

  // The reason is filled in place, so compare it with DisconnectionReason constants such as
  // REMOTE_USER_TERMINATED.
  DisconnectionReason getDisconnectionReason() {
    return binding_detail::ObjectCall<DisconnectionReason>(
        this, abi::slots::connection_state_information::kGetDisconnectionReason);
  }
};

// Listener interfaces, implemented by the client (listener_cores.h); the service calls them.

struct IErrorListener : IStandard {
  // Only kId is declared, since no binding function is needed for methods that are never called
  // from this side.
  static constexpr InterfaceId kId = ids::kIErrorListener;
};
struct IDiscoveryListener : IStandard {
  static constexpr InterfaceId kId = ids::kIDiscoveryListener;
};
struct IVisibilityListener : IStandard {
  static constexpr InterfaceId kId = ids::kIVisibilityListener;
};
struct IAutoPairListener : IStandard {
  static constexpr InterfaceId kId = ids::kIAutoPairListener;
};
struct IAssociationStateListener : IStandard {
  static constexpr InterfaceId kId = ids::kIAssociationStateListener;
};
struct IConnectionStateListener : IStandard {
  static constexpr InterfaceId kId = ids::kIConnectionStateListener;
};
struct IAccessoryInformationListener : IStandard {
  static constexpr InterfaceId kId = ids::kIAccessoryInformationListener;
};
// Parent names IAccessoryInformationListener as the interface this one extends.
struct IAccessoryInformationListener2 : IAccessoryInformationListener {
  using Parent = IAccessoryInformationListener;
  static constexpr InterfaceId kId = ids::kIAccessoryInformationListener2;
};
struct IRemoteDfuListener : IStandard {
  static constexpr InterfaceId kId = ids::kIRemoteDfuListener;
};
struct IBluetoothPairingListener : IStandard {
  static constexpr InterfaceId kId = ids::kIBluetoothPairingListener;
};
// Registered through IMonitor slots the library never calls.
struct ICapabilityStateListener : IStandard {
  static constexpr InterfaceId kId = ids::kICapabilityStateListener;
};
struct ICapabilitySupportedListener : IStandard {
  static constexpr InterfaceId kId = ids::kICapabilitySupportedListener;
};
struct IConnectedListListener : IStandard {
  static constexpr InterfaceId kId = ids::kIConnectedListListener;
};

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller
