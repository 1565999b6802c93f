// The event names and the member names of the objects the module hands to JavaScript. Built
// when the library is loaded, in the order declared here, and never destroyed: a process that
// exits without deinitialising (process.exit() on the JavaScript thread) leaves the client's
// event threads running through the library's static destructors, and they read these.
#pragma once

#include <string>

namespace com::tarsil::quor::client {

extern const std::string& kAccessoryDiscoveredEvent;     // "accessory.event.ACCESSORY_DISCOVERED"
extern const std::string& kDiscoveryStateChangedEvent;   // "accessory.event.DISCOVERY_STATE_CHANGED"
extern const std::string& kPairStateChangedEvent;        // "accessory.event.PAIR_STATE_CHANGED"
extern const std::string& kConnectStateChangedEvent;     // "accessory.event.CONNECT_STATE_CHANGED"
extern const std::string& kAccessoryAutopairedEvent;     // "accessory.event.ACCESSORY_AUTOPAIRED"
extern const std::string& kAutopairStateChangedEvent;    // "accessory.event.AUTOPAIR_STATE_CHANGED"
extern const std::string& kPairingRequestReceivedEvent;  // "accessory.event.PAIRING_REQUEST_RECEIVED"
extern const std::string& kAccessoryInfoUpdatedEvent;    // "accessory.event.ACCESSORY_INFO_UPDATED"
extern const std::string& kDfuStateChangedEvent;         // "accessory.event.DFU_STATE_CHANGED"

extern const std::string& kDispatchKey;
extern const std::string& kBasicsKey;
extern const std::string& kIdentityKey;
extern const std::string& kNameKey;
extern const std::string& kCategoryKey;
extern const std::string& kProtocolKey;
extern const std::string& kStateKey;
extern const std::string& kMessageKey;
extern const std::string& kResponseKey;
extern const std::string& kStatusKey;
extern const std::string& kExtrasKey;

}  // namespace com::tarsil::quor::client
