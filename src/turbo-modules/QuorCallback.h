// The module's event sink: turns each notification of the accessory control client into one
// JavaScript event object {"basics", "dispatch", ...} and hands it to the module. Runs on the
// client's event threads, one per event; keeps no state between events.
#pragma once

#include <memory>
#include <string>

#include "client/AccessoryBasicInfo.h"
#include "client/AccessoryControlClientCallback.h"
#include "client/AccessoryStates.h"
#include "client/TaggedLogger.h"
#include "turbomodule/JSValue.h"

namespace com::tarsil::quor::client {

class QuorClientTurboModule;

class QuorCallback : public quban::ModuleCallback {
 public:
  using Accessory = std::shared_ptr<quban::AccessoryBasicInfo>;

  explicit QuorCallback(QuorClientTurboModule* module);
  ~QuorCallback() override = default;
  QuorCallback(const QuorCallback&) = delete;
  QuorCallback& operator=(const QuorCallback&) = delete;

  void onAccessoryDiscovery(const Accessory& accessory) override;
  void onAccessoryDiscoveryStateChange(quban::AccessoryDiscoveryState state) override;
  void onAccessoryAutopair(const Accessory& accessory) override;
  void onAccessoryAutopairStateChange(quban::AccessoryAutopairState state) override;
  // request: the pairing-request document.
  void onAccessoryPairingRequest(const Accessory& accessory, const std::string& request) override;
  void onAccessoryPairingStateChange(const Accessory& accessory, quban::AccessoryPairingState state) override;
  // The reason is not sent.
  void onAccessoryConnectionStateChange(const Accessory& accessory, quban::AccessoryConnectionState state,
                                        quban::AccessoryDisconnectionReason reason) override;
  // info: the information document; its "extras" is sent.
  void onAccessoryInfoUpdate(const Accessory& accessory, const std::string& info) override;
  void onAccessoryDfuStateChange(const Accessory& accessory, quban::AccessoryDfuState state) override;

 private:
  // The debug line "<function>: [Identity=..., Name=..., Category=..., Protocol=...]".
  void logAccessory(const char* function, const quban::AccessoryBasicInfo& accessory) const;
  // {"dispatch": name}.
  static com::tarsil::vantor::turbomodule::JSObject event(const std::string& name);
  // {"basics": the accessory, "dispatch": name}.
  static com::tarsil::vantor::turbomodule::JSObject accessoryEvent(const std::string& name,
                                                                   const quban::AccessoryBasicInfo& accessory);
  // Sends the event with "state".
  void sendWithState(com::tarsil::vantor::turbomodule::JSObject object, int state) const;

  QuorClientTurboModule* module_;
  quban::TaggedLogger logger_;
};

}  // namespace com::tarsil::quor::client
