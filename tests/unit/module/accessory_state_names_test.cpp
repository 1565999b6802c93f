// The names of the accessory states in the module's log lines, and "Out of range" for a value
// without one.
#include "turbo-modules/AccessoryStateNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace com::tarsil::quor::client;

TEST(AccessoryStateNamesTest, EveryValueHasItsNameAndOthersAreOutOfRange) {
  struct Row {
    // Each converter hands back a reference to a string, the "Out of range" text included, so the
    // comparison reads a stored string.
    const std::string& (*name)(int);
    int state;
    const char* text;
  };
  // Each converter names a run of values from 0 (discovery 0 to 3, autopair 0 to 4, the other
  // three 0 to 6), and anything else, such as -1, INT_MIN or 9, gives "Out of range"; the DFU
  // names follow their numbers, so UPDATED is 1 and STARTED is 3.
  const Row rows[] = {
      {accessoryDiscoveryStateToString, 0, "AccessoryDiscoveryState::UNKNOWN"},
      {accessoryDiscoveryStateToString, 1, "AccessoryDiscoveryState::STARTED"},
      {accessoryDiscoveryStateToString, 2, "AccessoryDiscoveryState::STOPPED"},
      {accessoryDiscoveryStateToString, 3, "AccessoryDiscoveryState::ABORTED"},
      {accessoryDiscoveryStateToString, 4, "Out of range"},
      {accessoryDiscoveryStateToString, -1, "Out of range"},
      {accessoryAutopairStateToString, 0, "AccessoryAutopairState::UNKNOWN"},
      {accessoryAutopairStateToString, 1, "AccessoryAutopairState::STARTED"},
      {accessoryAutopairStateToString, 2, "AccessoryAutopairState::STOPPED"},
      {accessoryAutopairStateToString, 3, "AccessoryAutopairState::ABORTED"},
      {accessoryAutopairStateToString, 4, "AccessoryAutopairState::PAIRED"},
      {accessoryAutopairStateToString, 5, "Out of range"},
      {accessoryPairingStateToString, 0, "AccessoryPairingState::UNKNOWN"},
      {accessoryPairingStateToString, 1, "AccessoryPairingState::PAIRED"},
      {accessoryPairingStateToString, 2, "AccessoryPairingState::UNPAIRED"},
      {accessoryPairingStateToString, 3, "AccessoryPairingState::PAIRING"},
      {accessoryPairingStateToString, 4, "AccessoryPairingState::UNPAIRING"},
      {accessoryPairingStateToString, 5, "AccessoryPairingState::PAIRING_ABORTED"},
      {accessoryPairingStateToString, 6, "AccessoryPairingState::UNPAIRING_ABORTED"},
      {accessoryPairingStateToString, 7, "Out of range"},
      {accessoryConnectionStateToString, 0, "AccessoryConnectionState::UNKNOWN"},
      {accessoryConnectionStateToString, 1, "AccessoryConnectionState::CONNECTED"},
      {accessoryConnectionStateToString, 2, "AccessoryConnectionState::DISCONNECTED"},
      {accessoryConnectionStateToString, 3, "AccessoryConnectionState::CONNECTING"},
      {accessoryConnectionStateToString, 4, "AccessoryConnectionState::DISCONNECTING"},
      {accessoryConnectionStateToString, 5, "AccessoryConnectionState::CONNECTING_ABORTED"},
      {accessoryConnectionStateToString, 6, "AccessoryConnectionState::DISCONNECTING_ABORTED"},
      {accessoryConnectionStateToString, INT_MIN, "Out of range"},
      {accessoryDfuStateToString, 0, "AccessoryDfuState::UNKNOWN"},
      {accessoryDfuStateToString, 1, "AccessoryDfuState::UPDATED"},
      {accessoryDfuStateToString, 2, "AccessoryDfuState::FAILED"},
      {accessoryDfuStateToString, 3, "AccessoryDfuState::STARTED"},
      {accessoryDfuStateToString, 4, "AccessoryDfuState::ABORTED"},
      {accessoryDfuStateToString, 5, "AccessoryDfuState::REJECTED"},
      {accessoryDfuStateToString, 6, "AccessoryDfuState::REQUESTED"},
      {accessoryDfuStateToString, 9, "Out of range"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The state number is printed on failure beside the traced name, since an out-of-range row's
    // text does not tell which value it was.
    EXPECT_EQ(row.name(row.state), row.text) << row.state;
  }
}

}  // namespace
