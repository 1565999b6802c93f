// Accessory lists and the basic-information documents.
#include "client/QuorClientConnControl.h"
#include "client/Utf8Repair.h"

namespace com::tarsil::quor::client::quban {

// Appends to texts without clearing them. A list type matching none of the three names leaves the
// getter null, so nothing is fetched, "No ... found" is logged and SUCCESS is returned.
int QuorClientConnControl::getAccessoryList(const std::string& listType,
                                            std::vector<std::string>& texts) {
  const char* const function = "getAccessoryList";
  logger.debug("%s: accessory list type:%s", function, listType.c_str());
  using Getter = cc::AccessoryArray (cc::IConnectivityController::*)(const ozmi::View<cc::IAccessoryFilter>&);
  Getter getter = nullptr;
  if (listType == discoveredListTypeName) {
    getter = &cc::IConnectivityController::getDiscoveredAccessories;
  } else if (listType == pairedListTypeName) {
    getter = &cc::IConnectivityController::getAssociatedAccessories;
  } else if (listType == connectedListTypeName) {
    getter = &cc::IConnectivityController::getConnectedAccessories;
  }
  cc::AccessoryArray accessories;
  // A failure inside returns its translated code, with texts untouched.
  if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", [&] {
        if (getter != nullptr) accessories = (getConnController().get()->*getter)(nullptr);
      })) {
    return *failed;
  }
  if (accessories.empty()) {
    logger.info("%s: No %s accessories found", function, listType.c_str());
  } else {
    logger.debug("%s: %d %s accessories found", function, static_cast<int>(accessories.size()),
                 listType.c_str());
  }
  // Reserves for the appended entries on top of any already held.
  texts.reserve(texts.size() + accessories.size());
  for (const ozmi::BasePtr<cc::IAccessory>& accessory : accessories) {
    std::string text = stringifyAccessoryBasicInfo(accessory);
    logger.debug("%s: basicInfo in json:%s", function, text.c_str());
    texts.push_back(std::move(text));
  }
  logger.info("%s: done", function);
  return SUCCESS;
}

// Fills name, identity, protocol and category in that order. A BaseError midway keeps the earlier
// keys, so a document may hold, for example, name and identity only.
nlohmann::json QuorClientConnControl::jsonlizeAccessoryBasicInfo(
    const ozmi::BasePtr<cc::IAccessory>& accessory) {
  nlohmann::json basics = nlohmann::json::object();
  try {
    basics["name"] = accessory->getName().str();
    basics["identity"] = accessory->getIdentity().str();
    basics["protocol"] = covertAccessoryProtocol(accessory->getProtocol());
    basics["category"] = covertAccessoryCategory(accessory->getCategory());
  } catch (const BaseError& error) {
    logger.error("%s: incompletely, %s", "jsonlizeAccessoryBasicInfo", error.what());
  }
  return basics;
}

std::string QuorClientConnControl::stringifyAccessoryBasicInfo(
    const ozmi::BasePtr<cc::IAccessory>& accessory) {
  // Wrapped as {"basics": {...}}, the form each list entry takes.
  return dumpDocument({{"basics", jsonlizeAccessoryBasicInfo(accessory)}});
}

}  // namespace com::tarsil::quor::client::quban
