// Reports a running discovery to the client; handed to the service with each start.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientDiscoveryListener
    : public ListenerCore<QuorClientDiscoveryListener, cc::IDiscoveryListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service threads. controller is not used.
  void onDiscoveryStarted(ozmi::View<cc::IDiscoveryController> controller);
  void onDiscoveryStopped(ozmi::View<cc::IDiscoveryController> controller);
  void onDiscovered(ozmi::View<cc::IDiscoveryController> controller,
                    ozmi::ArrayView<const ozmi::BasePtr<cc::IAccessory>> accessories);
};

}  // namespace com::tarsil::quor::client::quban
