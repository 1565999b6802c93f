// The accessory configuration document. Not built yet: the operation answers FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::getAccessoryConfiguration(const std::string& /*identity*/,
                                                     std::string& /*configuration*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
