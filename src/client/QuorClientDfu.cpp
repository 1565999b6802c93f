// Remote firmware update: the operation, the per-accessory registrations and their release,
// and the firmware-update listener's notifications. Not built yet: the operation answers
// FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::startAccessoryDfu(const std::string& /*identity*/,
                                             const std::string& /*mode*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
