// Accessory information updates: the information listener turns the service's notifications
// into information texts of key and value fields; the client reads a text back, applies its
// values, fills the empty ones from the accessory and forwards {"extras": ...}.
//
// An information text is fields "key:value;" one after the other. Keys and values are
// written with '%', ':', ';' and newline as %25, %3A, %3B and %0A, so that any bytes of a
// name or version come back whole; reading takes back only these four codes, and any other
// text, another '%' included, reads as it stands.
#include <algorithm>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "client/AccessoryIdentityAndName.h"
#include "client/QuorClientConnControl.h"
#include "client/QuorClientExtraFieldsHandler.h"
#include "client/Utf8Repair.h"

namespace com::tarsil::quor::client::quban {

namespace {

using InfoFields = QuorClientAccessoryInfoListener::InfoFields;

// The bytes an information text writes as codes, and their codes.
constexpr std::pair<char, std::string_view> kInfoCodes[] = {
    {'%', "%25"}, {':', "%3A"}, {';', "%3B"}, {'\n', "%0A"}};

// Checks each byte against the four codes and appends either the code or the byte. For example,
// "a:b" becomes "a%3Ab". The reserve is only a starting size, since every code adds two bytes.
std::string encodeInfoText(const std::string& text) {
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto* code = std::find_if(std::begin(kInfoCodes), std::end(kInfoCodes),
                                    [c](const auto& entry) { return entry.first == c; });
    if (code != std::end(kInfoCodes)) {
      encoded += code->second;
    } else {
      encoded += c;
    }
  }
  return encoded;
}

// At each position, tries the four codes as a prefix of the rest. A match gives back its byte and
// skips the code. For example, "%253A" reads "%25" as '%' and then "3A" as it stands, giving
// "%3A". That is the text that encodes to "%253A".
std::string decodeInfoText(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // starts_with compares exactly, so a lowercase "%3a" is not a code and is copied byte by byte.
    const std::string_view rest = std::string_view(text).substr(i);
    const auto* code = std::find_if(std::begin(kInfoCodes), std::end(kInfoCodes),
                                    [rest](const auto& entry) { return rest.starts_with(entry.second); });
    if (code != std::end(kInfoCodes)) {
      decoded += code->first;
      // Moves past the code's other two bytes; the loop's own ++i moves past the first.
      i += code->second.size() - 1;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// A notification of the information listener: enters the client, then fieldsOf(logger,
// accessory) writes the debug line and gives the fields for the client.
template <class FieldsOf>
void updateClient(QuorClientAccessoryInfoListener& listener, const char* method,
                  ozmi::View<cc::IAccessory> accessory, FieldsOf&& fieldsOf) {
  const TaggedLogger logger("QuorClientAccessoryInfoListener", 0);
  // passesWithAccessory turns away a dropped pass, a missing client or a null accessory. In those
  // cases fieldsOf never runs, so nothing is read from the accessory.
  const ClientPass pass = ClientPass::enter(listener, logger, method);
  if (!passesWithAccessory(pass, logger, method, accessory)) return;
  const InfoFields fields = fieldsOf(logger, accessory);
  // The fields go to the client as text, and onAccessoryInfoUpdate parses them back with the same
  // listener.
  pass.client()->onAccessoryInfoUpdate(ozmi::BasePtr<cc::IAccessory>(accessory),
                                       listener.stringifyInfoFields(fields));
}

}  // namespace

// Writes each field in order as encoded key, ':', encoded value and ';'. For example,
// {"name","a;b"} becomes "name:a%3Bb;". An empty value gives "name:;", which the client reads as a
// field to fill.
std::string QuorClientAccessoryInfoListener::stringifyInfoFields(const InfoFields& fields) {
  std::ostringstream text;
  for (const auto& [key, value] : fields) {
    text << encodeInfoText(key) << ':' << encodeInfoText(value) << ';';
  }
  return text.str();
}

QuorClientAccessoryInfoListener::InfoFields QuorClientAccessoryInfoListener::parseInfoFields(
    const std::string& info) {
  InfoFields fields;
  std::istringstream text(info);
  std::string piece;
  // Splitting on ';' is sound because encoded fields hold no raw ';'. A last piece without ';' is
  // still read. An empty text gives no fields, and ";;" gives empty-key fields.
  while (std::getline(text, piece, ';')) {
    // The first ':' separates the key. A piece without ':' becomes a key with an empty value.
    const size_t colon = piece.find(':');
    const std::string key = piece.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : piece.substr(colon + 1);
    // The value is cut at a raw newline before decoding. Encoded text carries none, so the cut
    // only applies to texts from elsewhere.
    fields.emplace_back(decodeInfoText(key), decodeInfoText(rest.substr(0, rest.find('\n'))));
  }
  return fields;
}

// Sends the level with an empty connectionState, which asks the client to fill connectionState
// from the accessory.
void QuorClientAccessoryInfoListener::onBatteryLevelChanged(ozmi::View<cc::IAccessory> accessory,
                                                            int32_t level) {
  const char* const method = "onBatteryLevelChanged";
  // The lambda runs inside updateClient, so capturing method and level by reference stays valid.
  updateClient(*this, method, accessory, [&](const TaggedLogger& logger, ozmi::View<cc::IAccessory> a) {
    const AccessoryIdentityAndName read = readIdentityAndName(a);
    logger.debug("%s: accessory identity:%s, name:%s battery level:%d", method,
                 read.identity.c_str(), read.name.c_str(), level);
    return InfoFields{{"batteryLevel", std::to_string(level)}, {"connectionState", ""}};
  });
}

// Alias changes are not reported to the client.
void QuorClientAccessoryInfoListener::onAliasAdded(ozmi::View<cc::IAccessory> /*accessory*/,
                                                   ozmi::View<cc::IAccessory> /*alias*/) {}

void QuorClientAccessoryInfoListener::onAliasRemoved(ozmi::View<cc::IAccessory> /*accessory*/,
                                                     ozmi::View<cc::IAccessory> /*alias*/) {}

void QuorClientAccessoryInfoListener::onNameChanged(ozmi::View<cc::IAccessory> accessory,
                                                    ozmi::StringView name) {
  const char* const method = "onNameChanged";
  // A null-terminated copy serves both the "%s" debug line and the field.
  const std::string newName(name.data(), name.size());
  updateClient(*this, method, accessory, [&](const TaggedLogger& logger, ozmi::View<cc::IAccessory> a) {
    const AccessoryIdentityAndName read = readIdentityAndName(a);
    logger.debug("%s: accessory identity:%s, current: name:%s new name:%s", method,
                 read.identity.c_str(), read.name.c_str(), newName.c_str());
    return InfoFields{{"name", newName}};
  });
}

// The new version travels with empty version and serial fields, so the client also reads those
// from the accessory.
void QuorClientAccessoryInfoListener::onFirmwareVersionAvailable(
    ozmi::View<cc::IAccessory> accessory, ozmi::StringView firmwareVersion) {
  const char* const method = "onFirmwareVersionAvailable";
  const std::string version(firmwareVersion.data(), firmwareVersion.size());
  updateClient(*this, method, accessory, [&](const TaggedLogger& logger, ozmi::View<cc::IAccessory> a) {
    logger.debug("%s: accessory identity:%s, available version:%s", method,
                 a->getIdentity().c_str(), version.c_str());
    return InfoFields{{"availableVersion", version}, {"version", ""}, {"serial", ""}};
  });
}

void QuorClientConnControl::onAccessoryInfoUpdate(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                                  const std::string& info) {
  const char* const function = "onAccessoryInfoUpdate";
  // An empty text is refused before the callback check, so it is only warned about.
  if (info.empty()) {
    logger.warn("%s: empty accessory info", function);
    return;
  }
  if (!clientCallbackConfigured(function)) return;
  // A local reference keeps the listener alive for parsing after the lock is left, even if a
  // release resets the member.
  ozmi::BasePtr<QuorClientAccessoryInfoListener> listener;
  // The member is written under monitoringMutex by the init and release code. A thread that
  // already holds it reads directly, without locking again.
  if (monitoringMutex.heldByThisThread()) {
    // Delivered from inside a monitoring call of this very thread.
    listener = accessoryInfoListener;
  } else {
    std::lock_guard<FeatureMutex> lock(monitoringMutex);
    listener = accessoryInfoListener;
  }
  // Null once connection monitoring has been released or before it was started.
  if (!listener) {
    logger.error("%s: null accessory info listener", function);
    return;
  }
  const InfoFields fields = listener->parseInfoFields(info);
  const std::shared_ptr<AccessoryBasicInfo> basics = parseAccessoryBasicInfo(accessory);
  // The handler owns the extras object; the setters below write into it through this reference.
  QuorClientExtraFieldsHandler handler(accessory);
  nlohmann::json& extras = handler.getExtras();
  // text(key) makes a setter that stores the value as a JSON string under that key.
  const auto text = [&extras](const char* key) {
    return [&extras, key](const std::string& value) { extras[key] = value; };
  };
  // A key with no handler, such as a non-empty connectionState, is ignored. "name" changes the
  // basic information rather than the extras.
  const std::unordered_map<std::string, std::function<void(const std::string&)>> handlers = {
      {"name", [&basics](const std::string& value) { basics->setName(value); }},
      {"batteryLevel",
       [this, &extras](const std::string& value) {
         try {
           // std::stoi skips leading spaces and stops at the first non-digit, so "85%" stores 85.
           // "abc" throws invalid_argument, which is logged, and the key is left unset.
           extras["batteryLevel"] = std::stoi(value, nullptr, 10);
         } catch (const std::invalid_argument& error) {
           logger.error("%s: invalid argument %s", "operator()", error.what());
         }
       }},
      {"availableVersion", text("availableVersion")},
      {"version", text("version")},
      {"serial", text("serial")},
  };
  // A set, so a key listed empty twice is filled once.
  std::unordered_set<std::string> keysToFill;
  // Fields apply in order; a key given twice with values ends with the later one.
  for (const auto& [key, value] : fields) {
    if (value.empty()) {
      keysToFill.insert(key);
      continue;
    }
    const auto applied = handlers.find(key);
    if (applied != handlers.end()) applied->second(value);
  }
  handler.processExtraField(keysToFill, true);
  // Only the extras go into the document; for example, a level of 85 gives
  // {"extras":{"batteryLevel":85,...}}. Name and identity travel in basics.
  const std::string document = dumpDocument({{"extras", extras}});
  logger.debug("%s accessory identity:%s name:%s category:%s protocol:%s extraInfo in json:%s",
               function, basics->getIdentity().c_str(), basics->getName().c_str(),
               basics->getCategory().c_str(), basics->getProtocol().c_str(), document.c_str());
  forwardEvent([&](ModuleCallback& callback) { callback.onAccessoryInfoUpdate(basics, document); });
}

}  // namespace com::tarsil::quor::client::quban
