/*
 * Copies the four string members of an accessory document's basics object into a JavaScript
 * object. The document is checked first, then basics, then each key in order; an absent or null
 * one logs one error line and returns false. Values gather in a local object first, so out changes
 * only when all four were read.
 */
#include "turbo-modules/AccessoryListEntry.h"

#include <array>
#include <functional>
#include <string>

#include "client/TaggedLogger.h"
#include "turbo-modules/ModuleStrings.h"

namespace com::tarsil::quor::client {

bool parseAccessoryBasicInfo(const utils::json::JsonContainer& document,
                             com::tarsil::vantor::turbomodule::JSObject& out) {
  const quban::TaggedLogger logger("QuorClientTurboModule", 0);
  const char* const function = "parseAccessoryBasicInfo";
  if (!document.isNotNull()) {
    logger.error("%s: parseAccessoryBasicInfo accessoryContainer invalid", function);
    return false;
  }
  const utils::json::JsonContainer basics = document[kBasicsKey];
  if (!basics.isNotNull()) {
    logger.error("%s:parseAccessoryBasicInfo accessoryContainer basics invalid", function);
    return false;
  }
  // Tested in this order; all four are set only when all are there.
  const std::array<std::reference_wrapper<const std::string>, 4> keys = {kIdentityKey, kNameKey, kCategoryKey,
                                                                         kProtocolKey};
  com::tarsil::vantor::turbomodule::JSObject members;
  for (const std::string& key : keys) {
    const utils::json::JsonContainer member = basics[key];
    if (!member.isNotNull()) {
      logger.error("%s: parseAccessoryBasicInfo %s invalid", function, key.c_str());
      return false;
    }
    members[key] = member.getValue<std::string>();
  }
  // Members already in out stay; only these four keys are overwritten.
  for (auto& [key, value] : members) out[key] = std::move(value);
  return true;
}

}  // namespace com::tarsil::quor::client
