// Accessory discovery: the operations, the set-up, runner and release, and the discovery
// listener's notifications. The listener is handed to the service with each start; no
// subscription is held.
#include <mutex>

#include "client/QuorClientConnControl.h"
#include "client/SearchSettings.h"

namespace com::tarsil::quor::client::quban {

// Hands startSearch this feature's search state, a set-up that claims a run, and a runner. The
// runner works under discoveryMutex inside handleAccessoryDiscovery: it makes the controller on
// first use, builds the service settings with the controller's own builder and starts with the one
// shared listener.
int QuorClientConnControl::startAccessoryDiscovery(const std::string& protocol,
                                                   const std::string& category,
                                                   uint32_t duration) {
  return startSearch(
      "startAccessoryDiscovery", discoverySearch, protocol, category, duration,
      [this] { initAccessoryDiscovery(); },
      [this](const SearchSettings& settings) {
        return handleAccessoryDiscovery([&](ozmi::BasePtr<cc::IDiscoveryController>& controller) {
          // A release between the set-up and this call leaves no listener to hand over.
          if (!discoveryListener) {
            throw ozmi::errors::NullPointerError<void>("discovery listener not initialized");
          }
          const ozmi::BasePtr<cc::IDiscoverySettings> built =
              buildSearchSettings(controller->makeSettingsBuilder(), settings);
          controller->start(ozmi::View<cc::IDiscoverySettings>(built),
                            ozmi::View<cc::IDiscoveryListener>(discoveryListener));
          // Reached only when start returned without throwing, so a failed start leaves the claim
          // made by initAccessoryDiscovery unanswered here.
          discoveryRuns.accept();
        });
      });
}

// The protocol is only logged. With no controller the cancel is a logged no-op that still returns
// SUCCESS; otherwise the controller's stop runs through handleAccessoryDiscovery, whose failures
// come back as status codes.
int QuorClientConnControl::cancelAccessoryDiscovery(const std::string& protocol) {
  logger.debug("%s: protocol:%s", "cancelAccessoryDiscovery", protocol.c_str());
  {
    // The scope ends before handleAccessoryDiscovery, which takes discoveryMutex itself; a reset
    // between the two lock holds would make it create a fresh controller and stop that one.
    std::lock_guard<FeatureMutex> lock(discoveryMutex);
    if (!discoveryController) {
      logger.warn("%s: discovering not running", "cancelAccessoryDiscovery");
      return SUCCESS;
    }
  }
  return handleAccessoryDiscovery(
      [](ozmi::BasePtr<cc::IDiscoveryController>& controller) { controller->stop(); });
}

// Runs on each start. The listener is made once and kept across starts, while the delegate's
// release hook is set again each time and a run is claimed for the start.
void QuorClientConnControl::initAccessoryDiscovery() {
  std::lock_guard<FeatureMutex> lock(discoveryMutex);
  QuorClientConnDelegateListener& delegate = getDelegateListener();
  if (!discoveryListener) discoveryListener = makeListener<QuorClientDiscoveryListener>();
  delegate.set(&DelegateFields::discoveryRelease,
               std::function<void(Released)>([this](const Released& released) {
                 releaseSearch(discoverySearch, true, released);
               }));
  refreshDelegate(discoveryListener);
  discoveryRuns.claim();
}

// Drops both references, so the next set-up makes a new listener and the next handled operation
// makes a new controller.
void QuorClientConnControl::releaseDiscovery() {
  discoveryListener.Reset();
  discoveryController.Reset();
}

// runTranslated yields a status only when the step fails, so an empty result means SUCCESS. The
// operation gets the controller, made on first need, while discoveryMutex is held.
int QuorClientConnControl::handleAccessoryDiscovery(
    const std::function<void(ozmi::BasePtr<cc::IDiscoveryController>&)>& operation) {
  if (const std::optional<int> failed =
          runTranslated("handleAccessoryDiscovery", "%s: failed, %s", [&] {
            std::lock_guard<FeatureMutex> lock(discoveryMutex);
            if (!discoveryController) {
              discoveryController = getConnController()->makeDiscoveryController();
            }
            operation(discoveryController);
          })) {
    return *failed;
  }
  return SUCCESS;
}

void QuorClientDiscoveryListener::onDiscoveryStarted(
    ozmi::View<cc::IDiscoveryController> /*controller*/) {
  const TaggedLogger logger("QuorClientDiscoveryListener", 0);
  logger.debug("%s:", "onDiscoveryStarted");
  const ClientPass pass = ClientPass::enter(*this, logger, "onDiscoveryStarted");
  ClientSideCallback* const client = reportingClient(pass, logger, "onDiscoveryStarted");
  if (client == nullptr) return;
  client->onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::STARTED);
}

void QuorClientDiscoveryListener::onDiscoveryStopped(
    ozmi::View<cc::IDiscoveryController> /*controller*/) {
  const char* const method = "onDiscoveryStopped";
  const TaggedLogger logger("QuorClientDiscoveryListener", 0);
  logger.debug("%s:", method);
  // Uses enterFinal rather than enter, since a stop ends the run; when countRunEnd returns true
  // the stop is not passed to the client.
  const ClientPass pass = ClientPass::enterFinal(*this, logger, method);
  if (countRunEnd(pass, *this, &Fields::discoveryRelease, logger, method, "discovery")) return;
  // Without a client the end is passed over without a line.
  if (pass.client() == nullptr) return;
  pass.client()->onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::STOPPED);
}

// An empty array only logs a count of 0. Null entries are logged and skipped, so the rest still
// reach the client one by one in array order.
void QuorClientDiscoveryListener::onDiscovered(
    ozmi::View<cc::IDiscoveryController> /*controller*/,
    ozmi::ArrayView<const ozmi::BasePtr<cc::IAccessory>> accessories) {
  const char* const method = "onDiscovered";
  const TaggedLogger logger("QuorClientDiscoveryListener", 0);
  logger.debug("%s: accessory count:%lld", method, static_cast<long long>(accessories.size()));
  const ClientPass pass = ClientPass::enter(*this, logger, method);
  ClientSideCallback* const client = reportingClient(pass, logger, method);
  if (client == nullptr) return;
  for (const ozmi::BasePtr<cc::IAccessory>& accessory : accessories) {
    if (!accessory) {
      logger.error("%s: accessory is null", method);
      continue;
    }
    logAccessory(logger, method, accessory);
    client->onAccessoryDiscovery(accessory);
  }
}

}  // namespace com::tarsil::quor::client::quban
