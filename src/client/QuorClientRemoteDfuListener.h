// Follows the firmware update of one accessory for the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientRemoteDfuListener
    : public ListenerCore<QuorClientRemoteDfuListener, cc::IRemoteDfuListener>,
      public QuorClientConnDelegateListener {
 public:
  // Keeps one reference to the accessory.
  explicit QuorClientRemoteDfuListener(const ozmi::BasePtr<cc::IAccessory>& accessory)
      : accessory(accessory) {}

  // Service threads. controller is not used.
  void onStarted(ozmi::View<cc::IRemoteDfuController> controller);
  void onUpdated(ozmi::View<cc::IRemoteDfuController> controller);
  void onFailed(ozmi::View<cc::IRemoteDfuController> controller);

 private:
  const ozmi::BasePtr<cc::IAccessory> accessory;
};

}  // namespace com::tarsil::quor::client::quban
