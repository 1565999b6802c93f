/*
 * Builds the extra fields of one accessory's document into a JSON object. The constructor makes a
 * table of named fillers, each reading one value through the accessory's interface and writing it
 * under its name. processExtraField runs the selected fillers in table order and returns the
 * object itself. A framework error in one filler is logged and leaves only that field out.
 */
#include "client/QuorClientExtraFieldsHandler.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "client/AccessoryStates.h"
#include "client/QuorClientNameTables.h"
#include "client/TaggedLogger.h"
#include "ozmi/errors.h"

namespace com::tarsil::quor::client::quban {

namespace {

// Six bytes in index order, each as two upper-case hexadecimal digits, joined by ':'.
std::string addressText(const cc::MacAddress& address) {
  // 17 characters plus the terminator: 12 digits and 5 colons.
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address.bytes[0],
                address.bytes[1], address.bytes[2], address.bytes[3], address.bytes[4],
                address.bytes[5]);
  return text;
}

}  // namespace

// extras starts as an empty object, so a run that fills nothing still dumps as {}.
QuorClientExtraFieldsHandler::QuorClientExtraFieldsHandler(const ozmi::BasePtr<cc::IAccessory>& accessory)
    : extras(nlohmann::json::object()), accessory(accessory) {
  initExtraFields();
}

// Assigning the vector replaces any earlier fillers; each filler captures this, and the deleted
// copy operations keep them from being copied into another handler.
void QuorClientExtraFieldsHandler::initExtraFields() {
  // Each filler makes its service calls first and writes its member last.
  const auto seconds = [](const cc::RealTimeInstant& instant) { return instant.time.seconds; };
  // In the order the document lists the fields.
  extraFieldFillers = {
      {"address",
       [this] {
         const ozmi::BasePtr<cc::IBluetoothInformation> bluetooth = accessory->getBluetoothInformation();
         // An accessory with no Bluetooth information leaves address out without an error.
         if (bluetooth) extras["address"] = addressText(bluetooth->getMacAddress());
       }},
      {"capabilities",
       [this] {
         const cc::CapabilityArray capabilities = accessory->getCapabilities();
         std::vector<std::string> names;
         for (const cc::Capability& capability : capabilities) {
           // Names keep the accessory's capability order; no capabilities give an empty array.
           names.push_back(covertAccessoryCapibility(capability));
         }
         extras["capabilities"] = std::move(names);
       }},
      {"vendorId", [this] { extras["vendorId"] = accessory->getVendorId(); }},
      {"productId", [this] { extras["productId"] = accessory->getProductId(); }},
      {"pairingState", [this] { extras["pairingState"] = accessory->isAssociated(); }},
      {"timestampPaired",
       [this, seconds] { extras["timestampPaired"] = seconds(accessory->getLastAssociationDate()); }},
      {"connectionState",
       [this] {
         // Only CONNECTED or DISCONNECTED, stored as the enum's integer value.
         const AccessoryConnectionState state = accessory->isConnected()
                                                    ? AccessoryConnectionState::CONNECTED
                                                    : AccessoryConnectionState::DISCONNECTED;
         extras["connectionState"] = static_cast<int>(state);
       }},
      {"timestampConnected",
       [this, seconds] { extras["timestampConnected"] = seconds(accessory->getLastConnectedDate()); }},
      {"version", [this] { extras["version"] = accessory->getFirmwareVersion().str(); }},
      {"availableVersion",
       [this] {
         // Accessories without IAccessory2 leave availableVersion out.
         const ozmi::BasePtr<cc::IAccessory2> accessory2 = accessory.TryQueryInterface<cc::IAccessory2>();
         if (accessory2) extras["availableVersion"] = accessory2->getAvailableFirmwareVersion().str();
       }},
      {"serial", [this] { extras["serial"] = accessory->getSerialNumber().str(); }},
      {"batteryLevel", [this] { extras["batteryLevel"] = accessory->getBatteryLevelInPercent(); }},
      {"timestampDisconnected",
       [this, seconds] { extras["timestampDisconnected"] = seconds(accessory->getLastDisconnectedDate()); }},
  };
}

nlohmann::json& QuorClientExtraFieldsHandler::processExtraField(
    const std::unordered_set<std::string>& keys, bool onlyListedKeys) {
  const char* const function = "processExtraField";
  const TaggedLogger logger("QuorClientExtraFieldsHandler", 0);
  // Empty keys with onlyListedKeys true select nothing; keys that name no field are ignored.
  const bool all = keys.empty() && !onlyListedKeys;
  for (const auto& [key, fill] : extraFieldFillers) {
    if (!all && !keys.contains(key)) continue;
    try {
      fill();
      logger.debug("%s: processed extra info key: %s", function, key);
    } catch (const ozmi::errors::BaseError<void>& error) {
      logger.error("%s: failed to retrieve %s, %s", function, key, error.what());
    }
  }
  // A reference to the member, so jsonlizeAccessoryExtraInfo can move the object out of the
  // handler.
  return extras;
}

}  // namespace com::tarsil::quor::client::quban
