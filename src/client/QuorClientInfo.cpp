// The accessory information document: the basic information and, when asked for, the extra
// fields.
#include <unordered_set>

#include "client/QuorClientConnControl.h"
#include "client/QuorClientExtraFieldsHandler.h"
#include "client/Utf8Repair.h"

namespace com::tarsil::quor::client::quban {

namespace {

// The text for an info-level line: all but its last `visible` bytes as 'X'.
std::string maskForLog(const std::string& text, size_t visible) {
  if (text.size() <= visible) return text;
  return std::string(text.size() - visible, 'X') + text.substr(text.size() - visible);
}

// The extras with the address and the serial number masked.
nlohmann::json maskedForLog(const nlohmann::json& extras) {
  nlohmann::json masked = extras;
  for (const char* key : {"address", "serial"}) {
    const auto member = masked.find(key);
    if (member != masked.end() && member->is_string()) {
      *member = maskForLog(member->get_ref<const std::string&>(), 2);
    }
  }
  return masked;
}

}  // namespace

int QuorClientConnControl::getAccessoryInfo(const std::string& identity, bool needExtraInfo,
                                            const std::vector<std::string>& keys,
                                            std::string& info) {
  const char* const function = "getAccessoryInfo";
  logger.debug("%s: accessory identity:%s needExtraInfo:%d", function, identity.c_str(),
               needExtraInfo ? 1 : 0);
  if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", [&] {
        const ozmi::BasePtr<cc::IAccessory> accessory =
            getConnController()->getAccessoryByIdentity(identity);
        const std::string basics = dumpDocument(jsonlizeAccessoryBasicInfo(accessory));
        logger.debug("%s: basics info in json:%s", function, basics.c_str());
        // The document {"basics": ..., "extras": ...}, written from the texts of its members
        // (its members in key order, as the writer orders them).
        std::string text = "{\"basics\":" + basics;
        if (needExtraInfo) {
          const nlohmann::json extras = jsonlizeAccessoryExtraInfo(accessory, keys);
          logger.info("%s: extras info in json:%s", function,
                      dumpDocument(maskedForLog(extras)).c_str());
          const std::string extrasText = dumpDocument(extras);
          logger.debug("%s: extras info in json:%s", function, extrasText.c_str());
          text += ",\"extras\":" + extrasText;
        }
        text += '}';
        logger.debug("%s: accessoryInfo in json:%s", function, text.c_str());
        info = std::move(text);
      })) {
    return *failed;
  }
  return SUCCESS;
}

nlohmann::json QuorClientConnControl::jsonlizeAccessoryExtraInfo(
    const ozmi::BasePtr<cc::IAccessory>& accessory, const std::vector<std::string>& keys) {
  QuorClientExtraFieldsHandler handler(accessory);
  return handler.processExtraField(std::unordered_set<std::string>(keys.begin(), keys.end()), false);
}

}  // namespace com::tarsil::quor::client::quban
