// Accessory lists and the basic-information documents. Not built yet: the list answers
// FAILURE.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::getAccessoryList(const std::string& /*listType*/,
                                            std::vector<std::string>& /*texts*/) {
  return FAILURE;  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
