// An accessory's identity and name read for one log line: two service calls, the identity
// first (the braces of the return sequence them; function arguments would not be).
#pragma once

#include "connectivity_controller/interfaces.h"

namespace com::tarsil::quor::client::quban {

struct AccessoryIdentityAndName {
  ozmi::String identity;
  ozmi::String name;
};

// Accessory: a View or BasePtr of IAccessory. Errors of either call pass to the caller.
template <class Accessory>
AccessoryIdentityAndName readIdentityAndName(const Accessory& accessory) {
  return {accessory->getIdentity(), accessory->getName()};
}

}  // namespace com::tarsil::quor::client::quban
