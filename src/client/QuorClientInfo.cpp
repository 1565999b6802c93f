// The accessory information document and its extra fields. Not built yet: the operation
// answers FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::getAccessoryInfo(const std::string& /*identity*/, bool /*needExtraInfo*/,
                                            const std::vector<std::string>& /*keys*/,
                                            std::string& /*info*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
