/*
 * Turns each client notification into one event object and passes it to the module. Every handler
 * logs first, builds the object with event or accessoryEvent, and adds state, message or extras.
 * It then calls sendEvent, which decides whether the event reaches JavaScript. Between calls the
 * handlers keep nothing beyond module_ and the logger.
 */
#include "turbo-modules/QuorCallback.h"

#include <utility>

#include "turbo-modules/AccessoryStateNames.h"
#include "turbo-modules/JsonConversions.h"
#include "turbo-modules/ModuleStrings.h"
#include "turbo-modules/QuorClientTurboModule.h"
#include "utils/json/JsonContainer.h"

namespace com::tarsil::quor::client {
namespace {

// Converts an enum to int for the state-name lookups, the %d field and the "state" member; auto
// makes it one template that serves all five enum types.
int number(auto state) { return static_cast<int>(state); }

}  // namespace

// module_ is not owned: the module holds this callback in quorCallback_.
QuorCallback::QuorCallback(QuorClientTurboModule* module)
    : module_(module), logger_("AccessoryControlClientCallback", 0) {}

void QuorCallback::logAccessory(const char* function, const quban::AccessoryBasicInfo& accessory) const {
  logger_.debug("%s: [Identity=%s, Name=%s, Category=%s, Protocol=%s]", function, accessory.getIdentity().c_str(),
                accessory.getName().c_str(), accessory.getCategory().c_str(), accessory.getProtocol().c_str());
}

// Every event object starts from its "dispatch" name, and sendEvent reads that member for its
// warning line.
JSObject QuorCallback::event(const std::string& name) {
  JSObject object;
  object[kDispatchKey] = name;
  return object;
}

// Copies the four strings out of the accessory, so the event does not keep the shared accessory
// alive.
JSObject QuorCallback::accessoryEvent(const std::string& name, const quban::AccessoryBasicInfo& accessory) {
  JSObject basics;
  basics[kIdentityKey] = accessory.getIdentity();
  basics[kNameKey] = accessory.getName();
  basics[kCategoryKey] = accessory.getCategory();
  basics[kProtocolKey] = accessory.getProtocol();
  JSObject object = event(name);
  object[kBasicsKey] = std::move(basics);
  return object;
}

void QuorCallback::sendWithState(JSObject object, int state) const {
  // Stored as int32_t, the same type the JSON conversion uses for whole numbers in the 32-bit
  // range.
  object[kStateKey] = static_cast<int32_t>(state);
  // The object was taken by value, so it can be moved into sendEvent without another copy.
  module_->sendEvent(*this, std::move(object));
}

void QuorCallback::onAccessoryDiscovery(const Accessory& accessory) {
  // Dereferences the shared pointer without a check, so the client must pass a non-null accessory
  // to every handler that takes one.
  logAccessory("onAccessoryDiscovery", *accessory);
  module_->sendEvent(*this, accessoryEvent(kAccessoryDiscoveredEvent, *accessory));
}

void QuorCallback::onAccessoryDiscoveryStateChange(quban::AccessoryDiscoveryState state) {
  logger_.debug("%s: AccessoryDiscoveryState=%s state:%d", "onAccessoryDiscoveryStateChange",
                accessoryDiscoveryStateToString(number(state)).c_str(), number(state));
  sendWithState(event(kDiscoveryStateChangedEvent), number(state));
}

void QuorCallback::onAccessoryAutopair(const Accessory& accessory) {
  logAccessory("onAccessoryAutopair", *accessory);
  module_->sendEvent(*this, accessoryEvent(kAccessoryAutopairedEvent, *accessory));
}

void QuorCallback::onAccessoryAutopairStateChange(quban::AccessoryAutopairState state) {
  logger_.debug("%s: AccessoryAutopairState=%s", "onAccessoryAutopairStateChange",
                accessoryAutopairStateToString(number(state)).c_str());
  sendWithState(event(kAutopairStateChangedEvent), number(state));
}

void QuorCallback::onAccessoryPairingRequest(const Accessory& accessory, const std::string& request) {
  logAccessory("onAccessoryPairingRequest", *accessory);
  logger_.debug("%s: PairingRequest=%s", "onAccessoryPairingRequest", request.c_str());
  // The request text is parsed before the event is built; when it is not an object document,
  // "message" becomes an empty object.
  const utils::json::JsonContainer document = utils::json::JsonContainer::parseJson(request);
  JSObject object = accessoryEvent(kPairingRequestReceivedEvent, *accessory);
  object[kMessageKey] = convertJsonContainerToJSObject(document);
  module_->sendEvent(*this, std::move(object));
}

void QuorCallback::onAccessoryPairingStateChange(const Accessory& accessory, quban::AccessoryPairingState state) {
  logger_.debug("%s: Identity=%s, AccessoryPairingState=%s", "onAccessoryPairingStateChange",
                accessory->getIdentity().c_str(), accessoryPairingStateToString(number(state)).c_str());
  sendWithState(accessoryEvent(kPairStateChangedEvent, *accessory), number(state));
}

void QuorCallback::onAccessoryConnectionStateChange(const Accessory& accessory,
                                                    quban::AccessoryConnectionState state,
                                                    quban::AccessoryDisconnectionReason) {
  logger_.debug("%s: Identity=%s, AccessoryConnectionState=%s", "onAccessoryConnectionStateChange",
                accessory->getIdentity().c_str(), accessoryConnectionStateToString(number(state)).c_str());
  sendWithState(accessoryEvent(kConnectStateChangedEvent, *accessory), number(state));
}

void QuorCallback::onAccessoryInfoUpdate(const Accessory& accessory, const std::string& info) {
  // Parsed before logging, unlike the pairing handler, but the debug line still shows the raw
  // text.
  const utils::json::JsonContainer document = utils::json::JsonContainer::parseJson(info);
  logger_.debug("%s: Identity=%s, AccessoryInfo=%s", "onAccessoryInfoUpdate", accessory->getIdentity().c_str(),
                info.c_str());
  JSObject object = accessoryEvent(kAccessoryInfoUpdatedEvent, *accessory);
  // null when the document has no "extras".
  object[kExtrasKey] = std::move(convertJsonContainerToJSObject(document)[kExtrasKey]);
  module_->sendEvent(*this, std::move(object));
}

void QuorCallback::onAccessoryDfuStateChange(const Accessory& accessory, quban::AccessoryDfuState state) {
  logger_.debug("%s: Identity=%s, state=%s", "onAccessoryDfuStateChange", accessory->getIdentity().c_str(),
                accessoryDfuStateToString(number(state)).c_str());
  sendWithState(accessoryEvent(kDfuStateChangedEvent, *accessory), number(state));
}

}  // namespace com::tarsil::quor::client
