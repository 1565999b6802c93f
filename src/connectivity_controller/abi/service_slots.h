// Method-table slots of the service's own interfaces: one C function type per slot shape
// and, per method, one declaration of its slot number, function type and name. The
// bindings call through these declarations; service-side implementation cores build their
// entries to them.
//
// After self: a result object (the caller's empty value, filled in place) comes first,
// then the arguments. An interface pointer is one word, lent for the call; text is data
// pointer and length in bytes; an enumeration value or MacAddress argument is the address
// of the caller's structure; a bool is one word, bit 0; a duration is the 16-byte
// structure by value. A result of one word (interface pointer with one reference for the
// caller, bool in bit 0, int32 in the low half, MacAddress in the low six bytes) is the
// value word of an AbiResult; every other entry returns the error word alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "connectivity_controller/enums.h"
#include "connectivity_controller/values.h"
#include "ozmi/abi/abi_call.h"
#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::abi {

using ::ozmi::abi::AbiError;
using ::ozmi::abi::AbiResult;
using ::ozmi::abi::SlotDecl;

namespace slot {
using NoArgs = ::ozmi::abi::slot::NoArgs;
using InterfaceArg = AbiError(void* self, void* object);
using TwoInterfaceArgs = AbiError(void* self, void* first, void* second);
// Shape with a second argument after the structure: the address of the caller's structure, then a
// 32-bit integer passed as its own argument. Only the error word comes back. setMaximumConnections
// uses it, for example as (&Protocol::BLUETOOTH, 2).
template <class S>
using StructI32Args = AbiError(void* self, const S* value, int32_t number);

using ValueResult = AbiResult(void* self);
using ValueFromInterface = AbiResult(void* self, void* object);
using ValueFromText = AbiResult(void* self, const char* text, size_t textSize);
// Shape for an argument passed as the address of the caller's structure. It carries every
// enumeration argument (Protocol, AccessoryCategory, BluetoothPairingVariant) and the MacAddress
// of getAccessoryByAddress, and the answer is the value word of an AbiResult.
template <class S>
using ValueFromStruct = AbiResult(void* self, const S* value);
using ValueFromBool = AbiResult(void* self, uintptr_t flag);
using ValueFromDuration = AbiResult(void* self, RealTimeDuration duration);

// Shape for a result too large for a word. The caller makes an empty R and passes its address
// right after self, and the callee fills it in place. Only the error word is returned, so the
// caller keeps ownership of R whether or not the call fails.
template <class R>
using ObjectResult = AbiError(void* self, R* result);
// Result object first, then one lent interface word. The three accessory-list methods use it with
// the filter as that interface, and the filter may be the word 0.
template <class R>
using ObjectResultFromInterface = AbiError(void* self, R* result, void* object);
}  // namespace slot

namespace slots {

namespace connectivity_manager {
// Slot numbers are positions in the service's table and must match it exactly. In every table here
// the first declared method sits at 3, and no lower slot is declared in this file.
inline constexpr SlotDecl<slot::ValueResult> kGetConnectivityController{
    3, "getConnectivityController"};
}

namespace connectivity_controller {
// Getters and makers share the ValueResult shape: the value word is an interface pointer carrying
// one reference that the caller now owns.
inline constexpr SlotDecl<slot::ValueResult> kGetProjectionController{3, "getProjectionController"};
inline constexpr SlotDecl<slot::ValueResult> kMakeDiscoveryController{4, "makeDiscoveryController"};
inline constexpr SlotDecl<slot::ValueResult> kGetProtocolController{5, "getProtocolController"};
inline constexpr SlotDecl<slot::ValueResult> kGetAutoPairController{6, "getAutoPairController"};
inline constexpr SlotDecl<slot::ValueResult> kGetMonitor{7, "getMonitor"};
inline constexpr SlotDecl<slot::ValueResult> kGetConnectionController{8, "getConnectionController"};
inline constexpr SlotDecl<slot::ValueResult> kGetVisibilityController{9, "getVisibilityController"};
inline constexpr SlotDecl<slot::ValueResult> kGetRemoteControlController{
    10, "getRemoteControlController"};
inline constexpr SlotDecl<slot::ValueResult> kGetAssociationController{11,
                                                                       "getAssociationController"};
inline constexpr SlotDecl<slot::ValueResult> kMakeAccessoryFilterBuilder{
    12, "makeAccessoryFilterBuilder"};
// The array is the result object, filled in place, and the filter word follows it, so the callee
// receives (self, &array, filter).
inline constexpr SlotDecl<slot::ObjectResultFromInterface<AccessoryArray>> kGetConnectedAccessories{
    13, "getConnectedAccessories"};
inline constexpr SlotDecl<slot::ObjectResultFromInterface<AccessoryArray>>
    kGetAssociatedAccessories{14, "getAssociatedAccessories"};
inline constexpr SlotDecl<slot::ObjectResultFromInterface<AccessoryArray>>
    kGetDiscoveredAccessories{15, "getDiscoveredAccessories"};
// The address of the caller's MacAddress is passed, not the six bytes themselves, whereas a
// MacAddress result comes back packed into a word.
inline constexpr SlotDecl<slot::ValueFromStruct<MacAddress>> kGetAccessoryByAddress{
    16, "getAccessoryByAddress"};
// Text travels as a data pointer and a byte length: an identity of 5 bytes arrives as (data, 5).
inline constexpr SlotDecl<slot::ValueFromText> kGetAccessoryByIdentity{17,
                                                                       "getAccessoryByIdentity"};
// The listener word is lent for the call, and the value word returned is a subscription interface
// with one reference for the caller.
inline constexpr SlotDecl<slot::ValueFromInterface> kAddErrorListener{18, "addErrorListener"};
}  // namespace connectivity_controller

namespace monitor {
// Monitor slots 3 to 8 each take one listener word and answer with a subscription word, one slot
// per listener kind.
inline constexpr SlotDecl<slot::ValueFromInterface> kAddAccessoryInformationListener{
    3, "addAccessoryInformationListener"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddConnectionStateListener{
    4, "addConnectionStateListener"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddAssociationStateListener{
    5, "addAssociationStateListener"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddCapabilityStateListener{
    6, "addCapabilityStateListener"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddCapabilitySupportedListener{
    7, "addCapabilitySupportedListener"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddConnectionListListener{
    8, "addConnectionListListener"};
}  // namespace monitor

namespace discovery_controller {
inline constexpr SlotDecl<slot::ValueResult> kMakeSettingsBuilder{3, "makeSettingsBuilder"};
// Two lent interface words, in this order: settings, then listener.
inline constexpr SlotDecl<slot::TwoInterfaceArgs> kStart{4, "start"};
// Self alone, and only the error word comes back.
inline constexpr SlotDecl<slot::NoArgs> kStop{5, "stop"};
}  // namespace discovery_controller

namespace discovery_settings_builder {
inline constexpr SlotDecl<slot::ValueFromStruct<Protocol>> kAddProtocol{3, "addProtocol"};
// The 16-byte RealTimeDuration goes by value, not by address as the enumeration arguments do.
inline constexpr SlotDecl<slot::ValueFromDuration> kDuration{4, "duration"};
inline constexpr SlotDecl<slot::ValueFromStruct<AccessoryCategory>> kAddAccessoryCategory{
    5, "addAccessoryCategory"};
// Answers with the built settings as an interface word, which the controller's start slot takes.
inline constexpr SlotDecl<slot::ValueResult> kBuild{6, "build"};
}  // namespace discovery_settings_builder

namespace visibility_controller {
inline constexpr SlotDecl<slot::ValueResult> kMakeVisibilitySettingsBuilder{
    3, "makeVisibilitySettingsBuilder"};
// Here the listener slot comes before start and stop, so start is 5 in this table but 4 in the
// discovery table; each table is numbered on its own.
inline constexpr SlotDecl<slot::ValueFromInterface> kAddStateListener{4, "addStateListener"};
inline constexpr SlotDecl<slot::InterfaceArg> kStart{5, "start"};
inline constexpr SlotDecl<slot::NoArgs> kStop{6, "stop"};
// The state comes back as an interface word, whose own table is visibility_state below.
inline constexpr SlotDecl<slot::ValueResult> kGetState{7, "getState"};
}  // namespace visibility_controller

namespace visibility_settings_builder {
inline constexpr SlotDecl<slot::ValueFromStruct<Protocol>> kAddProtocol{3, "addProtocol"};
// A bool argument is one word with the flag in bit 0: true is passed as 1 and false as 0.
inline constexpr SlotDecl<slot::ValueFromBool> kDiscoverable{4, "discoverable"};
inline constexpr SlotDecl<slot::ValueFromBool> kConnectable{5, "connectable"};
inline constexpr SlotDecl<slot::ValueFromDuration> kDuration{6, "duration"};
inline constexpr SlotDecl<slot::ValueResult> kBuild{7, "build"};
}  // namespace visibility_settings_builder

namespace visibility_state {
// Bool results come back in bit 0 of the AbiResult value word.
inline constexpr SlotDecl<slot::ValueResult> kIsConnectable{3, "isConnectable"};
inline constexpr SlotDecl<slot::ValueResult> kIsDiscoverable{4, "isDiscoverable"};
inline constexpr SlotDecl<slot::ValueResult> kIsStarted{5, "isStarted"};
}  // namespace visibility_state

namespace auto_pair_controller {
inline constexpr SlotDecl<slot::ValueResult> kMakeSettingsBuilder{3, "makeSettingsBuilder"};
inline constexpr SlotDecl<slot::ValueFromInterface> kAddListener{4, "addListener"};
// Start takes the built settings, and stop at 6 takes nothing.
inline constexpr SlotDecl<slot::InterfaceArg> kStart{5, "start"};
inline constexpr SlotDecl<slot::NoArgs> kStop{6, "stop"};
}  // namespace auto_pair_controller

namespace auto_pair_settings_builder {
inline constexpr SlotDecl<slot::ValueFromStruct<Protocol>> kAddProtocol{3, "addProtocol"};
inline constexpr SlotDecl<slot::ValueFromStruct<AccessoryCategory>> kAddAccessoryCategory{
    4, "addAccessoryCategory"};
inline constexpr SlotDecl<slot::ValueFromDuration> kDuration{5, "duration"};
inline constexpr SlotDecl<slot::ValueResult> kBuild{6, "build"};
}  // namespace auto_pair_settings_builder

namespace association_controller {
inline constexpr SlotDecl<slot::ValueResult> kGetBluetoothPairingController{
    3, "getBluetoothPairingController"};
// Not an interface: a bool in bit 0 of the value word, even though it shares the ValueResult shape
// with the getter above.
inline constexpr SlotDecl<slot::ValueResult> kIsAssociationInProgress{4, "isAssociationInProgress"};
}  // namespace association_controller

namespace bluetooth_pairing_controller {
inline constexpr SlotDecl<slot::ValueFromInterface> kAddRequestListener{3, "addRequestListener"};
inline constexpr SlotDecl<slot::ValueResult> kMakeResponseBuilder{4, "makeResponseBuilder"};
// Accessory first, then the built response, both lent for the call.
inline constexpr SlotDecl<slot::TwoInterfaceArgs> kSendResponse{5, "sendResponse"};
inline constexpr SlotDecl<slot::InterfaceArg> kStart{6, "start"};
// Unlike the stop slots of the feature controllers, this one takes the accessory as a lent
// interface word.
inline constexpr SlotDecl<slot::InterfaceArg> kStop{7, "stop"};
inline constexpr SlotDecl<slot::InterfaceArg> kUnpair{8, "unpair"};
}  // namespace bluetooth_pairing_controller

namespace connection_controller {
inline constexpr SlotDecl<slot::InterfaceArg> kConnect{3, "connect"};
inline constexpr SlotDecl<slot::InterfaceArg> kDisconnect{4, "disconnect"};
// Only the error word comes back. The maximum is read back through slot 6, which answers with the
// int32 in the low half of the value word.
inline constexpr SlotDecl<slot::StructI32Args<Protocol>> kSetMaximumConnections{
    5, "setMaximumConnections"};
inline constexpr SlotDecl<slot::ValueFromStruct<Protocol>> kGetMaximumConnections{
    6, "getMaximumConnections"};
}  // namespace connection_controller

namespace remote_controller {
// Takes the accessory whose DFU controller is wanted and answers with an interface word.
inline constexpr SlotDecl<slot::ValueFromInterface> kGetRemoteDfuController{
    3, "getRemoteDfuController"};
}

namespace connection_state_information {
// The reason is an enumeration structure, filled in place in the caller's result object.
inline constexpr SlotDecl<slot::ObjectResult<DisconnectionReason>> kGetDisconnectionReason{
    3, "getDisconnectionReason"};
}

// IAccessory, then IAccessory2 (slot 23) and IAccessory3 (slot 24) in the same table.
namespace accessory {
// Strings, enumerations, arrays and instants come back as result objects, while counts, flags and
// interfaces come back in the value word. The shape alone therefore tells a binding how to read
// each slot.
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetName{3, "getName"};
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetIdentity{4, "getIdentity"};
inline constexpr SlotDecl<slot::ObjectResult<AccessoryCategory>> kGetCategory{5, "getCategory"};
inline constexpr SlotDecl<slot::ObjectResult<CapabilityArray>> kGetCapabilities{6,
                                                                                "getCapabilities"};
inline constexpr SlotDecl<slot::ObjectResult<Protocol>> kGetProtocol{7, "getProtocol"};
inline constexpr SlotDecl<slot::ObjectResult<AccessoryArray>> kGetAliases{8, "getAliases"};
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetSerialNumber{9,
                                                                               "getSerialNumber"};
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetFirmwareVersion{
    10, "getFirmwareVersion"};
// The int32 sits in the low half of the value word.
inline constexpr SlotDecl<slot::ValueResult> kGetVendorId{11, "getVendorId"};
inline constexpr SlotDecl<slot::ValueResult> kGetProductId{12, "getProductId"};
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetSkuId{13, "getSkuId"};
inline constexpr SlotDecl<slot::ValueResult> kGetBatteryLevelInPercent{14,
                                                                       "getBatteryLevelInPercent"};
// An interface word that may be 0 for an accessory without Bluetooth information.
inline constexpr SlotDecl<slot::ValueResult> kGetBluetoothInformation{15,
                                                                      "getBluetoothInformation"};
inline constexpr SlotDecl<slot::ValueResult> kGetUsbInformation{16, "getUsbInformation"};
inline constexpr SlotDecl<slot::ValueResult> kIsConnected{17, "isConnected"};
inline constexpr SlotDecl<slot::ValueResult> kIsAssociated{18, "isAssociated"};
inline constexpr SlotDecl<slot::ObjectResult<CapabilityArray>> kGetCapabilitiesConnected{
    19, "getCapabilitiesConnected"};
// The instant is a result object filled in place, like the strings.
inline constexpr SlotDecl<slot::ObjectResult<RealTimeInstant>> kGetLastConnectedDate{
    20, "getLastConnectedDate"};
inline constexpr SlotDecl<slot::ObjectResult<RealTimeInstant>> kGetLastDisconnectedDate{
    21, "getLastDisconnectedDate"};
inline constexpr SlotDecl<slot::ObjectResult<RealTimeInstant>> kGetLastAssociationDate{
    22, "getLastAssociationDate"};
// Slot 23 is the one method IAccessory2 adds and 24 the one IAccessory3 adds, so the table
// continues without a gap.
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetAvailableFirmwareVersion{
    23, "getAvailableFirmwareVersion"};
inline constexpr SlotDecl<slot::ValueResult> kGetConfiguration{24, "getConfiguration"};
}  // namespace accessory

namespace bluetooth_information {
// The MacAddress is packed into the low six bytes of the value word rather than passed through a
// result object.
inline constexpr SlotDecl<slot::ValueResult> kGetMacAddress{3, "getMacAddress"};
}

namespace usb_information {
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetUsbSerialNumber{
    3, "getUsbSerialNumber"};
}

namespace configuration_entry {
// Answers with an interface word for the feature_orvia table below.
inline constexpr SlotDecl<slot::ValueResult> kGetFeatureOrvia{3, "getFeatureOrvia"};
}

namespace feature_orvia {
inline constexpr SlotDecl<slot::ValueResult> kIsIconOrvia{3, "isIconOrvia"};
inline constexpr SlotDecl<slot::ValueResult> kIsIconMic{4, "isIconMic"};
inline constexpr SlotDecl<slot::ValueResult> kIsIconOrviaMic{5, "isIconOrviaMic"};
}  // namespace feature_orvia

namespace bluetooth_pairing_request {
// The key is a String result object, while the response builder's key slot takes text as data and
// length.
inline constexpr SlotDecl<slot::ObjectResult<::ozmi::String>> kGetKey{3, "getKey"};
inline constexpr SlotDecl<slot::ObjectResult<BluetoothPairingVariant>> kGetVariant{4, "getVariant"};
}  // namespace bluetooth_pairing_request

namespace bluetooth_pairing_response_builder {
inline constexpr SlotDecl<slot::ValueFromBool> kAccept{3, "accept"};
inline constexpr SlotDecl<slot::ValueFromText> kKey{4, "key"};
// Same struct-address shape as the enumeration arguments of the settings builders.
inline constexpr SlotDecl<slot::ValueFromStruct<BluetoothPairingVariant>> kVariant{5, "variant"};
inline constexpr SlotDecl<slot::ValueResult> kBuild{6, "build"};
}  // namespace bluetooth_pairing_response_builder

// IRemoteDfuController, then IRemoteDfuController2 (slot 5) in the same table.
namespace remote_dfu_controller {
inline constexpr SlotDecl<slot::ValueFromInterface> kAddListener{3, "addListener"};
inline constexpr SlotDecl<slot::NoArgs> kStart{4, "start"};
// Slot 5 belongs to IRemoteDfuController2, and like start it takes nothing but self.
inline constexpr SlotDecl<slot::NoArgs> kStartForcedDfu{5, "startForcedDfu"};
}  // namespace remote_dfu_controller

}  // namespace slots

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::abi
