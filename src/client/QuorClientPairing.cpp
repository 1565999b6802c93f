// Bluetooth pairing, pairing and unpairing, pairing requests and responses, and the pairing
// listener's notifications. Not built yet, but for the release of the Bluetooth pairing
// group: the operations answer FAILURE and a pairing request is not forwarded.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::pairAccessory(const std::string& /*identity*/) {
  return FAILURE;  // not built yet
}

int QuorClientConnControl::unpairAccessory(const std::string& /*identity*/) {
  return FAILURE;  // not built yet
}

int QuorClientConnControl::sendAccessoryPairingResponse(const std::string& /*identity*/,
                                                        const std::string& /*response*/) {
  return FAILURE;  // not built yet
}

void QuorClientConnControl::onAccessoryPairingRequest(
    const ozmi::BasePtr<cc::IAccessory>& /*accessory*/,
    const ozmi::BasePtr<cc::IBluetoothPairingRequest>& /*request*/) {
  // not built yet
}

void QuorClientConnControl::deinitBluetoothPairing() {
  releaseUnder(bluetoothPairingMutex, "deinitBluetoothPairing",
               &QuorClientConnControl::deinitBluetoothPairing, [this] {
                 // A failing unsubscribe leaves the group in place.
                 cancelSubscription(pairingSubscription, "deinitBluetoothPairing", false);
                 pairingListener.Reset();
                 bluetoothPairingController.Reset();
               });
}

}  // namespace com::tarsil::quor::client::quban
