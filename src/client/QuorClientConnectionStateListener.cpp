#include "client/QuorClientConnectionStateListener.h"

#include <utility>

namespace com::tarsil::quor::client::quban {

namespace {

// 0 no error, 1 ended by the remote user, 2 by the host user, 3 anything else, also when
// the service sends no information.
AccessoryDisconnectionReason reasonOf(ozmi::View<cc::IConnectionStateInformation> information) {
  using R = cc::DisconnectionReason;
  static const std::pair<const R&, AccessoryDisconnectionReason> kReasons[] = {
      {R::NO_ERROR, AccessoryDisconnectionReason{0}},
      {R::REMOTE_USER_TERMINATED, AccessoryDisconnectionReason{1}},
      {R::HOST_USER_TERMINATED, AccessoryDisconnectionReason{2}},
  };
  constexpr AccessoryDisconnectionReason kOther{3};
  if (!information) return kOther;
  return numberOfState(kReasons, information->getDisconnectionReason(), kOther);
}

}  // namespace

void QuorClientConnectionStateListener::onStateChanged(
    ozmi::View<cc::IAccessory> accessory, const cc::ConnectionState& state,
    ozmi::View<cc::IConnectionStateInformation> information) {
  using S = cc::ConnectionState;
  using C = AccessoryConnectionState;
  // The service's other states (aborts and rejections among them) are sent as UNKNOWN.
  static const std::pair<const S&, C> kTable[] = {
      {S::CONNECTED, C::CONNECTED},
      {S::DISCONNECTED, C::DISCONNECTED},
      {S::CONNECTING, C::CONNECTING},
      {S::DISCONNECTING, C::DISCONNECTING},
  };
  reportStateChange(
      *this, "QuorClientConnectionStateListener", accessory, state,
      [&](ClientSideCallback& client, const ozmi::BasePtr<cc::IAccessory>& held) {
        const C connectionState = numberOfState(kTable, state, C::UNKNOWN);
        const AccessoryDisconnectionReason reason =
            connectionState == C::DISCONNECTED ? reasonOf(information) : AccessoryDisconnectionReason{0};
        client.onAccessoryConnectionStateChange(held, connectionState, reason);
        return connectionState != C::UNKNOWN;
      });
}

}  // namespace com::tarsil::quor::client::quban
