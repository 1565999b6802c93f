// The accessory states that events carry as 32-bit integers.
#pragma once

#include <cstdint>

namespace com::tarsil::quor::client::quban {

enum class AccessoryDiscoveryState : int32_t { UNKNOWN = 0, STARTED = 1, STOPPED = 2, ABORTED = 3 };

enum class AccessoryAutopairState : int32_t {
  UNKNOWN = 0,
  STARTED = 1,
  STOPPED = 2,
  ABORTED = 3,
  PAIRED = 4,
};

enum class AccessoryPairingState : int32_t {
  UNKNOWN = 0,
  PAIRED = 1,
  UNPAIRED = 2,
  PAIRING = 3,
  UNPAIRING = 4,
  PAIRING_ABORTED = 5,
  UNPAIRING_ABORTED = 6,
};

enum class AccessoryConnectionState : int32_t {
  UNKNOWN = 0,
  CONNECTED = 1,
  DISCONNECTED = 2,
  CONNECTING = 3,
  DISCONNECTING = 4,
  CONNECTING_ABORTED = 5,
  DISCONNECTING_ABORTED = 6,
};

enum class AccessoryDfuState : int32_t {
  UNKNOWN = 0,
  UPDATED = 1,
  FAILED = 2,
  STARTED = 3,
  ABORTED = 4,
  REJECTED = 5,
  REQUESTED = 6,
};

// Unnamed values: 0 no error, 1 ended by the remote user, 2 ended by the host user, 3 any
// other reason.
enum class AccessoryDisconnectionReason : int32_t {};

}  // namespace com::tarsil::quor::client::quban
