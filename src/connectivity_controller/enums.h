// The service's enumerations in their structure form: one framework string holding the
// member's name, and one constant per member. The constants are made at load, once for
// the whole library, in the order below (enumerations, then members, as the type library
// declares them), and destroyed in the reverse order at unload.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>

#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller {

// A value of enumeration E: 32 bytes, the framework string of the member's name. Any text
// is accepted; a value equals another (and a constant) when the names are the same bytes.
// Default: the empty name, which equals no member. Across a method table a value travels
// as the address of the structure (arguments and result objects alike).
template <class E>
struct EnumValue {
  ::ozmi::String value;

  // The default value is what a result object starts as: the binding makes R{} and the callee
  // overwrites its string in place.
  EnumValue() = default;
  // Explicit, so a bare C string never turns into an enumeration value unnoticed. Protocol{"USB"}
  // equals Protocol::USB, but passing "USB" where a Protocol is expected does not compile.
  explicit EnumValue(const char* name) : value(name) {}

  // Defined for E itself, so two Protocol values compare but a Protocol and a Capability do not.
  // The test is byte equality of the names, so "USB" and "usb" differ, and in C++20 the != form
  // follows from this one.
  friend bool operator==(const E& a, const E& b) { return a.value == b.value; }
};

// Each enumeration derives from EnumValue of itself and inherits its constructors, so it adds no
// fields and stays exactly one string in size.
struct AccessoryCategory : EnumValue<AccessoryCategory> {
  using EnumValue::EnumValue;
  // The constants are declared here and defined after the braces, because a static member of the
  // class's own type cannot be initialised while the class is incomplete.
  static const AccessoryCategory UNKNOWN, ANY, REMOTE_CONTROLLER, GAME_CONTROLLER, AUDIO_VIDEO,
      NETWORKING, PERIPHERAL, COMPUTER, WEARABLE, IMAGING, HEALTH, PHONE, TOY;
};
// Inline variables give one object for the whole program however many files include this header,
// and each one holds its member's name as its text.
inline const AccessoryCategory AccessoryCategory::UNKNOWN{"UNKNOWN"};
inline const AccessoryCategory AccessoryCategory::ANY{"ANY"};
inline const AccessoryCategory AccessoryCategory::REMOTE_CONTROLLER{"REMOTE_CONTROLLER"};
inline const AccessoryCategory AccessoryCategory::GAME_CONTROLLER{"GAME_CONTROLLER"};
inline const AccessoryCategory AccessoryCategory::AUDIO_VIDEO{"AUDIO_VIDEO"};
inline const AccessoryCategory AccessoryCategory::NETWORKING{"NETWORKING"};
inline const AccessoryCategory AccessoryCategory::PERIPHERAL{"PERIPHERAL"};
inline const AccessoryCategory AccessoryCategory::COMPUTER{"COMPUTER"};
inline const AccessoryCategory AccessoryCategory::WEARABLE{"WEARABLE"};
inline const AccessoryCategory AccessoryCategory::IMAGING{"IMAGING"};
inline const AccessoryCategory AccessoryCategory::HEALTH{"HEALTH"};
inline const AccessoryCategory AccessoryCategory::PHONE{"PHONE"};
inline const AccessoryCategory AccessoryCategory::TOY{"TOY"};

// Capability values travel in CapabilityArray results, such as the one from getCapabilities.
struct Capability : EnumValue<Capability> {
  using EnumValue::EnumValue;
  static const Capability AUDIO_SINK, AUDIO_SOURCE, CALL_GATEWAY, CALL_CLIENT, WIRELESS_CARPLAY,
      WIRED_CARPLAY, IAP2_PHONE, ANDROID_AUTO, PHONEBOOK_SERVER, PHONEBOOK_CLIENT, MESSAGING_SERVER,
      MESSAGING_CLIENT, KEYBOARD, POINTING, HEARING_AID, IR_BLAST, RINGABLE;
};
inline const Capability Capability::AUDIO_SINK{"AUDIO_SINK"};
inline const Capability Capability::AUDIO_SOURCE{"AUDIO_SOURCE"};
inline const Capability Capability::CALL_GATEWAY{"CALL_GATEWAY"};
inline const Capability Capability::CALL_CLIENT{"CALL_CLIENT"};
inline const Capability Capability::WIRELESS_CARPLAY{"WIRELESS_CARPLAY"};
inline const Capability Capability::WIRED_CARPLAY{"WIRED_CARPLAY"};
inline const Capability Capability::IAP2_PHONE{"IAP2_PHONE"};
inline const Capability Capability::ANDROID_AUTO{"ANDROID_AUTO"};
inline const Capability Capability::PHONEBOOK_SERVER{"PHONEBOOK_SERVER"};
inline const Capability Capability::PHONEBOOK_CLIENT{"PHONEBOOK_CLIENT"};
inline const Capability Capability::MESSAGING_SERVER{"MESSAGING_SERVER"};
inline const Capability Capability::MESSAGING_CLIENT{"MESSAGING_CLIENT"};
inline const Capability Capability::KEYBOARD{"KEYBOARD"};
inline const Capability Capability::POINTING{"POINTING"};
inline const Capability Capability::HEARING_AID{"HEARING_AID"};
inline const Capability Capability::IR_BLAST{"IR_BLAST"};
inline const Capability Capability::RINGABLE{"RINGABLE"};

// Protocol values are the arguments of the settings builders' addProtocol slots and of the
// maximum-connections slots.
struct Protocol : EnumValue<Protocol> {
  using EnumValue::EnumValue;
  static const Protocol ANY, BLUETOOTH, USB;
};
// ANY is also the name of an AccessoryCategory constant, but the two never compare, since
// operator== takes only one type.
inline const Protocol Protocol::ANY{"ANY"};
inline const Protocol Protocol::BLUETOOTH{"BLUETOOTH"};
inline const Protocol Protocol::USB{"USB"};

// AssociationState, AutoPairState and ConnectionState follow the same pattern, and their UNKNOWN
// constants are distinct types that never compare with one another.
struct AssociationState : EnumValue<AssociationState> {
  using EnumValue::EnumValue;
  static const AssociationState UNKNOWN, PAIRED, UNPAIRED, ASSOCIATING, DISASSOCIATING,
      ASSOCIATION_ABORTED, DISASSOCIATION_ABORTED;
};
inline const AssociationState AssociationState::UNKNOWN{"UNKNOWN"};
inline const AssociationState AssociationState::PAIRED{"PAIRED"};
inline const AssociationState AssociationState::UNPAIRED{"UNPAIRED"};
inline const AssociationState AssociationState::ASSOCIATING{"ASSOCIATING"};
inline const AssociationState AssociationState::DISASSOCIATING{"DISASSOCIATING"};
inline const AssociationState AssociationState::ASSOCIATION_ABORTED{"ASSOCIATION_ABORTED"};
inline const AssociationState AssociationState::DISASSOCIATION_ABORTED{"DISASSOCIATION_ABORTED"};

struct AutoPairState : EnumValue<AutoPairState> {
  using EnumValue::EnumValue;
  static const AutoPairState UNKNOWN, STARTED, STOPPED, ABORTED, PAIRED;
};
inline const AutoPairState AutoPairState::UNKNOWN{"UNKNOWN"};
inline const AutoPairState AutoPairState::STARTED{"STARTED"};
inline const AutoPairState AutoPairState::STOPPED{"STOPPED"};
inline const AutoPairState AutoPairState::ABORTED{"ABORTED"};
inline const AutoPairState AutoPairState::PAIRED{"PAIRED"};

struct ConnectionState : EnumValue<ConnectionState> {
  using EnumValue::EnumValue;
  static const ConnectionState UNKNOWN, CONNECTED, DISCONNECTED, REJECTED, CONNECTING,
      DISCONNECTING, CONNECTING_ABORTED, DISCONNECTING_ABORTED;
};
inline const ConnectionState ConnectionState::UNKNOWN{"UNKNOWN"};
inline const ConnectionState ConnectionState::CONNECTED{"CONNECTED"};
inline const ConnectionState ConnectionState::DISCONNECTED{"DISCONNECTED"};
inline const ConnectionState ConnectionState::REJECTED{"REJECTED"};
inline const ConnectionState ConnectionState::CONNECTING{"CONNECTING"};
inline const ConnectionState ConnectionState::DISCONNECTING{"DISCONNECTING"};
inline const ConnectionState ConnectionState::CONNECTING_ABORTED{"CONNECTING_ABORTED"};
inline const ConnectionState ConnectionState::DISCONNECTING_ABORTED{"DISCONNECTING_ABORTED"};

// DisconnectionReason values come back from IConnectionStateInformation as result objects.
struct DisconnectionReason : EnumValue<DisconnectionReason> {
  using EnumValue::EnumValue;
  static const DisconnectionReason NO_ERROR, REMOTE_USER_TERMINATED, HOST_USER_TERMINATED,
      GENERAL_ERROR;
};
inline const DisconnectionReason DisconnectionReason::NO_ERROR{"NO_ERROR"};
inline const DisconnectionReason DisconnectionReason::REMOTE_USER_TERMINATED{
    "REMOTE_USER_TERMINATED"};
inline const DisconnectionReason DisconnectionReason::HOST_USER_TERMINATED{"HOST_USER_TERMINATED"};
inline const DisconnectionReason DisconnectionReason::GENERAL_ERROR{"GENERAL_ERROR"};

// A variant travels both ways: as a result object from a pairing request and as a struct-address
// argument to the response builder.
struct BluetoothPairingVariant : EnumValue<BluetoothPairingVariant> {
  using EnumValue::EnumValue;
  static const BluetoothPairingVariant UNKNOWN, DISPLAY, INPUT, COMPARE, CONSENT;
};
inline const BluetoothPairingVariant BluetoothPairingVariant::UNKNOWN{"UNKNOWN"};
inline const BluetoothPairingVariant BluetoothPairingVariant::DISPLAY{"DISPLAY"};
inline const BluetoothPairingVariant BluetoothPairingVariant::INPUT{"INPUT"};
inline const BluetoothPairingVariant BluetoothPairingVariant::COMPARE{"COMPARE"};
inline const BluetoothPairingVariant BluetoothPairingVariant::CONSENT{"CONSENT"};

// Every enumeration value type: the structure is exactly its string.
template <class E>
concept Enumeration = std::derived_from<E, EnumValue<E>> && sizeof(E) == sizeof(::ozmi::String);

// The value must be exactly the 32-byte string with standard layout, so that its address can stand
// for the structure across a method table.
static_assert(sizeof(AccessoryCategory) == 32 && std::is_standard_layout_v<AccessoryCategory>);
// Each of the eight enumerations above is checked against the concept, which is the same test the
// std::hash below requires.
static_assert(Enumeration<AccessoryCategory> && Enumeration<Capability> && Enumeration<Protocol> &&
              Enumeration<AssociationState> && Enumeration<AutoPairState> &&
              Enumeration<ConnectionState> && Enumeration<DisconnectionReason> &&
              Enumeration<BluetoothPairingVariant>);

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller

// Keys of hash maps: the standard hash of the name's characters.
template <ozmi::iface::com::tarsil::vantor::connectivity_controller::Enumeration E>
struct std::hash<E> {
  // Consistent with operator==: equal names give equal views and therefore equal hashes, so any
  // two Protocol values named "BLUETOOTH" land in the same bucket.
  size_t operator()(const E& e) const noexcept {
    return std::hash<std::string_view>{}(std::string_view(e.value));
  }
};
