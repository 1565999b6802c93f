// The accessory information document: the basic information and, when asked for, the extra
// fields.
#include <unordered_set>
#include <utility>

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

// The extras' text with the address and the serial number masked: both are masked in
// place for the writer and put back after it.
std::string maskedText(nlohmann::json& extras) {
  std::string kept[2];
  std::string* masked[2] = {nullptr, nullptr};
  size_t index = 0;
  for (const char* key : {"address", "serial"}) {
    const auto member = extras.find(key);
    if (member != extras.end() && member->is_string()) {
      std::string& text = member->get_ref<std::string&>();
      kept[index] = maskForLog(text, 2);
      text.swap(kept[index]);
      masked[index] = &text;
    }
    ++index;
  }
  const auto restore = [&] {
    for (size_t i = 0; i < 2; ++i) {
      if (masked[i] != nullptr) masked[i]->swap(kept[i]);
    }
  };
  std::string text;
  try {
    text = dumpDocument(extras);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return text;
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
          nlohmann::json extras = jsonlizeAccessoryExtraInfo(accessory, keys);
          logger.info("%s: extras info in json:%s", function, maskedText(extras).c_str());
          const std::string extrasText = dumpDocument(extras);
          logger.debug("%s: extras info in json:%s", function, extrasText.c_str());
          text.reserve(text.size() + extrasText.size() + 12);  // the member and the closing brace
          text.append(",\"extras\":").append(extrasText);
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
  return std::move(
      handler.processExtraField(std::unordered_set<std::string>(keys.begin(), keys.end()), false));
}

}  // namespace com::tarsil::quor::client::quban
