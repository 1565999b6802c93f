// Follows the connection state of every accessory for the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientConnectionStateListener
    : public ListenerCore<QuorClientConnectionStateListener, cc::IConnectionStateListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service thread. information (may be null) is asked for the reason of a disconnection.
  void onStateChanged(ozmi::View<cc::IAccessory> accessory, const cc::ConnectionState& state,
                      ozmi::View<cc::IConnectionStateInformation> information);
};

}  // namespace com::tarsil::quor::client::quban
