// Accessory autopair: the operations, the set-up, runner and release, and the autopair
// listener's notifications. The listener is registered once, through a subscription.
#include <mutex>
#include <utility>

#include "client/QuorClientConnControl.h"
#include "client/SearchSettings.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::startAccessoryAutopair(const std::string& protocol,
                                                  const std::string& category,
                                                  uint32_t duration) {
  // startSearch first sets the feature up through the init lambda, which claims a run, and then
  // calls the run lambda with the converted settings; its status is returned.
  return startSearch(
      "startAccessoryAutopair", autopairSearch, protocol, category, duration,
      [this] { initAccessoryAutopair(); },
      [this](const SearchSettings& settings) {
        // handleAccessoryAutopair holds autoPairMutex, so building the settings and starting run
        // under that one lock.
        return handleAccessoryAutopair([&](ozmi::BasePtr<cc::IAutoPairController>& controller) {
          const ozmi::BasePtr<cc::IAutoPairSettings> built =
              buildSearchSettings(controller->makeSettingsBuilder(), settings);
          controller->start(ozmi::View<cc::IAutoPairSettings>(built));
          // The run claimed in initAccessoryAutopair is accepted only after start() returned; a
          // throwing start makes runTranslated return a status, and startSearch then gives the
          // claim back.
          autoPairRuns.accept();
        });
      });
}

int QuorClientConnControl::cancelAccessoryAutopair(const std::string& protocol) {
  logger.debug("%s: protocol:%s", "cancelAccessoryAutopair", protocol.c_str());
  {
    // The lock covers only this check, and the stop locks again inside handleAccessoryAutopair.
    // Cancelling when nothing is set up counts as SUCCESS.
    std::lock_guard<FeatureMutex> lock(autoPairMutex);
    if (!autoPairController) {
      logger.warn("%s: autopairing not running", "cancelAccessoryAutopair");
      return SUCCESS;
    }
  }
  return handleAccessoryAutopair(
      [](ozmi::BasePtr<cc::IAutoPairController>& controller) { controller->stop(); });
}

void QuorClientConnControl::initAccessoryAutopair() {
  // So that the pairings and connections autopair causes are followed.
  initAccessoryAssociation();
  initAccessoryConnection();
  {
    std::lock_guard<FeatureMutex> lock(autoPairMutex);
    QuorClientConnDelegateListener& delegate = getDelegateListener();
    // Each member is made only when missing, so repeated starts reuse the controller, the listener
    // and the subscription.
    if (!autoPairController) autoPairController = getConnController()->getAutoPairController();
    if (!autoPairListener) autoPairListener = makeListener<QuorClientAutoPairListener>();
    // The hook is set on the client's delegate before refreshDelegate copies the delegate into the
    // listener, so the listener's copy carries it and its final state reaches releaseSearch.
    delegate.set(&DelegateFields::autopairRelease,
                 std::function<void(Released)>([this](const Released& released) {
                   releaseSearch(autopairSearch, true, released);
                 }));
    refreshDelegate(autoPairListener);
    // Subscribed once; later starts only refresh the listener's delegate part.
    if (!autoPairSubscription) {
      autoPairSubscription =
          autoPairController->addListener(ozmi::View<cc::IAutoPairListener>(autoPairListener));
    }
    // Claimed under the same lock as the set-up, so releaseSearch sees a run on its way and keeps
    // what this start is about to use.
    autoPairRuns.claim();
  }
  logger.info("%s: done", "initAccessoryAutopair");
}

void QuorClientConnControl::releaseAutopair() {
  // Reached through autopairSearch.release, which releaseSearch calls with autoPairMutex held.
  releaseRegistration(autoPairSubscription, autoPairListener, autoPairController, "deinitAccessoryAutopair");
}

int QuorClientConnControl::handleAccessoryAutopair(
    const std::function<void(ozmi::BasePtr<cc::IAutoPairController>&)>& operation) {
  if (const std::optional<int> failed =
          runTranslated("handleAccessoryAutopair", "%s: failed, %s", [&] {
            std::lock_guard<FeatureMutex> lock(autoPairMutex);
            if (!autoPairController) {
              // Fetched again when a release has dropped the controller between the caller's check
              // and this lock.
              autoPairController = getConnController()->getAutoPairController();
            }
            operation(autoPairController);
          })) {
    return *failed;
  }
  logger.info("%s: done", "handleAccessoryAutopair");
  return SUCCESS;
}

void QuorClientAutoPairListener::onStateChanged(ozmi::View<cc::IAutoPairController> /*controller*/,
                                                const cc::AutoPairState& state) {
  using S = cc::AutoPairState;
  using A = AccessoryAutopairState;
  static const std::pair<const S&, A> kTable[] = {
      {S::STARTED, A::STARTED},
      {S::STOPPED, A::STOPPED},
      {S::ABORTED, A::ABORTED},
      {S::PAIRED, A::PAIRED},
  };
  const char* const method = "onStateChanged";
  const TaggedLogger logger("QuorClientAutoPairListener", 0);
  // STOPPED and ABORTED end a run, and enterFinal may admit them while the gate is closed but not
  // shut, so the run can still be counted off after deinitialize.
  const ClientPass pass = state == S::STOPPED || state == S::ABORTED
                              ? ClientPass::enterFinal(*this, logger, method)
                              : ClientPass::enter(*this, logger, method);
  // A true return ends the notification here, before any client is looked up.
  if (countRunEnd(pass, *this, &Fields::autopairRelease, logger, method, "autopair")) return;
  ClientSideCallback* const client = reportingClient(pass, logger, method);
  // No client for this pass: nothing to report.
  if (client == nullptr) return;
  logger.debug("%s: state:%s", method, state.value.c_str());
  const A autopairState = numberOfState(kTable, state, A::UNKNOWN);
  client->onAccessoryAutopairStateChange(autopairState);
  // The client has already been told UNKNOWN; this error line comes after it.
  if (autopairState == A::UNKNOWN) logger.error("%s: unknown state %s", method, state.value.c_str());
}

void QuorClientAutoPairListener::onAutoPaired(ozmi::View<cc::IAutoPairController> /*controller*/,
                                              ozmi::View<cc::IAccessory> accessory) {
  const char* const method = "onAutoPaired";
  const TaggedLogger logger("QuorClientAutoPairListener", 0);
  const ClientPass pass = ClientPass::enter(*this, logger, method);
  // Only enter(), not enterFinal, so autopaired accessories are admitted just while the gate is
  // open; passesWithAccessory decides whether to go on.
  if (!passesWithAccessory(pass, logger, method, accessory)) return;
  logAccessory(logger, method, accessory);
  pass.client()->onAccessoryAutopair(ozmi::BasePtr<cc::IAccessory>(accessory));
}

}  // namespace com::tarsil::quor::client::quban
