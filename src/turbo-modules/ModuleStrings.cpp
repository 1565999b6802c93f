/*
 * Defines the event names and object member names shared by the callback and the module. Each is a
 * reference to a heap string created during this file's static initialisation and never deleted,
 * so the references stay valid through process exit.
 */
#include "turbo-modules/ModuleStrings.h"

namespace com::tarsil::quor::client {
namespace {

// Allocated once and never freed (see the header).
const std::string& lasting(const char* text) { return *new std::string(text); }

}  // namespace

// Each of these becomes the "dispatch" member of an event object, so changing one here changes
// what JavaScript receives.
const std::string& kAccessoryDiscoveredEvent = lasting("accessory.event.ACCESSORY_DISCOVERED");
const std::string& kDiscoveryStateChangedEvent = lasting("accessory.event.DISCOVERY_STATE_CHANGED");
const std::string& kPairStateChangedEvent = lasting("accessory.event.PAIR_STATE_CHANGED");
const std::string& kConnectStateChangedEvent = lasting("accessory.event.CONNECT_STATE_CHANGED");
const std::string& kAccessoryAutopairedEvent = lasting("accessory.event.ACCESSORY_AUTOPAIRED");
const std::string& kAutopairStateChangedEvent = lasting("accessory.event.AUTOPAIR_STATE_CHANGED");
const std::string& kPairingRequestReceivedEvent = lasting("accessory.event.PAIRING_REQUEST_RECEIVED");
const std::string& kAccessoryInfoUpdatedEvent = lasting("accessory.event.ACCESSORY_INFO_UPDATED");
const std::string& kDfuStateChangedEvent = lasting("accessory.event.DFU_STATE_CHANGED");

// Member names used in the event and status objects; sendEvent looks up "dispatch" through this
// same reference.
const std::string& kDispatchKey = lasting("dispatch");
const std::string& kBasicsKey = lasting("basics");
const std::string& kIdentityKey = lasting("identity");
const std::string& kNameKey = lasting("name");
const std::string& kCategoryKey = lasting("category");
const std::string& kProtocolKey = lasting("protocol");
const std::string& kStateKey = lasting("state");
const std::string& kMessageKey = lasting("message");
const std::string& kResponseKey = lasting("response");
const std::string& kStatusKey = lasting("status");
const std::string& kExtrasKey = lasting("extras");

}  // namespace com::tarsil::quor::client
