// Remote firmware update: the operation, the per-accessory registrations and their release,
// and the firmware-update listener's notifications.
#include <mutex>
#include <optional>
#include <utility>

#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

namespace {

// The one body of the listener's three notifications.
void reportDfuState(QuorClientRemoteDfuListener& listener,
                    const ozmi::BasePtr<cc::IAccessory>& accessory, const char* method,
                    AccessoryDfuState state) {
  const TaggedLogger logger("QuorClientRemoteDfuListener", 0);
  const ClientPass pass = ClientPass::enter(listener, logger, method);
  ClientSideCallback* const client = reportingClient(pass, logger, method);
  if (client == nullptr) return;
  logAccessory(logger, method, accessory);
  client->onAccessoryDfuStateChange(accessory, state);
}

}  // namespace

int QuorClientConnControl::startAccessoryDfu(const std::string& identity,
                                             const std::string& mode) {
  const char* const function = "startAccessoryDfu";
  logger.debug("%s: identity:%s dfu mode:%s", function, identity.c_str(), mode.c_str());
  // Set once the registration step has run: whether it registered the identity.
  std::optional<bool> made;
  bool supported = true;
  // A failed start ends the registration it made, or finds none. One that an earlier start
  // made follows that update, which runs on: it stays as it is.
  const std::function<void()> cleanUp = [&] {
    bool earlier = false;
    if (made) {
      earlier = !*made;
    } else {
      std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
      earlier = remoteDfuSubscriptions.count(identity) != 0;
    }
    if (!earlier) deinitAccessoryDfu(identity);
  };
  if (const std::optional<int> failed = runTranslated(
          function, "%s: failed, %s",
          [&] {
            // Registers only an identity that is not registered yet: an earlier registration
            // is never touched, whatever the mode.
            const DfuRegistration registration = registerAccessoryDfu(identity);
            made = registration.made;
            const ozmi::BasePtr<cc::IRemoteDfuController>& controller = registration.controller;
            if (mode == manualDfuModeName) {
              controller->start();
            } else if (mode == forcedDfuModeName) {
              controller.QueryInterface<cc::IRemoteDfuController2>()->startForcedDfu();
            } else {
              // The registration stays.
              logger.error("%s: unsupported dfu mode:%s", function, mode.c_str());
              supported = false;
            }
          },
          cleanUp)) {
    return *failed;
  }
  if (!supported) return NOT_SUPPORTED;
  logger.info("%s: done", function);
  return SUCCESS;
}

ozmi::BasePtr<cc::IRemoteDfuController> QuorClientConnControl::initAccessoryDfu(
    const std::string& identity) {
  return std::move(registerAccessoryDfu(identity).controller);
}

QuorClientConnControl::DfuRegistration QuorClientConnControl::registerAccessoryDfu(
    const std::string& identity) {
  if (!remoteController) remoteController = getConnController()->getRemoteControlController();
  const ozmi::BasePtr<cc::IAccessory> accessory =
      getConnController()->getAccessoryByIdentity(identity);
  ozmi::BasePtr<cc::IRemoteDfuController> controller =
      remoteController->getRemoteDfuController(ozmi::View<cc::IAccessory>(accessory));
  {
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    if (const auto earlier = remoteDfuControllers.find(identity); earlier != remoteDfuControllers.end()) {
      logger.info("%s: done", "initAccessoryDfu");
      return {earlier->second, false};
    }
  }
  const ozmi::BasePtr<QuorClientRemoteDfuListener> listener =
      makeListener<QuorClientRemoteDfuListener>(accessory);
  QuorClientConnDelegateListener& delegate = getDelegateListener();
  delegate.set(&DelegateFields::remoteDfuRelease,
               std::function<void(ozmi::BasePtr<cc::IAccessory>)>(
                   [this](ozmi::BasePtr<cc::IAccessory> ended) { deinitAccessoryDfu(ended); }));
  refreshDelegate(listener);
  ozmi::BasePtr<ozmi::ISubscription> subscription =
      controller->addListener(ozmi::View<cc::IRemoteDfuListener>(listener));
  {
    // Registrations are made on the JavaScript thread alone: the identity is still absent.
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    remoteDfuListeners.emplace(identity, listener);
    remoteDfuSubscriptions.emplace(identity, std::move(subscription));
    remoteDfuControllers.emplace(identity, controller);
    logger.info("%s: done", "initAccessoryDfu");
  }
  return {std::move(controller), true};
}

void QuorClientConnControl::deinitAccessoryDfu(const std::string& identity) {
  std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
  const auto subscription = remoteDfuSubscriptions.find(identity);
  if (subscription != remoteDfuSubscriptions.end()) {
    // A failing unsubscribe leaves both entries.
    cancelSubscription(subscription->second, "deinitAccessoryDfu", false);
    remoteDfuSubscriptions.erase(subscription);
  }
  const auto listener = remoteDfuListeners.find(identity);
  if (listener != remoteDfuListeners.end()) remoteDfuListeners.erase(listener);
  remoteDfuControllers.erase(identity);
  logger.info("%s: done", "deinitAccessoryDfu");
}

void QuorClientConnControl::deinitAccessoryDfu(const ozmi::BasePtr<cc::IAccessory>& accessory) {
  deinitAccessoryDfu(accessory->getIdentity().str());
}

void QuorClientRemoteDfuListener::onStarted(ozmi::View<cc::IRemoteDfuController> /*controller*/) {
  reportDfuState(*this, accessory, "onStarted", AccessoryDfuState::STARTED);
}

void QuorClientRemoteDfuListener::onUpdated(ozmi::View<cc::IRemoteDfuController> /*controller*/) {
  reportDfuState(*this, accessory, "onUpdated", AccessoryDfuState::UPDATED);
}

void QuorClientRemoteDfuListener::onFailed(ozmi::View<cc::IRemoteDfuController> /*controller*/) {
  reportDfuState(*this, accessory, "onFailed", AccessoryDfuState::FAILED);
}

}  // namespace com::tarsil::quor::client::quban
