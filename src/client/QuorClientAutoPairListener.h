// Reports a running autopair to the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientAutoPairListener
    : public ListenerCore<QuorClientAutoPairListener, cc::IAutoPairListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service threads. controller is not used; accessory may be null.
  void onStateChanged(ozmi::View<cc::IAutoPairController> controller, const cc::AutoPairState& state);
  void onAutoPaired(ozmi::View<cc::IAutoPairController> controller,
                    ozmi::View<cc::IAccessory> accessory);
};

}  // namespace com::tarsil::quor::client::quban
