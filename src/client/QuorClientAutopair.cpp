// Accessory autopair: the operations, the set-up, runner and release, and the autopair
// listener's notifications. Not built yet: the operations answer FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::startAccessoryAutopair(const std::string& /*protocol*/,
                                                  const std::string& /*category*/,
                                                  uint32_t /*duration*/) {
  return FAILURE;  // not built yet
}

int QuorClientConnControl::cancelAccessoryAutopair(const std::string& /*protocol*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
