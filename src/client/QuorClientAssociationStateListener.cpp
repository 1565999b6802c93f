/*
 * Maps the service's association state to the client's pairing state and reports it through
 * reportStateChange, whose callback hands the mapped state to the client.
 */
#include "client/QuorClientAssociationStateListener.h"

#include <utility>

namespace com::tarsil::quor::client::quban {

void QuorClientAssociationStateListener::onStateChanged(
    ozmi::View<cc::IAccessory> accessory, const cc::AssociationState& state,
    ozmi::View<cc::IAssociationStateInformation> /*information*/) {
  using S = cc::AssociationState;
  using P = AccessoryPairingState;
  // Each pair refers to one of the service's state constants; numberOfState looks the state up
  // here, with UNKNOWN when it is missing.
  static const std::pair<const S&, P> kTable[] = {
      {S::PAIRED, P::PAIRED},
      {S::UNPAIRED, P::UNPAIRED},
      {S::ASSOCIATING, P::PAIRING},
      {S::DISASSOCIATING, P::UNPAIRING},
      {S::ASSOCIATION_ABORTED, P::PAIRING_ABORTED},
      {S::DISASSOCIATION_ABORTED, P::UNPAIRING_ABORTED},
  };
  reportStateChange(*this, "QuorClientAssociationStateListener", accessory, state,
                    [&](ClientSideCallback& client, const ozmi::BasePtr<cc::IAccessory>& held) {
                      const P pairingState = numberOfState(kTable, state, P::UNKNOWN);
                      client.onAccessoryPairingStateChange(held, pairingState);
                      // The client is told UNKNOWN as well; false says only that the state was not
                      // in the table.
                      return pairingState != P::UNKNOWN;
                    });
}

}  // namespace com::tarsil::quor::client::quban
