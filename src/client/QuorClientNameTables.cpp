/*
 * Converts between the service's protocol, category and capability values and their JavaScript
 * names "accessory.<kind>.<member>", using three two-way tables. convertName looks a key up in one
 * table. For a key outside it, convertName returns "Unknown" and writes an error line instead of
 * throwing. The QuorClientConnControl methods choose the table and the direction, and log through
 * the object's logger. The capability conversion only goes from value to name and makes its own
 * logger.
 */
#include <stdexcept>
#include <string>
#include <utility>

#include "client/QuorClientConnControl.h"
#include "client/QuorClientNameTables.h"
#include "client/TwoWayConverter.h"

namespace com::tarsil::quor::client::quban {

namespace {

constexpr char kUnknown[] = "Unknown";

// Each table is made once, on first use, and never destroyed: event threads may still read
// it while the process exits.
const TwoWayConverter& protocolTable() {
  // As a function-local static, the reference is bound once, even when several threads make the
  // first call at the same time.
  static const TwoWayConverter& table = *new TwoWayConverter{
      {cc::Protocol::USB.value, "accessory.protocol.USB"},
      {cc::Protocol::BLUETOOTH.value, "accessory.protocol.BLUETOOTH"},
      {cc::Protocol::ANY.value, "accessory.protocol.ANY"},
  };
  return table;
}

const TwoWayConverter& categoryTable() {
  using C = cc::AccessoryCategory;
  static const TwoWayConverter& table = *new TwoWayConverter{
      {C::REMOTE_CONTROLLER.value, "accessory.category.REMOTE_CONTROLLER"},
      {C::GAME_CONTROLLER.value, "accessory.category.GAME_CONTROLLER"},
      {C::PHONE.value, "accessory.category.PHONE"},
      {C::AUDIO_VIDEO.value, "accessory.category.AUDIO_VIDEO"},
      {C::ANY.value, "accessory.category.ANY"},
      {C::UNKNOWN.value, "accessory.category.UNKNOWN"},
      {C::NETWORKING.value, "accessory.category.NETWORKING"},
      {C::PERIPHERAL.value, "accessory.category.PERIPHERAL"},
      {C::COMPUTER.value, "accessory.category.COMPUTER"},
      {C::WEARABLE.value, "accessory.category.WEARABLE"},
      {C::IMAGING.value, "accessory.category.IMAGING"},
      {C::HEALTH.value, "accessory.category.HEALTH"},
      {C::TOY.value, "accessory.category.TOY"},
  };
  return table;
}

const TwoWayConverter& capabilityTable() {
  using C = cc::Capability;
  static const TwoWayConverter& table = *new TwoWayConverter{
      {C::AUDIO_SINK.value, "accessory.capability.AUDIO_SINK"},
      {C::AUDIO_SOURCE.value, "accessory.capability.AUDIO_SOURCE"},
      {C::CALL_GATEWAY.value, "accessory.capability.CALL_GATEWAY"},
      {C::CALL_CLIENT.value, "accessory.capability.CALL_CLIENT"},
      {C::WIRELESS_CARPLAY.value, "accessory.capability.WIRELESS_CARPLAY"},
      {C::WIRED_CARPLAY.value, "accessory.capability.WIRED_CARPLAY"},
      {C::IAP2_PHONE.value, "accessory.capability.IAP2_PHONE"},
      {C::ANDROID_AUTO.value, "accessory.capability.ANDROID_AUTO"},
      {C::PHONEBOOK_SERVER.value, "accessory.capability.PHONEBOOK_SERVER"},
      {C::PHONEBOOK_CLIENT.value, "accessory.capability.PHONEBOOK_CLIENT"},
      {C::MESSAGING_SERVER.value, "accessory.capability.MESSAGING_SERVER"},
      {C::MESSAGING_CLIENT.value, "accessory.capability.MESSAGING_CLIENT"},
      {C::KEYBOARD.value, "accessory.capability.KEYBOARD"},
      {C::POINTING.value, "accessory.capability.POINTING"},
      {C::HEARING_AID.value, "accessory.capability.HEARING_AID"},
      {C::IR_BLAST.value, "accessory.capability.IR_BLAST"},
      {C::RINGABLE.value, "accessory.capability.RINGABLE"},
  };
  return table;
}

// The take overloads pick how a converted key is stored. A name replaces the whole string; an
// enumeration gets only its value member set.
void take(std::string& result, std::string converted) { result = std::move(converted); }
template <class Enum>
void take(Enum& result, ozmi::String converted) {
  result.value = std::move(converted);
}

// The converted key: a JavaScript name (To std::string) or an enumeration value. A key
// outside the table gives "Unknown" and the error line "<function>: faild convert <what>,
// <message>", written by `logger` or, without one, by a logger made for that line.
template <class To, class Key>
To convertName(const TwoWayConverter& table, const Key& key, const TaggedLogger* logger,
               const char* function, const char* what) {
  // Built from "Unknown" first, so a failed conversion returns that text, or an enumeration
  // constructed from it.
  To result(kUnknown);
  // Only std::runtime_error from the table is caught; any other exception leaves the function.
  try {
    take(result, table.convert(key));
  } catch (const std::runtime_error& error) {
    const auto write = [&](const TaggedLogger& to) {
      to.error("%s: faild convert %s, %s", function, what, error.what());
    };
    if (logger != nullptr) {
      write(*logger);
    } else {
      // Without a logger, a temporary one with the QuorClientConnControl tag writes the single
      // line.
      write(TaggedLogger("QuorClientConnControl", 0));
    }
  }
  return result;
}

}  // namespace

// "accessory.protocol.USB" gives the USB protocol; a name missing from the table, such as "usb",
// gives the "Unknown" result and an error line.
cc::Protocol QuorClientConnControl::covertAccessoryProtocol(const std::string& name) {
  return convertName<cc::Protocol>(protocolTable(), name, &logger, "covertAccessoryProtocol",
                                   "protocol");
}

// Value to name: the USB protocol gives "accessory.protocol.USB".
std::string QuorClientConnControl::covertAccessoryProtocol(const cc::Protocol& protocol) {
  return convertName<std::string>(protocolTable(), protocol.value, &logger,
                                  "covertAccessoryProtocol", "protocol");
}

// Same lookup as the protocol conversion, against the category table of thirteen rows.
cc::AccessoryCategory QuorClientConnControl::covertAccessoryCategory(const std::string& name) {
  return convertName<cc::AccessoryCategory>(categoryTable(), name, &logger,
                                            "covertAccessoryCategory", "category");
}

std::string QuorClientConnControl::covertAccessoryCategory(const cc::AccessoryCategory& category) {
  return convertName<std::string>(categoryTable(), category.value, &logger,
                                  "covertAccessoryCategory", "category");
}

// There is no object here, so a null logger makes convertName build its own.
std::string covertAccessoryCapibility(const cc::Capability& capability) {
  return convertName<std::string>(capabilityTable(), capability.value, nullptr,
                                  "covertAccessoryCapibility", "capibility");
}

}  // namespace com::tarsil::quor::client::quban
