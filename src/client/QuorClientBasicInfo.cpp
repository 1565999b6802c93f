#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

std::shared_ptr<AccessoryBasicInfo> QuorClientConnControl::parseAccessoryBasicInfo(
    const ozmi::BasePtr<cc::IAccessory>& accessory) {
  const char* const function = "parseAccessoryBasicInfo";
  logger.debug("%s: accessory identity:%s, name:%s protocol:%s category:%s", function,
               accessory->getIdentity().c_str(), accessory->getName().c_str(),
               accessory->getProtocol().value.c_str(), accessory->getCategory().value.c_str());
  const std::string protocol = covertAccessoryProtocol(accessory->getProtocol());
  const std::string category = covertAccessoryCategory(accessory->getCategory());
  logger.debug("%s: accessory identity:%s, name:%s", function, accessory->getIdentity().c_str(),
               accessory->getName().c_str());
  logger.info("%s: accessory identity:%s, coverted protocol:%s coverted category:%s", function,
              accessory->getIdentity().c_str(), protocol.c_str(), category.c_str());
  return makeAccessoryBasicInfo(accessory->getIdentity().str(), accessory->getName().str(),
                                category, protocol);
}

}  // namespace com::tarsil::quor::client::quban
