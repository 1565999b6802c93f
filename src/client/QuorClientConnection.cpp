// Connecting and disconnecting accessories. Not built yet: the operations answer FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::connectAccessory(const std::string& /*identity*/) {
  return FAILURE;  // not built yet
}

int QuorClientConnControl::disconnectAccessory(const std::string& /*identity*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
