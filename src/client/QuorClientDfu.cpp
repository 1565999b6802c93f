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
  std::optional<DfuRegistration> registration;
  bool supported = true;
  // A failed start ends the registration it made, or finds none; one that an earlier start
  // made follows that update, which runs on: a registration that replaced it gives way to it
  // again.
  const std::function<void()> cleanUp = [&] {
    if (registration && registration->earlierListener) {
      restoreAccessoryDfu(identity, *registration);
      return;
    }
    bool earlier = false;
    if (!registration) {
      std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
      earlier = remoteDfuSubscriptions.count(identity) != 0;
    }
    if (!earlier) deinitAccessoryDfu(identity);
  };
  if (const std::optional<int> failed = runTranslated(
          function, "%s: failed, %s",
          [&] {
            registration = registerAccessoryDfu(identity);
            const ozmi::BasePtr<cc::IRemoteDfuController>& controller = registration->controller;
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
  const ozmi::BasePtr<QuorClientRemoteDfuListener> listener =
      makeListener<QuorClientRemoteDfuListener>(accessory);
  QuorClientConnDelegateListener& delegate = getDelegateListener();
  delegate.set(&DelegateFields::remoteDfuRelease,
               std::function<void(ozmi::BasePtr<cc::IAccessory>)>(
                   [this](ozmi::BasePtr<cc::IAccessory> ended) { deinitAccessoryDfu(ended); }));
  refreshDelegate(listener);
  ozmi::BasePtr<ozmi::ISubscription> subscription =
      controller->addListener(ozmi::View<cc::IRemoteDfuListener>(listener));
  DfuRegistration made;
  {
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    // Registered already: this registration takes the place of that one, which is cancelled
    // rather than left registered with nobody to end it.
    if (const auto earlier = remoteDfuSubscriptions.find(identity); earlier != remoteDfuSubscriptions.end()) {
      std::swap(earlier->second, subscription);
      made.earlierListener = std::exchange(remoteDfuListeners[identity], listener);
      made.earlierController = std::exchange(remoteDfuControllers[identity], controller);
    } else {
      remoteDfuListeners.emplace(identity, listener);
      remoteDfuSubscriptions.emplace(identity, std::move(subscription));
      remoteDfuControllers.emplace(identity, controller);
    }
    logger.info("%s: done", "initAccessoryDfu");
  }
  cancelSubscription(subscription, "initAccessoryDfu", true);
  made.controller = std::move(controller);
  return made;
}

void QuorClientConnControl::restoreAccessoryDfu(const std::string& identity, DfuRegistration& replaced) {
  deinitAccessoryDfu(identity);
  ozmi::BasePtr<ozmi::ISubscription> subscription;
  try {
    subscription = replaced.earlierController->addListener(
        ozmi::View<cc::IRemoteDfuListener>(replaced.earlierListener));
  } catch (const BaseError& error) {
    logger.error("%s: failed, %s", "initAccessoryDfu", error.what());
    return;
  }
  std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
  if (remoteDfuSubscriptions.count(identity) == 0) {
    remoteDfuListeners.emplace(identity, std::move(replaced.earlierListener));
    remoteDfuSubscriptions.emplace(identity, std::move(subscription));
    remoteDfuControllers.emplace(identity, std::move(replaced.earlierController));
  }
  // Registered meanwhile by another start: that one follows the updates.
  cancelSubscription(subscription, "initAccessoryDfu", true);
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
