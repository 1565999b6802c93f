// The nine notifications of the accessory control client. The client implements the
// service-side instantiation (ClientSideCallback: what its listener objects call); the
// module implements the other (ModuleCallback: what the client's event threads call).
#pragma once

#include <memory>
#include <string>

#include "client/AccessoryBasicInfo.h"
#include "client/AccessoryStates.h"
#include "connectivity_controller/interfaces.h"

namespace com::tarsil::quor::client::quban {

template <class Accessory, class PairingRequest>
class AccessoryControlClientCallback {
 public:
  virtual ~AccessoryControlClientCallback() {}

  virtual void onAccessoryDiscovery(const Accessory& accessory) = 0;
  virtual void onAccessoryDiscoveryStateChange(AccessoryDiscoveryState state) = 0;
  virtual void onAccessoryAutopair(const Accessory& accessory) = 0;
  virtual void onAccessoryAutopairStateChange(AccessoryAutopairState state) = 0;
  virtual void onAccessoryPairingRequest(const Accessory& accessory,
                                         const PairingRequest& request) = 0;
  virtual void onAccessoryPairingStateChange(const Accessory& accessory,
                                             AccessoryPairingState state) = 0;
  virtual void onAccessoryConnectionStateChange(const Accessory& accessory,
                                                AccessoryConnectionState state,
                                                AccessoryDisconnectionReason reason) = 0;
  // info: on the client side the listener's information text, on the module side the
  // information document.
  virtual void onAccessoryInfoUpdate(const Accessory& accessory, const std::string& info) = 0;
  virtual void onAccessoryDfuStateChange(const Accessory& accessory, AccessoryDfuState state) = 0;
};

namespace cc = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;

using ClientSideCallback = AccessoryControlClientCallback<ozmi::BasePtr<cc::IAccessory>,
                                                         ozmi::BasePtr<cc::IBluetoothPairingRequest>>;
// The pairing request is the request document (JSON text).
using ModuleCallback = AccessoryControlClientCallback<std::shared_ptr<AccessoryBasicInfo>, std::string>;

}  // namespace com::tarsil::quor::client::quban
