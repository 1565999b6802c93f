// Local device visibility: the operation, its modes, the set-up and release, and the
// visibility listener's notifications. Not built yet: the operation answers FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::setLocalDeviceVisibility(const std::string& /*protocol*/, int /*mode*/,
                                                    uint32_t /*duration*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
