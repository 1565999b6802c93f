// The status every accessory operation of the client returns (0: success).
#pragma once

namespace com::tarsil::quor::client::quban {

enum AccessoryControlStatus : int {
  SUCCESS = 0,
  FAILURE = 1,
  TIMEOUT = 2,
  INVALID_ARGUMENT = 4,
  BUSY = 6,
  OUT_OF_MEMORY = 7,
  OUT_OF_RESOURCES = 8,
  NOT_FOUND = 9,
  NOT_SUPPORTED = 10,
  SECURITY = 11,
  SERVER_DISCONNECTED = 12,
  IO = 14,
  TRY_AGAIN = 15,
};

}  // namespace com::tarsil::quor::client::quban
