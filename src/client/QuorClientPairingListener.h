// Receives the Bluetooth pairing requests and completions for the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientPairingListener
    : public ListenerCore<QuorClientPairingListener, cc::IBluetoothPairingListener>,
      public QuorClientConnDelegateListener {
 public:
  // Service threads. controller is not read.
  void onRequestReceived(ozmi::View<cc::IBluetoothPairingController> controller,
                         ozmi::View<cc::IAccessory> accessory,
                         ozmi::View<cc::IBluetoothPairingRequest> request);
  // None of the arguments is read.
  void onCompleted(ozmi::View<cc::IBluetoothPairingController> controller,
                   ozmi::View<cc::IAccessory> accessory, const cc::AssociationState& state);
};

}  // namespace com::tarsil::quor::client::quban
