/*
 * Passes the listeners' reports on to the module callback on the event thread. Before forwarding,
 * a report that ends a feature runs the matching release hook of the delegate listener, even when
 * no callback is configured: a stopped or aborted search, an unpair, a disconnect or a finished
 * update. Accessory reports are turned into basic information once and handed over with their
 * extra values. Each delivery reads clientCallback on the event thread under the notification
 * gate.
 */
#include <memory>
#include <utility>

#include "client/EventThread.h"
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

// clientCallback is read on the event thread, inside the Delivering scope, so a callback cleared
// before delivery drops the event silently.
void QuorClientConnControl::forwardEvent(const std::function<void(ModuleCallback&)>& deliver) {
  // What the callback throws is dropped.
  runOnEventThread([this, &deliver] {
    const NotificationGate::Delivering serving(*notificationGate);
    ModuleCallback* const callback = clientCallback;
    if (callback == nullptr) return;
    try {
      deliver(*callback);
    } catch (...) {
    }
  });
}

// Checked before the accessory is parsed, so with no callback no information is built and one
// error line is logged.
bool QuorClientConnControl::clientCallbackConfigured(const char* function) {
  if (clientCallback != nullptr) return true;
  logger.error("%s: client callback not configured", function);
  return false;
}

// Values follow the information in notify's parameter list; the connection report, for example,
// passes state and then reason.
template <class... Values>
void QuorClientConnControl::forwardAccessory(
    const char* function, const ozmi::BasePtr<cc::IAccessory>& accessory,
    void (ModuleCallback::*notify)(const std::shared_ptr<AccessoryBasicInfo>&, Values...),
    Values... values) {
  if (!clientCallbackConfigured(function)) return;
  const std::shared_ptr<AccessoryBasicInfo> info = parseAccessoryBasicInfo(accessory);
  forwardEvent([&](ModuleCallback& callback) { (callback.*notify)(info, values...); });
}

// When final is true, the reported release runs ahead of the callback check, so a feature's
// release does not depend on a client being configured.
template <class State>
void QuorClientConnControl::forwardFeatureState(const char* function, State state,
                                                bool final, const char* feature,
                                                std::function<void(Released)> DelegateFields::*release,
                                                void (ModuleCallback::*notify)(State)) {
  logger.info("%s: state:%d", function, static_cast<int>(state));
  if (final) runReportedRelease(delegateListener, release, logger, function, feature);
  if (!clientCallbackConfigured(function)) return;
  forwardEvent([&](ModuleCallback& callback) { (callback.*notify)(state); });
}

void QuorClientConnControl::onAccessoryDiscovery(const ozmi::BasePtr<cc::IAccessory>& accessory) {
  forwardAccessory("onAccessoryDiscovery", accessory, &ModuleCallback::onAccessoryDiscovery);
}

// STOPPED and ABORTED end a discovery; other states are forwarded without releasing anything.
void QuorClientConnControl::onAccessoryDiscoveryStateChange(AccessoryDiscoveryState state) {
  using S = AccessoryDiscoveryState;
  forwardFeatureState("onAccessoryDiscoveryStateChange", state,
                      state == S::STOPPED || state == S::ABORTED, "discovery",
                      &DelegateFields::discoveryRelease,
                      &ModuleCallback::onAccessoryDiscoveryStateChange);
}

void QuorClientConnControl::onAccessoryAutopair(const ozmi::BasePtr<cc::IAccessory>& accessory) {
  forwardAccessory("onAccessoryAutopair", accessory, &ModuleCallback::onAccessoryAutopair);
}

void QuorClientConnControl::onAccessoryAutopairStateChange(AccessoryAutopairState state) {
  using S = AccessoryAutopairState;
  forwardFeatureState("onAccessoryAutopairStateChange", state,
                      state == S::STOPPED || state == S::ABORTED, "autopair",
                      &DelegateFields::autopairRelease,
                      &ModuleCallback::onAccessoryAutopairStateChange);
}

void QuorClientConnControl::onAccessoryPairingStateChange(
    const ozmi::BasePtr<cc::IAccessory>& accessory, AccessoryPairingState state) {
  const char* const function = "onAccessoryPairingStateChange";
  logger.info("%s: state:%d", function, static_cast<int>(state));
  if (state == AccessoryPairingState::UNPAIRED ||
      state == AccessoryPairingState::UNPAIRING_ABORTED) {
    // Uses runRelease where the other features use runReportedRelease; it still runs before the
    // callback check inside forwardAccessory.
    runRelease(delegateListener, &DelegateFields::associationRelease, logger, function, "association");
  }
  forwardAccessory(function, accessory, &ModuleCallback::onAccessoryPairingStateChange, state);
}

void QuorClientConnControl::onAccessoryConnectionStateChange(
    const ozmi::BasePtr<cc::IAccessory>& accessory, AccessoryConnectionState state,
    AccessoryDisconnectionReason reason) {
  const char* const function = "onAccessoryConnectionStateChange";
  logger.info("%s: state:%d", function, static_cast<int>(state));
  // Only DISCONNECTED releases; the listener sends the service states it does not map as UNKNOWN,
  // and these release nothing.
  if (state == AccessoryConnectionState::DISCONNECTED) {
    runRelease(delegateListener, &DelegateFields::connectionRelease, logger, function, "connection");
  }
  forwardAccessory(function, accessory, &ModuleCallback::onAccessoryConnectionStateChange, state,
                   reason);
}

void QuorClientConnControl::onAccessoryDfuStateChange(
    const ozmi::BasePtr<cc::IAccessory>& accessory, AccessoryDfuState state) {
  const char* const function = "onAccessoryDfuStateChange";
  logger.info("%s: state:%d", function, static_cast<int>(state));
  if (state == AccessoryDfuState::UPDATED || state == AccessoryDfuState::FAILED) {
    // The accessory is passed along because the DFU release hook takes the ended accessory and
    // looks up its identity.
    runReportedRelease(delegateListener, &DelegateFields::remoteDfuRelease, logger, function,
                       "remote dfu", accessory);
  }
  forwardAccessory(function, accessory, &ModuleCallback::onAccessoryDfuStateChange, state);
}

}  // namespace com::tarsil::quor::client::quban
