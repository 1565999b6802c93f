// The service's enumerations the listeners receive, in their structure form: one
// framework string holding the member's name, and one constant per member.
#pragma once

#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller {

// A value of enumeration E. Any text is accepted; a value equals a constant when the
// names are the same bytes. Default: the empty name, which equals no member.
template <class E>
struct EnumValue {
  ::ozmi::String value;

  EnumValue() = default;
  explicit EnumValue(const char* name) : value(name) {}

  friend bool operator==(const E& a, const E& b) { return a.value == b.value; }
};

struct AutoPairState : EnumValue<AutoPairState> {
  using EnumValue::EnumValue;
  static const AutoPairState UNKNOWN, STARTED, STOPPED, ABORTED, PAIRED;
};
inline const AutoPairState AutoPairState::UNKNOWN{"UNKNOWN"};
inline const AutoPairState AutoPairState::STARTED{"STARTED"};
inline const AutoPairState AutoPairState::STOPPED{"STOPPED"};
inline const AutoPairState AutoPairState::ABORTED{"ABORTED"};
inline const AutoPairState AutoPairState::PAIRED{"PAIRED"};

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

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller
