#include "turbo-modules/ModuleStrings.h"

namespace com::tarsil::quor::client {

const std::string kAccessoryDiscoveredEvent = "accessory.event.ACCESSORY_DISCOVERED";
const std::string kDiscoveryStateChangedEvent = "accessory.event.DISCOVERY_STATE_CHANGED";
const std::string kPairStateChangedEvent = "accessory.event.PAIR_STATE_CHANGED";
const std::string kConnectStateChangedEvent = "accessory.event.CONNECT_STATE_CHANGED";
const std::string kAccessoryAutopairedEvent = "accessory.event.ACCESSORY_AUTOPAIRED";
const std::string kAutopairStateChangedEvent = "accessory.event.AUTOPAIR_STATE_CHANGED";
const std::string kPairingRequestReceivedEvent = "accessory.event.PAIRING_REQUEST_RECEIVED";
const std::string kAccessoryInfoUpdatedEvent = "accessory.event.ACCESSORY_INFO_UPDATED";
const std::string kDfuStateChangedEvent = "accessory.event.DFU_STATE_CHANGED";

const std::string kDispatchKey = "dispatch";
const std::string kBasicsKey = "basics";
const std::string kIdentityKey = "identity";
const std::string kNameKey = "name";
const std::string kCategoryKey = "category";
const std::string kProtocolKey = "protocol";
const std::string kStateKey = "state";
const std::string kMessageKey = "message";
const std::string kResponseKey = "response";
const std::string kStatusKey = "status";
const std::string kExtrasKey = "extras";

}  // namespace com::tarsil::quor::client
