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
  const bool manual = mode == manualDfuModeName;
  const bool supported = manual || mode == forcedDfuModeName;
  // This call's update is counted among the identity's runs until the service answers it.
  bool claimed = false;
  // A failed start gives its claim back. It ends the identity's registration unless an update
  // of it runs on (one that an earlier start made follows that update, as it was).
  bool cleanedUp = false;
  const std::function<void()> cleanUp = [&] {
    if (std::exchange(cleanedUp, true)) return;
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    const auto runs = remoteDfuRuns.find(identity);
    if (runs != remoteDfuRuns.end()) {
      if (claimed) runs->second.giveBack();
      if (!runs->second.none()) return;
    }
    dropAccessoryDfu(identity);
    logger.info("%s: done", "deinitAccessoryDfu");
  };
  const std::function<void()> steps = [&] {
    // Registers only an identity that is not registered yet: an earlier registration is
    // never touched. A supported mode claims a run in the same step.
    const ozmi::BasePtr<cc::IRemoteDfuController> controller = initAccessoryDfu(identity, supported);
    claimed = supported;
    if (!supported) {
      // The registration stays.
      logger.error("%s: unsupported dfu mode:%s", function, mode.c_str());
      return;
    }
    // Held until the service's answer is counted, so that an end delivered meanwhile finds
    // the run (an end from inside the call is put off until then).
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    if (manual) {
      controller->start();
    } else {
      controller.QueryInterface<cc::IRemoteDfuController2>()->startForcedDfu();
    }
    // The claim keeps the identity's entries from being released.
    remoteDfuRuns.at(identity).accept();
    claimed = false;
  };
  std::optional<int> failed;
  try {
    failed = runTranslated(function, "%s: failed, %s", steps, cleanUp);
  } catch (...) {
    // Not a framework error (std::bad_alloc), unless it came while the failure was handled:
    // the start is given up all the same.
    cleanUp();
    throw;
  }
  if (failed) return *failed;
  if (!supported) return NOT_SUPPORTED;
  logger.info("%s: done", function);
  return SUCCESS;
}

ozmi::BasePtr<cc::IRemoteDfuController> QuorClientConnControl::initAccessoryDfu(
    const std::string& identity, bool claim) {
  if (!remoteController) remoteController = getConnController()->getRemoteControlController();
  const ozmi::BasePtr<cc::IAccessory> accessory =
      getConnController()->getAccessoryByIdentity(identity);
  ozmi::BasePtr<cc::IRemoteDfuController> controller =
      remoteController->getRemoteDfuController(ozmi::View<cc::IAccessory>(accessory));
  {
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    if (const auto earlier = remoteDfuControllers.find(identity); earlier != remoteDfuControllers.end()) {
      if (claim) remoteDfuRuns[identity].claim();
      logger.info("%s: done", "initAccessoryDfu");
      return earlier->second;
    }
  }
  const ozmi::BasePtr<QuorClientRemoteDfuListener> listener =
      makeListener<QuorClientRemoteDfuListener>(accessory);
  QuorClientConnDelegateListener& delegate = getDelegateListener();
  delegate.set(&DelegateFields::remoteDfuRelease,
               std::function<void(Released, ozmi::BasePtr<cc::IAccessory>)>(
                   [this](const Released& released, const ozmi::BasePtr<cc::IAccessory>& ended) {
                     deinitAccessoryDfu(released, ended);
                   }));
  refreshDelegate(listener);
  ozmi::BasePtr<ozmi::ISubscription> subscription =
      controller->addListener(ozmi::View<cc::IRemoteDfuListener>(listener));
  {
    // Registrations are made on the JavaScript thread alone: the identity is still absent.
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    try {
      remoteDfuListeners.emplace(identity, listener);
      remoteDfuControllers.emplace(identity, controller);
      FeatureRuns& runs = remoteDfuRuns[identity];
      if (claim) runs.claim();
      remoteDfuSubscriptions.emplace(identity, std::move(subscription));
    } catch (...) {
      // Not stored (std::bad_alloc): the registration is cancelled, not left behind.
      remoteDfuListeners.erase(identity);
      remoteDfuControllers.erase(identity);
      remoteDfuRuns.erase(identity);
      cancelSubscription(subscription, "initAccessoryDfu", true);
      throw;
    }
    logger.info("%s: done", "initAccessoryDfu");
  }
  return controller;
}

void QuorClientConnControl::deinitAccessoryDfu(const std::string& identity) {
  std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
  dropAccessoryDfu(identity);
  logger.info("%s: done", "deinitAccessoryDfu");
}

void QuorClientConnControl::deinitAccessoryDfu(const Released& released,
                                               const ozmi::BasePtr<cc::IAccessory>& accessory) {
  const std::string identity = accessory->getIdentity().str();
  releaseUnder(
      remoteDfuMutex, "deinitAccessoryDfu", [this, released, accessory] { deinitAccessoryDfu(released, accessory); },
      [this, &identity] {
        // An identity registered under another text, or not at all, has nothing to count.
        const auto runs = remoteDfuRuns.find(identity);
        return runs == remoteDfuRuns.end() || runs->second.ended();
      },
      [this, &identity] { dropAccessoryDfu(identity); }, released);
}

void QuorClientConnControl::dropAccessoryDfu(const std::string& identity) {
  const auto subscription = remoteDfuSubscriptions.find(identity);
  if (subscription != remoteDfuSubscriptions.end()) {
    // A failing unsubscribe leaves the entries.
    cancelSubscription(subscription->second, "deinitAccessoryDfu", false);
    remoteDfuSubscriptions.erase(subscription);
  }
  remoteDfuListeners.erase(identity);
  remoteDfuControllers.erase(identity);
  remoteDfuRuns.erase(identity);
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
