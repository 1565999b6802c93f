/*
 * Builds the basic-information record of a service accessory, logging the raw and then the
 * converted protocol and category on the way. The accessory is queried again for every log line
 * and for the result, so the identity and name returned are those of the last read.
 */
#include "client/AccessoryIdentityAndName.h"
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

std::shared_ptr<AccessoryBasicInfo> QuorClientConnControl::parseAccessoryBasicInfo(
    const ozmi::BasePtr<cc::IAccessory>& accessory) {
  const char* const function = "parseAccessoryBasicInfo";
  // Every use reads the accessory anew, in the order of the lines' arguments.
  {
    const AccessoryIdentityAndName read = readIdentityAndName(accessory);
    // Read for this log line only; the conversion below queries protocol and category once more.
    const cc::Protocol serviceProtocol = accessory->getProtocol();
    const cc::AccessoryCategory serviceCategory = accessory->getCategory();
    logger.debug("%s: accessory identity:%s, name:%s protocol:%s category:%s", function,
                 read.identity.c_str(), read.name.c_str(), serviceProtocol.value.c_str(),
                 serviceCategory.value.c_str());
  }
  const std::string protocol = covertAccessoryProtocol(accessory->getProtocol());
  const std::string category = covertAccessoryCategory(accessory->getCategory());
  {
    const AccessoryIdentityAndName read = readIdentityAndName(accessory);
    logger.debug("%s: accessory identity:%s, name:%s", function, read.identity.c_str(),
                 read.name.c_str());
  }
  // getIdentity() is another read of its own, separate from readIdentityAndName.
  logger.info("%s: accessory identity:%s, coverted protocol:%s coverted category:%s", function,
              accessory->getIdentity().c_str(), protocol.c_str(), category.c_str());
  const AccessoryIdentityAndName read = readIdentityAndName(accessory);
  // Identity and name come from the final read; a service error from any of the reads passes to
  // the caller.
  return makeAccessoryBasicInfo(read.identity.str(), read.name.str(), category, protocol);
}

}  // namespace com::tarsil::quor::client::quban
