// Follows the association (pairing) state of every accessory for the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientAssociationStateListener
    : public ListenerCore<QuorClientAssociationStateListener, cc::IAssociationStateListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service thread. information is not read.
  void onStateChanged(ozmi::View<cc::IAccessory> accessory, const cc::AssociationState& state,
                      ozmi::View<cc::IAssociationStateInformation> information);
};

}  // namespace com::tarsil::quor::client::quban
