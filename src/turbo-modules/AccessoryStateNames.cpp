/*
 * Maps the int values of five accessory state enums to printable names for log lines, with one
 * lazily built table per enum and lookUp shared for the miss case. Each public function owns a
 * function-local static table, so C++ builds it once, on the first call, even when several event
 * threads call at the same moment; later calls only read it. Returned references stay valid until
 * the process ends, because neither the tables nor the fallback text are ever deleted.
 */
#include "turbo-modules/AccessoryStateNames.h"

#include <unordered_map>

namespace com::tarsil::quor::client {
namespace {

using StateNames = std::unordered_map<int, std::string>;

// The tables and the text below are allocated on first use and never freed: event threads
// may still look a name up while the process exits and runs the library's static destructors.
const std::string& lookUp(const StateNames& names, int state) {
  // One fallback is shared by every table, so a miss returns a reference to lasting storage rather
  // than to a temporary.
  static const std::string& outOfRange = *new std::string("Out of range");
  const auto found = names.find(state);
  // Any value without an entry gets the fallback, negative values included:
  // accessoryDfuStateToString(6) finds its entry, while 7 or -1 gives "Out of range".
  return found == names.end() ? outOfRange : found->second;
}

}  // namespace

const std::string& accessoryDiscoveryStateToString(int state) {
  // Keys must match the int values that callers cast the enum to; a key that is absent changes
  // only the log text, never the control flow.
  static const StateNames& names = *new StateNames{
      {0, "AccessoryDiscoveryState::UNKNOWN"},
      {1, "AccessoryDiscoveryState::STARTED"},
      {2, "AccessoryDiscoveryState::STOPPED"},
      {3, "AccessoryDiscoveryState::ABORTED"},
  };
  return lookUp(names, state);
}

const std::string& accessoryAutopairStateToString(int state) {
  static const StateNames& names = *new StateNames{
      {0, "AccessoryAutopairState::UNKNOWN"}, {1, "AccessoryAutopairState::STARTED"},
      {2, "AccessoryAutopairState::STOPPED"}, {3, "AccessoryAutopairState::ABORTED"},
      {4, "AccessoryAutopairState::PAIRED"},
  };
  return lookUp(names, state);
}

const std::string& accessoryPairingStateToString(int state) {
  static const StateNames& names = *new StateNames{
      {0, "AccessoryPairingState::UNKNOWN"},         {1, "AccessoryPairingState::PAIRED"},
      {2, "AccessoryPairingState::UNPAIRED"},        {3, "AccessoryPairingState::PAIRING"},
      {4, "AccessoryPairingState::UNPAIRING"},       {5, "AccessoryPairingState::PAIRING_ABORTED"},
      {6, "AccessoryPairingState::UNPAIRING_ABORTED"},
  };
  return lookUp(names, state);
}

const std::string& accessoryConnectionStateToString(int state) {
  static const StateNames& names = *new StateNames{
      {0, "AccessoryConnectionState::UNKNOWN"},
      {1, "AccessoryConnectionState::CONNECTED"},
      {2, "AccessoryConnectionState::DISCONNECTED"},
      {3, "AccessoryConnectionState::CONNECTING"},
      {4, "AccessoryConnectionState::DISCONNECTING"},
      {5, "AccessoryConnectionState::CONNECTING_ABORTED"},
      {6, "AccessoryConnectionState::DISCONNECTING_ABORTED"},
  };
  return lookUp(names, state);
}

const std::string& accessoryDfuStateToString(int state) {
  static const StateNames& names = *new StateNames{
      {0, "AccessoryDfuState::UNKNOWN"}, {1, "AccessoryDfuState::UPDATED"},
      {2, "AccessoryDfuState::FAILED"},  {3, "AccessoryDfuState::STARTED"},
      {4, "AccessoryDfuState::ABORTED"}, {5, "AccessoryDfuState::REJECTED"},
      {6, "AccessoryDfuState::REQUESTED"},
  };
  return lookUp(names, state);
}

}  // namespace com::tarsil::quor::client
