// Releases the visibility resources when the service reports that visibility has stopped.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientVisibilityListener
    : public ListenerCore<QuorClientVisibilityListener, cc::IVisibilityListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service threads. controller is not used.
  void onStarted(ozmi::View<cc::IVisibilityController> controller);
  void onStopped(ozmi::View<cc::IVisibilityController> controller);
};

}  // namespace com::tarsil::quor::client::quban
