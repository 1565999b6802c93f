// Names of the accessory states for the module's log lines ("AccessoryDiscoveryState::STOPPED");
// "Out of range" for a value without a name. Each table is built on its first use and lives until the process ends.
#pragma once

#include <string>

namespace com::tarsil::quor::client {

const std::string& accessoryDiscoveryStateToString(int state);
const std::string& accessoryAutopairStateToString(int state);
const std::string& accessoryPairingStateToString(int state);
const std::string& accessoryConnectionStateToString(int state);
const std::string& accessoryDfuStateToString(int state);

}  // namespace com::tarsil::quor::client
