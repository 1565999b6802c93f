// The accessory configuration document: the icon type of the accessory's Orvia feature.
#include "client/QuorClientConnControl.h"
#include "client/Utf8Repair.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::getAccessoryConfiguration(const std::string& identity,
                                                     std::string& configuration) {
  const char* const function = "getAccessoryConfiguration";
  logger.debug("%s: accessory identity:%s", function, identity.c_str());
  if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", [&] {
        ozmi::BasePtr<cc::IAccessory> accessory = getConnController()->getAccessoryByIdentity(identity);
        // The answer may take the accessory's reference over; if it holds one of its own, the
        // accessory's is given back here.
        const ozmi::BasePtr<cc::IAccessory3> accessory3 =
            std::move(accessory).QueryInterface<cc::IAccessory3>();
        accessory.Reset();
        std::string text = dumpDocument(jsonlizeAccessoryConfiguration(accessory3->getConfiguration()));
        configuration = text;
        logger.info("%s: accessoryConfiguration in json:%s", function, text.c_str());
      })) {
    return *failed;
  }
  return SUCCESS;
}

nlohmann::json QuorClientConnControl::jsonlizeAccessoryConfiguration(
    const ozmi::BasePtr<cc::IConfigurationEntry>& entry) {
  const ozmi::BasePtr<cc::IFeatureOrvia> feature = entry->getFeatureOrvia();
  // Read once for the line; the decision asks the feature again.
  const bool mic = feature->isIconMic();
  const bool orvia = feature->isIconOrvia();
  const bool orviaMic = feature->isIconOrviaMic();
  logger.debug("%s: MIC: %d, ORVIA: %d, ORVIAMIC: %d", "jsonlizeAccessoryConfiguration", mic ? 1 : 0,
               orvia ? 1 : 0, orviaMic ? 1 : 0);
  int icon = 0;
  if (feature->isIconMic()) {
    icon = 1;
  } else if (feature->isIconOrvia()) {
    icon = 2;
  } else if (feature->isIconOrviaMic()) {
    icon = 3;
  } else {
    throw cc::_ozmi_::NotFound<void>("No feature orvia icon type.");
  }
  return {{"orvia", {{"icon", icon}}}};
}

}  // namespace com::tarsil::quor::client::quban
